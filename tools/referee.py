#!/usr/bin/env python3
"""Time-control referee: plays the engine against itself and keeps real clocks.

Two engine processes speak xboard protocol 2 with the referee (new, level,
time and otim before every move, the moves themselves). A side's clock runs
from the moment the opponent's move (or "go") is written to the moment its
"move" line is read; increments are added after every move and the base time
again after every completed move-count control. A side whose clock falls
below zero loses on time. Games end on mate, stalemate, the draw rules, a
resignation, an illegal move, a crash, or a draw by adjudication after
--max-moves moves; the engines' claims are checked against an independent
rules checker.

Reported per game and overall: the smallest clock each side had left after a
move (the worst margin), the share of its base time and increments each side
spent, time forfeits, illegal moves, false claims, crashes; overall the
median share that each engine spent in the games of 30 moves or more.

With --opponent CMD the engine plays another engine (started in a working
directory of its own) instead of itself, each opening once with each colour;
--opponent-option NAME=VALUE sets a UCI option of the opponent
(e.g. --opponent /usr/games/stockfish --opponent-option "Skill Level=3"); a UCI
opponent is first told to search with one thread, a small table and without
a book of its own.

With --chess960 (UCI) both play Chess960 (UCI_Chess960): each pair of games
starts from a Chess960 arrangement drawn at random, "position fen ...
moves ..." with castling as the king taking its rook.

With --protocol uci the engines speak UCI instead (the first line they read
is "uci"): before every move "position startpos moves ..." and "go wtime
btime winc binc [movestogo]" with the clocks in milliseconds and the exact
increment; a side's clock runs from writing go (or ponderhit) to reading
"bestmove". With --ponder an engine searches the expected reply ("go ponder")
while the other thinks, and gets "ponderhit" when it comes, or "stop" (whose
bestmove is not played) and a new search. UCI has no claims: the referee
ends the games by the rules.

  tools/referee.py --tc 0:05+0.1 --games 10 --parallel 2
  tools/referee.py --tc 2+1 --games 4
  tools/referee.py --tc 40/1 --games 4
  tools/referee.py --protocol uci --tc 0:05+0.1 --games 10 --parallel 2
  tools/referee.py --protocol uci --tc 0:10+0.1 --games 20 --opponent /usr/games/glaurung
  tools/referee.py --protocol uci --chess960 --opponent /usr/games/glaurung --tc 0:20+0.1 --games 2

A time control is MOVES/BASE+INCREMENT with BASE in minutes or m:ss (m:ss.f
with a fraction of a second, for UCI games only) and the increment in
seconds (fractions allowed: the engine is told the increment as xboard
writes it, "level 0 0:05 0.1", and the referee adds the exact value).
"""

import argparse
import concurrent.futures
import os
import queue
import random
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chess_rules  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLAIM = re.compile(r"^(1-0|0-1|1/2-1/2)\s*\{([^}]*)\}")


def parse_time_control(text):
    m = re.fullmatch(r"(?:(\d+)/)?(\d+)(?::(\d\d(?:\.\d+)?))?(?:\+(\d+(?:\.\d+)?))?", text)
    if not m:
        raise argparse.ArgumentTypeError("time control as MOVES/BASE+INC, e.g. 40/1, 2+1, 0:05+0.1, 0:00.5+0.005")
    moves = int(m.group(1) or 0)
    minutes = int(m.group(2))
    seconds = float(m.group(3)) if m.group(3) and "." in m.group(3) else int(m.group(3) or 0)
    increment = float(m.group(4) or 0)
    return moves, minutes * 60 + seconds, increment


class EngineProcess:
    """One engine, its output read on a thread into a queue of (arrival time, line)."""

    def __init__(self, binary, workdir, name, command=None, options=()):
        """Trevask's binary, started as ./trevask through a link in its working directory; or,
        given a command (a list of words), another engine started in that directory. options:
        (name, value) pairs of UCI options to set before the game."""
        os.makedirs(workdir, exist_ok=True)
        if command is None:
            link = os.path.join(workdir, "trevask")
            if not os.path.lexists(link):
                os.symlink(os.path.abspath(binary), link)
            command = ["./trevask"]
        self.name = name
        self.options = list(options)
        self.process = subprocess.Popen(command, cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.transcript = open(os.path.join(workdir, "dialogue.txt"), "w", buffering=1)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        self.transcript.write("> %s\n" % text)
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def next_line(self, timeout):
        try:
            arrival, line = self.lines.get(timeout=timeout)
        except queue.Empty:
            # Nothing within the timeout: no arrival and no line, as the
            # callers take a hang.
            return None, None
        self.transcript.write("< %s\n" % line if line is not None else "< (end of output)\n")
        return arrival, line

    def alive(self):
        return self.process.poll() is None

    def close(self):
        try:
            if self.alive():
                self.send("quit")
            self.process.wait(5)
        except (OSError, subprocess.TimeoutExpired, BrokenPipeError):
            self.process.kill()
            self.process.wait()
        self.transcript.close()
        return self.process.returncode


class Game:
    # How long past its clock an engine that gives no move counts as hung.
    HANG_GRACE_SECONDS = 10

    def __init__(self, number, engines, opening, control, max_moves, ponder, start_fen=None, setup=None):
        self.number = number
        self.engines = engines          # [white, black]
        self.opening = opening          # list of Move
        self.moves_per_control, self.base, self.increment = control
        self.max_moves, self.ponder = max_moves, ponder
        # A Chess960 game starts from its arrangement; setup holds, for each engine, the lines
        # sent to it before the game.
        self.start_fen = start_fen
        self.setup = setup or [[], []]
        self.board = self.start_board()
        self.clock = [float(self.base), float(self.base)]
        # The time each side has spent, and what its clock was given (the
        # base, the increments, the base of each new control).
        self.spent = [0.0, 0.0]
        self.granted = [float(self.base), float(self.base)]
        self.moves_made = [0, 0]
        self.worst = [float(self.base), float(self.base)]
        self.faults = []
        self.claims = []
        self.result, self.reason = None, None
        self.moves = []

    def start_board(self):
        if self.start_fen is None:
            return chess_rules.Board()
        return chess_rules.Board(self.start_fen, chess960=True)

    def push(self, move):
        self.board.push(move)
        self.moves.append(move)

    def level_command(self):
        """As xboard writes it: the increment with its fraction (0.1), which the engine reads as
        whole seconds."""
        base = "%d:%02d" % (self.base // 60, self.base % 60) if self.base % 60 else "%d" % (self.base // 60)
        return "level %d %s %s" % (self.moves_per_control, base, "%g" % self.increment)

    def centiseconds(self, side):
        return max(1, int(self.clock[side] * 100))

    def clock_and_play(self, mover, used, text):
        """The mover's clock after `used` seconds, then its move played, with the increment and
        a new control added. None when the game ended there: the flag fell or the move was not
        legal."""
        self.clock[mover] -= used
        self.spent[mover] += used
        self.worst[mover] = min(self.worst[mover], self.clock[mover])
        if self.clock[mover] < 0:
            self.finish("0-1" if mover == chess_rules.WHITE else "1-0", "%s loses on time" % "WB"[mover])
            self.faults.append("time forfeit by %s (%s, %.3f s over) at move %d" % (
                "White" if mover == 0 else "Black", self.engines[mover].name, -self.clock[mover],
                self.board.fullmove))
            return None
        move = self.board.parse_coordinate(text)
        if move is None:
            self.faults.append("illegal move '%s' by %s in %s" % (text, "WB"[mover], self.board.fen()))
            self.finish("0-1" if mover == chess_rules.WHITE else "1-0", "illegal move")
            return None
        self.push(move)
        self.moves_made[mover] += 1
        self.clock[mover] += self.increment
        self.granted[mover] += self.increment
        if self.moves_per_control and self.moves_made[mover] % self.moves_per_control == 0:
            self.clock[mover] += self.base
            self.granted[mover] += self.base
        return move

    def share_spent(self, side):
        """The part of its base time and increments that the side spent."""
        return self.spent[side] / self.granted[side] if self.granted[side] > 0 else 0.0

    def play(self):
        for engine in self.engines:
            engine.send("new")
            engine.send(self.level_command())
            engine.send("post")
            engine.send("hard" if self.ponder else "easy")
            engine.send("force")
        for move in self.opening:
            text = move.uci()
            for engine in self.engines:
                engine.send(text)
            # The opening's moves count towards a move-count control, as the
            # game's move numbers do for the engine and for xboard.
            self.moves_made[self.board.turn] += 1
            self.push(move)
        mover = self.board.turn
        last_move = None
        going = set()
        while self.result is None:
            engine, other = self.engines[mover], self.engines[1 - mover]
            engine.send("time %d" % self.centiseconds(mover))
            engine.send("otim %d" % self.centiseconds(1 - mover))
            started = time.monotonic()
            # Each engine is in force mode until its first turn: it gets the last move
            # there, then "go"; later the opponent's move alone starts its search.
            if last_move is not None:
                engine.send(last_move)
            if engine not in going:
                engine.send("go")
                going.add(engine)
            reply = self.await_move(engine, mover, started)
            if reply is None:
                break
            arrival, text = reply
            move = self.clock_and_play(mover, arrival - started, text)
            if move is None:
                break
            last_move = move.uci()
            self.drain_claims(engine, 0.05)
            if self.adjudicate():
                break
            mover = 1 - mover
        # Claims or words that arrive right after the end still count.
        for engine in self.engines:
            self.drain_claims(engine, 0.2)
        for engine in self.engines:
            if engine.alive():
                engine.send("result %s {%s}" % (self.result or "*", self.reason or ""))
        self.check_claims()
        return self

    def lose_silent_engine(self, engine, mover, arrival, what):
        """The game lost by the mover whose engine gave no line: hung (no arrival) or ended."""
        if arrival is None:
            self.faults.append("%s did not %s within its time and %g s more (hang)" % (
                "WB"[mover], what, self.HANG_GRACE_SECONDS))
            self.finish("0-1" if mover == 0 else "1-0", "hang")
        else:
            self.faults.append("%s engine ended during the game (crash, status %s)" % (
                "WB"[mover], engine.process.wait()))
            self.finish("0-1" if mover == 0 else "1-0", "crash")

    def await_move(self, engine, mover, started):
        while True:
            # Past the clock and a grace the engine is hung: stop waiting.
            remaining = self.clock[mover] - (time.monotonic() - started) + self.HANG_GRACE_SECONDS
            arrival, line = engine.next_line(max(0.01, remaining))
            if line is None:
                self.lose_silent_engine(engine, mover, arrival, "move")
                return None
            if line.startswith("move "):
                return arrival, line[5:].strip()
            if line.strip() == "resign":
                self.finish("0-1" if mover == 0 else "1-0", "%s resigns" % ("White" if mover == 0 else "Black"))
                return None
            self.note_claim(line, mover)

    def note_claim(self, line, side):
        m = CLAIM.match(line)
        if m:
            self.claims.append((side, line, len(self.board.history)))

    def drain_claims(self, engine, wait):
        deadline = time.monotonic() + wait
        while True:
            arrival, line = engine.next_line(max(0.0, deadline - time.monotonic()))
            if arrival is None or line is None:
                return
            self.note_claim(line, self.engines.index(engine))

    def adjudicate(self):
        status = self.board.status()
        if status["end"] == "checkmate":
            self.finish("0-1" if status["turn"] == chess_rules.WHITE else "1-0", "checkmate")
        elif status["end"] == "stalemate":
            self.finish("1/2-1/2", "stalemate")
        elif status["repetitions"] >= 3:
            self.finish("1/2-1/2", "threefold repetition")
        elif status["halfmoves"] >= 100:
            self.finish("1/2-1/2", "fifty-move rule")
        elif status["insufficient"]:
            self.finish("1/2-1/2", "insufficient material")
        elif self.board.fullmove > self.max_moves:
            self.finish("1/2-1/2", "adjudicated after %d moves" % self.max_moves)
        return self.result is not None

    def check_claims(self):
        """Every claim must be true of the position after the move it follows."""
        positions = {}
        board = self.start_board()
        positions[len(board.history)] = board.copy()
        for move in self.moves:
            board.push(move)
            positions[len(board.history)] = board.copy()
        for side, line, plies in self.claims:
            position = positions.get(plies)
            m = CLAIM.match(line)
            result, reason = m.group(1), m.group(2)
            s = position.status()
            ok = {"mates": s["end"] == "checkmate", "Stalemate": s["end"] == "stalemate",
                  "repetition": s["repetitions"] >= 3, "50 moves": s["halfmoves"] >= 100,
                  "Insufficient": s["insufficient"]}
            verdict = next((value for key, value in ok.items() if key in reason), False)
            if not verdict:
                self.faults.append("false claim '%s' by %s in %s" % (line, "WB"[side], position.fen()))

    def finish(self, result, reason):
        if self.result is None:
            self.result, self.reason = result, reason


class UciGame(Game):
    """The same game with engines that speak UCI."""

    def milliseconds(self, side):
        return max(1, int(self.clock[side] * 1000))

    def go_words(self, mover):
        words = "wtime %d btime %d winc %d binc %d" % (
            self.milliseconds(0), self.milliseconds(1), int(self.increment * 1000), int(self.increment * 1000))
        if self.moves_per_control:
            words += " movestogo %d" % (self.moves_per_control - self.moves_made[mover] % self.moves_per_control)
        return words

    def position_command(self, extra=()):
        start = "startpos" if self.start_fen is None else "fen " + self.start_fen
        return "position %s moves %s" % (start, " ".join([m.uci() for m in self.moves] + list(extra)))

    def play(self):
        for engine, lines in zip(self.engines, self.setup):
            for line in lines:
                engine.send(line)
            engine.send("setoption name Ponder value %s" % ("true" if self.ponder else "false"))
            for name, value in engine.options:
                engine.send("setoption name %s value %s" % (name, value))
            engine.send("ucinewgame")
            engine.send("isready")
            if self.await_word(engine, "readyok", 30) is None:
                self.faults.append("%s engine did not answer isready (hang)" % engine.name)
                self.finish("*", "hang")
                return self
        for move in self.opening:
            self.moves_made[self.board.turn] += 1
            self.push(move)
        mover = self.board.turn
        pondering = [None, None]    # the move each engine ponders on, while it does
        while self.result is None:
            engine = self.engines[mover]
            expected = pondering[mover]
            pondering[mover] = None
            if expected is not None and self.moves and expected == self.moves[-1].uci():
                started = time.monotonic()
                engine.send("ponderhit")
            else:
                if expected is not None:
                    engine.send("stop")
                    if self.await_bestmove(engine, mover, time.monotonic(), unclocked=True) is None:
                        break
                engine.send(self.position_command())
                started = time.monotonic()
                engine.send("go " + self.go_words(mover))
            reply = self.await_bestmove(engine, mover, started)
            if reply is None:
                break
            arrival, text, ponder_move = reply
            move = self.clock_and_play(mover, arrival - started, text)
            if move is None:
                break
            if self.adjudicate():
                break
            if self.ponder and ponder_move is not None:
                after = self.board.copy()
                if after.parse_coordinate(ponder_move) is None:
                    self.faults.append("illegal ponder move '%s' by %s in %s" % (ponder_move, "WB"[mover], after.fen()))
                else:
                    engine.send(self.position_command([ponder_move]))
                    engine.send("go ponder " + self.go_words(mover))
                    pondering[mover] = ponder_move
            mover = 1 - mover
        for side, engine in enumerate(self.engines):
            if pondering[side] is not None and engine.alive():
                engine.send("stop")
                self.await_bestmove(engine, side, time.monotonic(), unclocked=True)
        return self

    def await_word(self, engine, word, timeout):
        deadline = time.monotonic() + timeout
        while True:
            arrival, line = engine.next_line(max(0.01, deadline - time.monotonic()))
            if line is None:
                return None
            if line.strip() == word:
                return arrival

    def await_bestmove(self, engine, mover, started, unclocked=False):
        """(arrival, move, ponder move or None) of the next bestmove line, or None after a hang or a crash."""
        while True:
            limit = self.clock[mover] - (time.monotonic() - started) if not unclocked else 0
            limit += self.HANG_GRACE_SECONDS
            arrival, line = engine.next_line(max(0.01, limit))
            if line is None:
                self.lose_silent_engine(engine, mover, arrival, "answer")
                return None
            words = line.split()
            if words and words[0] == "bestmove":
                if len(words) < 2:
                    self.faults.append("a bestmove without a move from %s" % "WB"[mover])
                    self.finish("0-1" if mover == 0 else "1-0", "illegal move")
                    return None
                ponder_move = words[3] if len(words) >= 4 and words[2] == "ponder" else None
                return arrival, words[1], ponder_move


# What a UCI opponent is told before its options of --opponent-option: one search thread, a
# small table, no book of its own.
OPPONENT_OPTIONS = [("Threads", "1"), ("Hash", "16"), ("OwnBook", "false")]


def opponent_name(command):
    """The name an opponent's figures go by: its program's file name."""
    return os.path.basename(command.split()[0])


def play_game(engine, out, number, opening, control, max_moves, ponder=False, protocol="xboard", opponent=None,
              opponent_options=(), start_fen=None):
    """One game, the engine against itself or against the opponent (an engine's command), which
    plays White in the even games; from the opening's moves, or in Chess960 from start_fen (UCI
    only). Returns the Game, with .names [white, black] and .codes, the engines' exit statuses."""
    workdir = os.path.join(out, "game-%03d" % number)
    if opponent:
        # Each opening once with each colour: Trevask has White in the odd games.
        trevask = EngineProcess(engine, os.path.join(workdir, "trevask"), "trevask")
        other = EngineProcess(None, os.path.join(workdir, "opponent"), opponent_name(opponent),
                              command=opponent.split(),
                              options=(OPPONENT_OPTIONS if protocol == "uci" else []) + list(opponent_options))
        engines = [trevask, other] if number % 2 == 1 else [other, trevask]
    else:
        engines = [EngineProcess(engine, os.path.join(workdir, side), "trevask") for side in ("white", "black")]
    setup = [["setoption name UCI_Chess960 value true"] if start_fen is not None else [] for _ in engines]
    game = None
    try:
        if protocol == "uci":
            for process in engines:
                process.send("uci")
            game = UciGame(number, engines, opening, control, max_moves, ponder, start_fen=start_fen, setup=setup)
        else:
            for process in engines:
                process.send("xboard")
                process.send("protover 2")
            game = Game(number, engines, opening, control, max_moves, ponder)
        game.play()
    finally:
        codes = [process.close() for process in engines]
    if game is not None:
        game.names = [process.name for process in engines]
        game.codes = codes
        for side, code in enumerate(codes):
            if code not in (0, None) and "crash" not in (game.reason or ""):
                game.faults.append("%s engine ended with status %s" % ("WB"[side], code))
    return game


LONG_GAME_MOVES = 30


def spending_summary(games, name):
    """The line of one engine's spending: the median, quartiles and extremes of the share of base
    time and increments it spent in the games of LONG_GAME_MOVES moves or more (a sample per side
    it played), and its time forfeits."""
    shares = sorted(100 * g.share_spent(side) for g in games if g.board.fullmove >= LONG_GAME_MOVES
                    for side in (0, 1) if g.engines[side].name == name)
    forfeits = sum(1 for g in games for f in g.faults if f.startswith("time forfeit") and "(%s," % name in f)
    if len(shares) >= 2:
        q1, median, q3 = statistics.quantiles(shares, n=4, method="inclusive")
        spread = "median %.0f%% (quartiles %.0f%%, %.0f%%; least %.0f%%, most %.0f%%)" % (
            median, q1, q3, shares[0], shares[-1])
    elif shares:
        spread = "%.0f%%" % shares[0]
    else:
        spread = "none"
    return "%s: share of base + increments spent in %d sides of games of %d+ moves: %s; time forfeits %d" % (
        name, len(shares), LONG_GAME_MOVES, spread, forfeits)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(TOP, "build", "release", "trevask"))
    parser.add_argument("--tc", default="0:05+0.1", help="MOVES/BASE+INC, e.g. 40/1, 2+1, 0:05+0.1")
    parser.add_argument("--games", type=int, default=10)
    parser.add_argument("--first", type=int, default=1,
                        help="the number of the first game (its opening and colours follow it), to split a run")
    parser.add_argument("--parallel", type=int, default=1, help="games at once (the engines' cores: at most 2)")
    parser.add_argument("--max-moves", type=int, default=150, help="adjudicate a draw after this many moves")
    parser.add_argument("--ponder", action="store_true")
    parser.add_argument("--protocol", choices=("xboard", "uci"), default="xboard",
                        help="what the engines speak (default xboard)")
    parser.add_argument("--opponent", default=None, help="another engine's command, in place of Trevask itself")
    parser.add_argument("--opponent-option", action="append", default=[], metavar="NAME=VALUE",
                        help="a UCI option of the opponent (repeatable)")
    parser.add_argument("--chess960", action="store_true",
                        help="Chess960 from drawn arrangements, one a pair of games (UCI only)")
    parser.add_argument("--seed", type=int, default=None, help="the seed of the arrangements drawn")
    parser.add_argument("--openings", default=os.path.join(TOP, "tools", "openings.pgn"))
    parser.add_argument("--out", default=None, help="directory for the dialogues (default a temporary one)")
    args = parser.parse_args()
    if args.first < 1:
        parser.error("--first counts from 1")
    args.tc_text = args.tc
    args.tc = parse_time_control(args.tc)
    if args.protocol == "xboard" and args.tc[1] != int(args.tc[1]):
        parser.error("xboard's level takes whole seconds of base time: a fraction of a second needs --protocol uci")
    if args.chess960 and args.protocol != "uci":
        parser.error("--chess960 needs --protocol uci")
    if args.opponent:
        if opponent_name(args.opponent) == "trevask":
            parser.error("name the opponent's binary other than trevask: its figures are told apart by name")
        try:
            args.opponent_option = [tuple(o.split("=", 1)) for o in args.opponent_option]
        except ValueError:
            parser.error("--opponent-option takes NAME=VALUE")
        if any(len(o) != 2 for o in args.opponent_option):
            parser.error("--opponent-option takes NAME=VALUE")
    args.out = os.path.abspath(args.out or tempfile.mkdtemp(prefix="referee-"))
    # One arrangement a pair of games, drawn for every game number up to the last one played,
    # so that a run split by --first plays the same arrangements.
    draw = random.Random(args.seed)
    arrangements = [draw.randrange(960) for _ in range((args.first + args.games) // 2 + 1)]
    with open(args.openings) as f:
        openings = [chess_rules.replay(g)[1] for g in chess_rules.read_pgn(f.read()) if g.moves]
    print("referee: %d games at %s (%s), %d at once, dialogues in %s" % (
        args.games, args.tc_text, args.protocol, args.parallel, args.out), flush=True)
    games = []
    with concurrent.futures.ThreadPoolExecutor(args.parallel) as pool:
        futures = [pool.submit(play_game, args.engine, args.out, n + 1,
                               [] if args.chess960 else openings[(n // 2) % len(openings)], args.tc, args.max_moves,
                               args.ponder, args.protocol, args.opponent, args.opponent_option,
                               chess_rules.chess960_start_fen(arrangements[n // 2]) if args.chess960 else None)
                   for n in range(args.first - 1, args.first - 1 + args.games)]
        for future in futures:
            game = future.result()
            games.append(game)
            print("game %2d:%s %-7s {%s} %3d moves; worst margin White %.2f s, Black %.2f s; spent White (%s) "
                  "%.1f of %.1f s (%.0f%%), Black (%s) %.1f of %.1f s (%.0f%%)%s" % (
                      game.number, " from " + game.start_fen if game.start_fen else "", game.result, game.reason,
                      game.board.fullmove, game.worst[0], game.worst[1],
                      game.engines[0].name, game.spent[0], game.granted[0], 100 * game.share_spent(0),
                      game.engines[1].name, game.spent[1], game.granted[1], 100 * game.share_spent(1),
                      "".join("\n  FAULT " + f for f in game.faults)), flush=True)
    forfeits = sum(1 for g in games for f in g.faults if f.startswith("time forfeit"))
    illegal = sum(1 for g in games for f in g.faults if f.startswith("illegal"))
    crashes = sum(1 for g in games for f in g.faults if "crash" in f or "status" in f or "hang" in f)
    claims = sum(1 for g in games for f in g.faults if f.startswith("false claim"))
    worst = min(min(g.worst) for g in games)
    worst_game = min(games, key=lambda g: min(g.worst))
    print("overall at %s (%s): %d games, worst margin %.2f s (game %d), time forfeits %d, illegal moves %d, "
          "false claims %d, crashes or hangs %d" % (args.tc_text, args.protocol, len(games), worst, worst_game.number, forfeits,
                                                     illegal, claims, crashes))
    for name in sorted({e.name for g in games for e in g.engines}):
        print(spending_summary(games, name))
    return 1 if forfeits or illegal or crashes or claims else 0


if __name__ == "__main__":
    sys.exit(main())
