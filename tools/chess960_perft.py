#!/usr/bin/env python3
"""Chess960 move-tree counts of the engine against a referee engine.

Draws Chess960 start arrangements by their numbers (0-959, 518 being the
standard one), optionally plays some random legal moves from each (chosen
from the referee's own move list, so that the positions hold castling
rights in the middle of a game), and compares the leaf counts of
`trevask-dev perft --960` (and, with --search, of the search's own
generator, `perft --search --960`) with those of a UCI referee that plays
Chess960 (Debian's stockfish: UCI_Chess960 and "go perft N"). Every FEN is
given to the engine with the castling rights as the referee writes them
(Shredder-FEN) and as X-FEN.

  tools/chess960_perft.py --count 200 --depth 4
  tools/chess960_perft.py --count 50 --plies 12 --depth 4 --search
  tools/chess960_perft.py --fen "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9" --depth 5

Prints one line per position and a summary; exits 1 on any difference.
"""

import argparse
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chess_rules import chess960_start_fen as start_fen  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

def x_fen(fen):
    """The same FEN with the castling rights in X-FEN: K, Q, k or q for the outermost rook of a
    side, the file letter for another."""
    fields = fen.split()
    if fields[2] == "-":
        return fen
    rows = fields[0].split("/")

    def back_rank(row):
        squares = []
        for ch in row:
            squares.extend([None] * int(ch) if ch.isdigit() else [ch])
        return squares

    out = ""
    for letter in fields[2]:
        white = letter.isupper()
        if letter.upper() in "KQ":
            out += letter
            continue
        squares = back_rank(rows[7] if white else rows[0])
        king, rook = squares.index("K" if white else "k"), "ABCDEFGH".index(letter.upper())
        beyond = range(rook + 1, 8) if rook > king else range(0, rook)
        outermost = not any(squares[f] == ("R" if white else "r") for f in beyond)
        side = ("K" if rook > king else "Q") if outermost else letter.upper()
        out += side if white else side.lower()
    fields[2] = out
    return " ".join(fields)


class Referee:
    """A UCI engine in Chess960 mode that counts move trees and lists legal moves."""

    def __init__(self, command):
        self.process = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        bufsize=1)
        self.send("uci")
        self.until(lambda line: line == "uciok")
        self.send("setoption name UCI_Chess960 value true")
        self.send("isready")
        self.until(lambda line: line == "readyok")

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def until(self, done):
        lines = []
        for line in self.process.stdout:
            line = line.strip()
            lines.append(line)
            if done(line):
                return lines
        raise RuntimeError("the referee ended")

    def divide(self, fen, depth, moves=()):
        self.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
        self.send("go perft %d" % depth)
        lines = self.until(lambda line: line.startswith("Nodes searched"))
        counts = {}
        for line in lines:
            m = re.fullmatch(r"([a-h][1-8][a-h][1-8][qrbn]?): (\d+)", line)
            if m:
                counts[m.group(1)] = int(m.group(2))
        return counts, int(lines[-1].split(":")[1])

    def fen_after(self, fen, moves):
        self.send("position fen %s moves %s" % (fen, " ".join(moves)))
        self.send("d")
        lines = self.until(lambda line: line.startswith("Checkers"))
        return next(line[5:].strip() for line in lines if line.startswith("Fen: "))

    def close(self):
        self.send("quit")
        self.process.wait(10)


def engine_count(engine, fen, depth, search):
    command = [engine, "perft"] + (["--search"] if search else []) + ["--960", fen, str(depth)]
    run = subprocess.run(command, capture_output=True, text=True)
    m = re.search(r"^nodes (\d+)$", run.stdout, re.M)
    if run.returncode != 0 or not m:
        return None, (run.stderr or run.stdout).strip()
    return int(m.group(1)), None


def positions(args, referee, rng):
    if args.fen:
        for fen in args.fen:
            yield "given", fen
        return
    for index in range(args.count):
        number = rng.randrange(960)
        fen = start_fen(number)
        moves = []
        for _ in range(args.plies):
            legal, _ = referee.divide(fen, 1, moves)
            if not legal:
                break
            moves.append(rng.choice(sorted(legal)))
        if moves:
            fen = referee.fen_after(fen, moves)
        yield "#%d %3d%s" % (index + 1, number, " +%d" % len(moves) if moves else ""), fen


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(TOP, "build", "release", "trevask-dev"))
    parser.add_argument("--referee", default="/usr/games/stockfish")
    parser.add_argument("--count", type=int, default=200, help="arrangements drawn (default 200)")
    parser.add_argument("--plies", type=int, default=0, help="random moves played from each (default 0)")
    parser.add_argument("--depth", type=int, default=4)
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--search", action="store_true", help="also count through perft --search")
    parser.add_argument("--fen", action="append", help="a position to count (instead of drawn ones)")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    referee = Referee(args.referee)
    checked = differ = 0
    try:
        for label, fen in positions(args, referee, rng):
            _, expected = referee.divide(fen, args.depth)
            found = []
            for form in sorted({fen, x_fen(fen)}):
                for search in ([False, True] if args.search else [False]):
                    nodes, problem = engine_count(args.engine, form, args.depth, search)
                    found.append((form, search, nodes, problem))
            bad = [f for f in found if f[2] != expected]
            checked += 1
            differ += bool(bad)
            print("%-12s %-72s %10d %s" % (label, fen, expected, "ok" if not bad else "DIFFERS"), flush=True)
            for form, search, nodes, problem in bad:
                print("    %s%s: %s" % ("perft --search " if search else "perft ", form,
                                        problem if problem else "%d" % nodes), flush=True)
    finally:
        referee.close()
    print("%d positions at depth %d: %d agree, %d differ" % (checked, args.depth, checked - differ, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
