#!/usr/bin/env python3
"""Plays a match between Trevask and another engine through xboard, unattended.

Each opening of the opening file is played twice, once with each colour, by one
xboard process; up to --concurrency such processes run at once. Every game is
replayed by an independent rules checker, and every illegal move, time
forfeit, crash, hang or false claim is listed with the game it happened in.
The summary gives wins, draws and losses (from Trevask's side), the score and
an Elo difference with its 95% interval.

  tools/match.sh --games 100 --tc 40/1 --concurrency 2
  tools/match.sh --opponent "/usr/games/fairymax" --games 20 --tc 0/2+1
  tools/match.sh --uci /usr/games/glaurung --games 10 --tc 40/1
  tools/match.sh --trevask-uci --games 100 --tc 40/1       # Trevask in UCI mode through polyglot

With --trevask-uci Trevask speaks UCI to polyglot, which speaks xboard to
xboard (against an xboard opponent, or a UCI one through a polyglot of its
own); the exit status of Trevask itself is recorded under polyglot and
checked too.
"""

import argparse
import concurrent.futures
import math
import os
import re
import shutil
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chess_rules  # noqa: E402
import xboard_games as xg  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def elo_estimate(wins, draws, losses):
    """The Elo difference for the score, and the bounds of its 95% interval (normal approximation
    of the per-game score's spread). Infinite ends are returned as None."""
    n = wins + draws + losses
    if n == 0:
        return None, None, None
    score = (wins + draws / 2) / n
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)

    def elo(s):
        if s <= 0 or s >= 1:
            return None
        return -400 * math.log10(1 / s - 1)

    return elo(score), elo(max(0.0, score - margin)), elo(min(1.0, score + margin))


def format_elo(value, infinite):
    return ("%+.0f" % (value + 0.0 if abs(value) >= 0.5 else 0.0)) if value is not None else infinite


class Match:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        os.makedirs(self.out, exist_ok=True)
        with open(args.openings) as f:
            self.openings = [g for g in chess_rules.read_pgn(f.read()) if g.moves]
        if not self.openings:
            raise SystemExit("no openings in %s" % args.openings)
        self.lock = threading.Lock()
        self.games = []      # (number, summary, faults, pgn text)
        self.run_faults = []
        self.log = open(os.path.join(self.out, "results.txt"), "w")

    def opponent(self, directory):
        if self.args.uci:
            words = self.args.uci.split()
            return xg.uci_engine(words, directory, self.args.opponent_name or os.path.basename(words[0]))
        words = self.args.opponent.split()
        name = self.args.opponent_name or os.path.basename(words[0]).replace(".sh", "")
        return xg.Engine(words, directory, name)

    @staticmethod
    def pair_done(run, games):
        """A pair that an earlier run of the same match finished (with --resume)."""
        if not os.path.exists(run.pgn) or not os.path.exists(run.output):
            return False
        with open(run.pgn) as f:
            if len(chess_rules.read_pgn(f.read())) < games:
                return False
        if os.path.exists(os.path.join(run.workdir, "done")):
            return True
        with open(run.output, errors="replace") as f:
            return "final score" in f.read()

    def play_pair(self, pair, display):
        games = min(2, self.args.games - 2 * pair)
        opening = self.openings[pair % len(self.openings)]
        workdir = os.path.join(self.out, "pair-%03d" % (pair + 1))
        os.makedirs(workdir, exist_ok=True)
        opening_file = os.path.join(workdir, "opening.pgn")
        xg.write_opening(opening_file, opening)
        if self.args.trevask_uci:
            trevask = xg.trevask_uci_engine(self.args.engine, os.path.join(workdir, "trevask"), "Trevask")
        else:
            trevask = xg.trevask_engine(self.args.engine, os.path.join(workdir, "trevask"), "Trevask")
        # The engine reads its configuration and its book from its working directory; each pair
        # gets copies, since the book learns from results in place.
        for source, name in ((self.args.config, "trevask.cfg"), (self.args.book, "Trevask.bo2")):
            if source:
                shutil.copyfile(source, os.path.join(trevask.directory, name))
        other = self.opponent(os.path.join(workdir, "opponent"))
        run = xg.XboardRun(workdir, trevask, other, games, self.args.tc, ponder=self.args.ponder,
                           opening=opening_file, extra_options=self.adjudication())
        done_marker = os.path.join(workdir, "done")
        played = False
        if self.args.resume and self.pair_done(run, games):
            run.outcome = "finished"
        else:
            status_file = os.path.join(trevask.directory, "trevask.status")
            if os.path.exists(status_file):
                os.remove(status_file)
            run.run(display)
            played = True
            if run.outcome == "finished":
                with open(done_marker, "w") as f:
                    f.write("finished\n")
        saved = []
        if os.path.exists(run.pgn):
            with open(run.pgn) as f:
                saved = chess_rules.read_pgn(f.read())
        dialogue = xg.read_dialogue(run.debug) if os.path.exists(run.debug) else []
        plies = len(opening.moves)
        with self.lock:
            for index in range(games):
                number = 2 * pair + index + 1
                if index < len(saved):
                    talk = dialogue[index] if index < len(dialogue) else None
                    summary, faults = xg.check_game(saved[index], talk, ["first"], plies)
                    if talk and "first" in talk["clock"]:
                        summary["clock"] = talk["clock"]["first"] / 100
                else:
                    summary, faults = {"white": "?", "black": "?", "result": None, "reason": "not played",
                                       "plies": 0}, ["game not played to its end (%s)" % run.outcome]
                if index == len(saved) or (index == len(saved) - 1 and run.outcome != "finished"):
                    faults += run.faults
                self.games.append((number, summary, faults, workdir))
                self.log.write("game %d: %s - %s %s {%s} %d plies%s%s\n" % (
                    number, summary["white"], summary["black"], summary["result"], summary["reason"],
                    summary["plies"], ", Trevask's smallest clock %.2f s" % summary["clock"] if "clock" in summary else "",
                    "".join("\n  FAULT " + f for f in faults)))
            if run.outcome != "finished" and len(saved) >= games:
                self.run_faults.append("pair %d: %s" % (pair + 1, "; ".join(run.faults)))
            if self.args.trevask_uci and played:
                codes = xg.engine_status(trevask.directory)
                bad = [code for code in codes if code != 0 and code not in xg.OUTSIDE_ENDS]
                if bad or not codes:
                    self.run_faults.append("pair %d: Trevask under polyglot ended with status %s" % (
                        pair + 1, codes or "(none recorded)"))
            self.log.flush()
            self.print_progress()

    def adjudication(self):
        options = []
        if self.args.cores:
            options += ["-smpCores", str(self.args.cores)]
        if self.args.adjudicate_loss:
            options += ["-adjudicateLossThreshold", str(self.args.adjudicate_loss)]
        if self.args.adjudicate_draw_moves:
            options += ["-adjudicateDrawMoves", str(self.args.adjudicate_draw_moves)]
        return options

    def tally(self):
        wins = draws = losses = 0
        for _, summary, _, _ in self.games:
            result = summary["result"]
            if result == "1/2-1/2":
                draws += 1
            elif result in ("1-0", "0-1"):
                trevask_white = summary["white"] == "Trevask"
                if (result == "1-0") == trevask_white:
                    wins += 1
                else:
                    losses += 1
        return wins, draws, losses

    def print_progress(self):
        wins, draws, losses = self.tally()
        print("%d/%d games: +%d =%d -%d" % (len(self.games), self.args.games, wins, draws, losses), flush=True)

    def report(self):
        wins, draws, losses = self.tally()
        n = wins + draws + losses
        lines = ["Trevask%s vs %s, %d games at %s, concurrency %d" % (
            " (UCI, through polyglot)" if self.args.trevask_uci else "",
            self.opponent(os.path.join(self.out, "probe")).name, len(self.games), self.args.tc_text,
            self.args.concurrency)]
        lines.append("wins %d, draws %d, losses %d (from Trevask's side)" % (wins, draws, losses))
        if n:
            score = wins + draws / 2
            elo, low, high = elo_estimate(wins, draws, losses)
            lines.append("score %.1f/%d (%.1f%%)" % (score, n, 100 * score / n))
            if n in (wins, draws, losses):
                # Every game went one way: the score's spread is zero and the interval says nothing.
                lines.append("Elo difference %s, 95%% interval not defined (every game %s)" % (
                    "+inf" if wins == n else "-inf" if losses == n else "+0",
                    "won" if wins == n else "lost" if losses == n else "drawn"))
            else:
                lines.append("Elo difference %s, 95%% interval [%s, %s]" % (
                    format_elo(elo, ""), format_elo(low, "-inf"), format_elo(high, "+inf")))
        clocks = [(summary["clock"], number) for number, summary, _, _ in self.games if "clock" in summary]
        if clocks:
            lines.append("Trevask's smallest clock before a move: %.2f s (game %d)" % min(clocks))
        faults = [(number, f, workdir) for number, _, fs, workdir in sorted(self.games) for f in fs]
        kinds = {"illegal move": 0, "time forfeit": 0, "crash": 0, "other": 0}
        for _, f, _ in faults:
            if re.search(r"illegal|invalid", f, re.I):
                kinds["illegal move"] += 1
            elif re.search(r"on time", f, re.I):
                kinds["time forfeit"] += 1
            elif re.search(r"status|crash", f, re.I):
                kinds["crash"] += 1
            else:
                kinds["other"] += 1
        lines.append("illegal moves %d, time forfeits %d, crashes %d, other faults %d" % (
            kinds["illegal move"], kinds["time forfeit"], kinds["crash"], kinds["other"]))
        for number, f, workdir in faults:
            lines.append("  game %d (%s): %s" % (number, workdir, f))
        for f in self.run_faults:
            lines.append("  " + f)
        text = "\n".join(lines) + "\n"
        with open(os.path.join(self.out, "summary.txt"), "w") as f:
            f.write(text)
        print(text, end="")
        return 0 if not faults and not self.run_faults else 1

    def run(self):
        pairs = (self.args.games + 1) // 2
        started = time.time()
        with xg.VirtualDisplay() as display:
            with concurrent.futures.ThreadPoolExecutor(self.args.concurrency) as pool:
                futures = [pool.submit(self.play_pair, pair, display.display) for pair in range(pairs)]
                for future in futures:
                    future.result()
        print("%.0f s" % (time.time() - started))
        return self.report()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(TOP, "build", "release", "trevask"),
                        help="the Trevask binary (default build/release/trevask)")
    parser.add_argument("--opponent", default=xg.FAIRYMAX,
                        help="an xboard engine's command (no blanks inside words; default Debian's fairymax)")
    parser.add_argument("--uci", help="a UCI engine's command, played through Debian's polyglot")
    parser.add_argument("--trevask-uci", action="store_true",
                        help="Trevask speaks UCI, through Debian's polyglot")
    parser.add_argument("--opponent-name", help="the opponent's name in the games")
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--tc", default="40/1", help="MOVES/MINUTES[:SECONDS][+INCREMENT] (default 40/1)")
    parser.add_argument("--concurrency", type=int, default=1, help="xboard processes at once (each plays a pair)")
    parser.add_argument("--openings", default=os.path.join(TOP, "tools", "openings.pgn"),
                        help="PGN whose games are the openings, each played with both colours")
    parser.add_argument("--config", help="a trevask.cfg for the engine's working directory")
    parser.add_argument("--book", help="an opening book (Trevask.bo2) for the engine's working directory")
    parser.add_argument("--ponder", action="store_true", help="both engines think on the opponent's time")
    parser.add_argument("--cores", type=int, default=0,
                        help="xboard's -smpCores: the search threads it tells the engines to use (overrides THREADS; "
                             "an opponent started through tools/keep-own-cores.sh keeps its own)")
    parser.add_argument("--adjudicate-loss", type=int, default=0,
                        help="xboard adjudicates a loss when both engines agree for 6 plies on a score below "
                             "this (centipawns, negative, e.g. -1000)")
    parser.add_argument("--adjudicate-draw-moves", type=int, default=0,
                        help="xboard adjudicates a draw after this many moves")
    parser.add_argument("--resume", action="store_true",
                        help="keep the pairs that an earlier run into the same --out directory finished")
    parser.add_argument("--out", default=os.path.join(TOP, "build", "match-" + time.strftime("%Y%m%d-%H%M%S")))
    args = parser.parse_args()
    args.tc_text = args.tc
    args.tc = xg.parse_time_control(args.tc)
    if not os.path.exists(args.engine):
        raise SystemExit("no engine at %s (build it first: tools/start.sh or cmake)" % args.engine)
    print("match directory:", os.path.abspath(args.out), flush=True)
    # A stop from outside takes the xboard processes (and their engines) and the X server down.
    signal.signal(signal.SIGTERM, lambda *_: xg.stop_everything(143))
    return Match(args).run()


if __name__ == "__main__":
    sys.exit(main())
