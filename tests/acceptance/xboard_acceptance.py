#!/usr/bin/env python3
"""Acceptance test: the engine plays real games through Debian's xboard.

Two games of the engine against itself (pondering off) and two against Debian's
fairymax (pondering on), each pair from one opening with the colours swapped,
and two against fairymax from a set-up position with Black to move (xboard
sends it as a FEN with setboard), at 40 moves in 20 seconds; the xboard
processes run side by side, and each engine of ours searches with two
threads (THREADS=2 in its trevask.cfg). Then, side by side as well, one game
of the engine against itself at a fixed second per move (xboard's -st, sent
as "st 1"), one at 40 moves in 20 seconds with two search threads and a
32 MB hash table (xboard's -smpCores 2 -defaultHashSize 32, sent as "cores 2"
and "memory 36"), and two against fairymax (pondering on) with the engine
speaking UCI to Debian's polyglot, which speaks xboard to xboard: the same
checks hold for those, and the engine under polyglot ends with status 0 too.
Beside them two Chess960 games against Debian's glaurung (one search thread,
no book), each a short one like the settings' games: one in xboard's variant
fischerandom from the arrangement xboard draws, with glaurung under polyglot,
and one through the project's referee (tools/referee.py) in UCI with
UCI_Chess960 from a drawn arrangement, where the referee checks every move,
the clocks, the engines' ends and the result by the rules.
--games (or TREVASK_ACCEPTANCE_GAMES) sets the number of games of each
pairing of the first round and of the UCI pairing, and --tc (or
TREVASK_ACCEPTANCE_TC) the time control, for a test run short of time; every
game is checked alike whatever their number. No setting of the user's
changes a run: xboard reads an empty settings file of the run's own, in
place of the account's ~/.xboardrc too, and saves none (tools/xboard_games.py).
Checked:

- xboard and every engine process end on their own (no crash, no hang);
- every saved game replays legally and ends by mate, a draw rule, resignation
  or adjudication, never by an illegal move, a time forfeit of ours or a false claim (fairymax,
  starved on a loaded machine, may lose on time: reported, not a fault),
  and its result agrees with the final position;
- every claim the engine made is true of the position it made it in;
- the moves the engines sent ("move ...") are exactly the moves of the games,
  so nothing else the engine printed was taken for a move;
- the engine's thinking lines (depth, score, time, nodes) reach xboard, which
  shows them in the saved game's comments, and give the time in real
  centiseconds (below a second: below 100);
- the clock is used sanely: at a second per move each move takes most of the
  second and never more; with the clock of a level it never runs low;
- nothing the engine printed is unexpected: thinking, moves, claims, the
  feature line and pongs; xboard sends no command the engine does not know.

Usage: xboard_acceptance.py --engine build/release/trevask --work DIR [--games N] [--tc 40/0:20]
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "tools"))
import chess_rules  # noqa: E402
import referee  # noqa: E402
import xboard_games as xg  # noqa: E402

GAMES = 2
TIME_CONTROL = "40/0:20"
# Every engine of ours searches with a helper thread besides its main one (xboard's
# -smpCores 2 says so as well, and its "cores" command wins over the configuration).
ENGINE_CONFIG = "THREADS=2\n"
# Commands xboard sends that the engine does not implement; it would answer each with an
# error line and go on, which xboard accepts. The engine knows every command xboard sends.
KNOWN_UNKNOWN = set()
EXPECTED_LINE = re.compile(
    r"^(pong \d+|feature .*|(# )?[Tt]revask .*|(# )?[Ee]rror \(unknown command\): (?P<command>.*))$")
# What polyglot says of its own to xboard, besides what it passes on.
POLYGLOT_LINE = re.compile(r"^# [Pp]oly[Gg]lot \d")


GLAURUNG = "/usr/games/glaurung"
# The Chess960 opponent searches with one thread, a small table and no book of its own.
GLAURUNG_OPTIONS = [("Threads", "1"), ("Hash", "16"), ("OwnBook", "false")]


def ensure_programs():
    if all(os.path.exists(p) for p in (xg.XBOARD, xg.XVFB, "/usr/games/fairymax", GLAURUNG)):
        return
    subprocess.run([os.path.join(TOP, "tools", "ensure-deps.sh"), "--games"], check=True)


# Black to move: the engine, which announces setboard=1, is sent the FEN (an
# engine without it would be told BLACK and the men in edit mode).
SETUP_FEN = "rnbqk2r/pp3ppp/4pn2/2pP4/3P4/P1P2P2/4P1PP/R1BQKBNR b KQkq - 0 1"


def opening_file(workdir, index):
    path = os.path.join(workdir, "opening.pgn")
    os.makedirs(workdir, exist_ok=True)
    if index == "setup":
        with open(path, "w") as f:
            f.write('[Event "set-up position"]\n[White "?"]\n[Black "?"]\n[Result "*"]\n'
                    '[SetUp "1"]\n[FEN "%s"]\n\n*\n' % SETUP_FEN)
        return path, 0
    with open(os.path.join(TOP, "tools", "openings.pgn")) as f:
        opening = [g for g in chess_rules.read_pgn(f.read()) if g.moves][index]
    xg.write_opening(path, opening)
    return path, len(opening.moves)


def hang_timeout(games, level):
    """A game at 40 moves in 20 s rarely lasts two minutes: a run counts as a hang after
    three minutes a game, longer in proportion for a slower time control."""
    _, base, increment = level
    minutes, _, seconds = base.partition(":")
    control = int(minutes) * 60 + int(seconds or 0) + 40 * increment
    return games * max(180, 9 * control)


def play(name, work, engine, opponent, ponder, opening_index, games, level, extra_options=(), timeout=None):
    workdir = os.path.join(work, name)
    if os.path.exists(workdir):
        shutil.rmtree(workdir)
    opening, plies = opening_file(workdir, opening_index)
    first = xg.trevask_engine(engine, os.path.join(workdir, "first"), "Trevask-1", ENGINE_CONFIG)
    if opponent == "self":
        second = xg.trevask_engine(engine, os.path.join(workdir, "second"), "Trevask-2", ENGINE_CONFIG)
        watched = ["first", "second"]
    else:
        second = xg.Engine([xg.FAIRYMAX], os.path.join(workdir, "second"), "Fairy-Max")
        watched = ["first"]
    options = list(extra_options) or ["-adjudicateDrawMoves", "120"]
    # xboard tells the engine its cores ("cores 1" unless told otherwise), which overrides
    # THREADS: every game of ours is given two.
    if "-smpCores" not in options:
        options += ["-smpCores", "2"]
    if timeout is None:
        timeout = hang_timeout(games, level)
    run = xg.XboardRun(workdir, first, second, games, level, ponder=ponder, opening=opening,
                       extra_options=options, timeout=timeout)
    return run, watched, plies


# The games added for the protocol's settings, each a single game kept short: a draw is
# adjudicated after 40 moves, and a game that one side has plainly won is adjudicated.
SHORT_GAME = ["-adjudicateDrawMoves", "40", "-adjudicateLossThreshold", "-1000"]
# xboard's -st takes minutes[:seconds]: one second per move, which it sends as "st 1".
FIXED_SECOND = ["-st", "0:01"]
SMP_AND_HASH = ["-smpCores", "2", "-defaultHashSize", "32"]


def engine_said(debug, slot):
    """Every line the engine in the slot sent, in order."""
    said = []
    with open(debug, errors="replace") as f:
        for raw in f:
            m = xg.DEBUG_LINE.match(raw.rstrip("\n"))
            if m and m.group(2) == "<" and m.group(3) == slot:
                said.append(m.group(4).rstrip("\r"))
    return said


def told(debug, slot):
    """Every line xboard sent to the engine in the slot, in order."""
    lines = []
    with open(debug, errors="replace") as f:
        for raw in f:
            m = xg.DEBUG_LINE.match(raw.rstrip("\n"))
            if m and m.group(2) == ">" and m.group(3) == slot:
                lines.append(m.group(4).rstrip("\r").strip())
    return lines


def thinking_times(debug, slot):
    """The time column (centiseconds) of every thinking line the engine in the slot sent."""
    times = []
    for line in engine_said(debug, slot):
        m = xg.THINKING.match(line)
        if m:
            times.append(int(m.group(3)))
    return times


def move_times(debug, slot):
    """Per game, the milliseconds the engine in the slot took for each move, as xboard's
    debug file times them: from the last line xboard sent it (the opponent's move, or go)
    to its move line."""
    games, current, last_told = [], None, None
    with open(debug, errors="replace") as f:
        for raw in f:
            m = xg.DEBUG_LINE.match(raw.rstrip("\n"))
            if not m or m.group(3) != slot:
                continue
            stamp, direction, text = int(m.group(1)), m.group(2), m.group(4).rstrip("\r")
            if direction == ">":
                if text == "new":
                    current = []
                    games.append(current)
                last_told = stamp
            elif text.startswith("move ") and current is not None and last_told is not None:
                current.append(stamp - last_told)
    return games


def play_uci(name, work, engine, opening_index, games, level):
    """The engine in UCI mode through polyglot against fairymax, pondering on, with two
    search threads (its Threads option)."""
    workdir = os.path.join(work, name)
    if os.path.exists(workdir):
        shutil.rmtree(workdir)
    opening, plies = opening_file(workdir, opening_index)
    first = xg.trevask_uci_engine(engine, os.path.join(workdir, "first"), "Trevask-UCI",
                                 uci_options=[("Threads", "2")])
    second = xg.Engine([xg.FAIRYMAX], os.path.join(workdir, "second"), "Fairy-Max")
    run = xg.XboardRun(workdir, first, second, games, level, ponder=True, opening=opening,
                       extra_options=["-adjudicateDrawMoves", "120"], timeout=hang_timeout(games, level))
    return run, ["first"], plies


def play_960_xboard(name, work, engine, level):
    """One Chess960 game through xboard (-variant fischerandom, the arrangement xboard draws)
    against glaurung under polyglot, the engine with one search thread."""
    workdir = os.path.join(work, name)
    if os.path.exists(workdir):
        shutil.rmtree(workdir)
    first = xg.trevask_engine(engine, os.path.join(workdir, "first"), "Trevask-960", "THREADS=1\n")
    second = xg.uci_engine([GLAURUNG], os.path.join(workdir, "second"), "Glaurung", GLAURUNG_OPTIONS)
    run = xg.XboardRun(workdir, first, second, 1, level, ponder=False,
                       extra_options=SHORT_GAME + ["-variant", "fischerandom", "-smpCores", "1"], timeout=240)
    return run, ["first"], 0


class RefereeRun:
    """One Chess960 game through the referee, in UCI, the engine against glaurung; run() plays it
    like an XboardRun (the display is not needed)."""

    MAX_MOVES = 40  # a draw is adjudicated then, as in the settings' short games

    def __init__(self, work, engine, level):
        self.workdir = os.path.join(work, "uci-960-glaurung")
        if os.path.exists(self.workdir):
            shutil.rmtree(self.workdir)
        moves, base, increment = level
        minutes, _, seconds = base.partition(":")
        self.control = (moves, int(minutes) * 60 + int(seconds or 0), float(increment))
        self.engine = engine
        self.arrangement = random.randrange(960)
        self.game = None
        self.seconds = 0.0

    def run(self, display):
        del display
        started = time.time()
        # The engine plays White: the number of the game is odd.
        self.game = referee.play_game(self.engine, self.workdir, 1, [], self.control, self.MAX_MOVES, protocol="uci",
                                      opponent=GLAURUNG, start_fen=chess_rules.chess960_start_fen(self.arrangement))
        self.seconds = time.time() - started
        return self

    def check(self):
        """The report line and the faults: the referee's (illegal moves, time forfeits, hangs,
        crashes, statuses), a game without a result by the rules or the adjudication, and an
        engine of ours that showed no thinking."""
        game = self.game
        report = "uci-960-glaurung: %s-%s from arrangement %d (%s): %s {%s} %d moves, %.0f s" % (
            game.names[0], game.names[1], self.arrangement, game.start_fen, game.result, game.reason,
            game.board.fullmove, self.seconds)
        faults = ["uci-960-glaurung: %s" % f for f in game.faults]
        if game.result not in ("1-0", "0-1", "1/2-1/2") or not re.search(
                r"checkmate|stalemate|repetition|fifty|insufficient|adjudicated|resigns", game.reason or ""):
            faults.append("uci-960-glaurung: the game ended %s {%s}" % (game.result, game.reason))
        with open(os.path.join(self.workdir, "game-001", "trevask", "dialogue.txt"), errors="replace") as f:
            if not any(line.startswith("< info depth") for line in f):
                faults.append("uci-960-glaurung: the engine showed no thinking")
        return report, faults


def check_uci_engine(name, run):
    """The engine under polyglot ended with status 0 each time polyglot started it."""
    codes = xg.engine_status(run.first.directory)
    if not codes:
        return ["%s: no exit status recorded for the engine under polyglot" % name]
    return ["%s: the engine under polyglot ended with status %s" % (name, codes)] if any(codes) else []


def check_run(name, run, watched, plies):
    faults = ["%s: %s" % (name, f) for f in run.faults]
    if run.outcome != "finished":
        faults.append("%s: xboard run %s" % (name, run.outcome))
    games = []
    if os.path.exists(run.pgn):
        with open(run.pgn) as f:
            games = chess_rules.read_pgn(f.read())
    dialogue = xg.read_dialogue(run.debug) if os.path.exists(run.debug) else []
    if len(games) != run.games:
        faults.append("%s: %d games saved instead of %d" % (name, len(games), run.games))
    if len(dialogue) < len(games):
        faults.append("%s: the debug file shows %d games for %d saved" % (name, len(dialogue), len(games)))
    # Every engine process of ours ends with status 0 when xboard tells it to
    # quit. An opponent still deep in a search when told (Fairy-Max, once it
    # has lost on time in a lost position) is killed by xboard and leaves no
    # record: that is reported, not a fault; a failure of its own still is.
    report = []
    for slot, codes in run.engine_ends().items():
        if not codes and slot not in watched:
            report.append("%s: the %s engine (%s) left no exit status: xboard ended it (reported, not a fault)"
                          % (name, slot, (run.first if slot == "first" else run.second).name))
        elif not codes:
            faults.append("%s: no exit status recorded for the %s engine" % (name, slot))
        elif any(codes):
            faults.append("%s: the %s engine ended with status %s" % (name, slot, codes))
    for index, game in enumerate(games):
        talk = dialogue[index] if index < len(dialogue) else None
        summary, game_faults = xg.check_game(game, talk, watched, plies)
        report.append("%s game %d: %s - %s %s {%s} %d plies, final %s" % (
            name, index + 1, summary["white"], summary["black"], summary["result"], summary["reason"],
            summary["plies"], summary["final"])
            + (" (the opponent's flag fell: reported, not a fault)" if summary["opponent_lost_on_time"] else ""))
        faults += ["%s game %d: %s" % (name, index + 1, f) for f in game_faults]
        if talk is None:
            continue
        for slot in watched:
            if talk["thinking"].get(slot, 0) == 0:
                faults.append("%s game %d: no thinking line from the %s engine reached xboard" % (name, index + 1, slot))
            for who, line in talk["other"]:
                if who != slot:
                    continue
                if POLYGLOT_LINE.match(line):
                    continue
                m = EXPECTED_LINE.match(line)
                if not m or (m.group("command") is not None and m.group("command") not in KNOWN_UNKNOWN):
                    faults.append("%s game %d: the %s engine said %r" % (name, index + 1, slot, line))
        # The saved game shows the engine's thinking: score/depth comments on its moves.
        engine_colours = [colour for colour, tag in ((0, "White"), (1, "Black"))
                          if game.tags.get(tag, "").startswith("Trevask")]
        commented = sum(1 for ply, comment in enumerate(game.comments)
                        if ply >= plies and ply % 2 in engine_colours and xg.SCORE_COMMENT.match(comment))
        engine_moves = sum(1 for ply in range(plies, len(game.moves)) if ply % 2 in engine_colours)
        if engine_moves and commented < engine_moves // 2:
            faults.append("%s game %d: only %d of the engine's %d moves carry its score/depth in the PGN" % (
                name, index + 1, commented, engine_moves))
    if name == "set-up" and dialogue:
        sent = told(run.debug, "first")
        if not any(line.startswith("setboard ") and line.split()[1] == SETUP_FEN.split()[0] for line in sent) \
                or "edit" in sent:
            faults.append("%s: xboard did not set the position up by setboard" % name)
    # The thinking lines give the time in real centiseconds: a search of less than a second
    # shows less than 100 (every line showed 100 or more once).
    if dialogue:
        for slot in watched:
            times = thinking_times(run.debug, slot)
            if times and not any(t < 100 for t in times):
                faults.append("%s: the %s engine's thinking lines show no time below a second (%s...)" % (
                    name, slot, times[:5]))
    if run.ponder and dialogue and not any(
            re.search(r">first : hard$", line) for line in open(run.debug, errors="replace")):
        faults.append("%s: xboard never told the engine to ponder" % name)
    with open(run.output, errors="replace") as f:
        for line in f:
            if re.search(r"illegal|forfeit|error|crash", line, re.I) and not re.search(r"ALSA|aplay", line):
                faults.append("%s: xboard said %r" % (name, line.strip()))
    return report, faults


def check_settings(name, run, watched):
    """The checks of the runs added for the settings: xboard sent them, and the clock was
    used as they ask."""
    faults = []
    if not os.path.exists(run.debug):
        return faults
    for slot in watched:
        sent = told(run.debug, slot)
        if name == "fixed-second" and "st 1" not in sent:
            faults.append("%s: xboard never sent 'st 1' to the %s engine" % (name, slot))
        if name == "smp-hash" and ("cores 2" not in sent or not any(re.fullmatch(r"memory 3[2-9]", l) for l in sent)):
            faults.append("%s: xboard did not send 'cores 2' and 'memory 32..39' to the %s engine" % (name, slot))
    games = []
    if os.path.exists(run.pgn):
        with open(run.pgn) as f:
            games = chess_rules.read_pgn(f.read())
    dialogue = xg.read_dialogue(run.debug)
    if name == "fixed-second":
        # Each move takes most of the second, never more (xboard would call the flag).
        for slot in watched:
            for index, times in enumerate(move_times(run.debug, slot)):
                if not times:
                    continue
                print("%s game %d: the %s engine's moves took %d ms on average, %d ms at most" % (
                    name, index + 1, slot, sum(times) / len(times), max(times)))
                if max(times) >= 1000 or sum(times) / len(times) < 500:
                    faults.append("%s game %d: the %s engine's moves took %d ms on average and %d ms at most"
                                  " at a second a move" % (name, index + 1, slot, sum(times) / len(times),
                                                           max(times)))
    for index, game in enumerate(games):
        if name == "smp-hash" and index < len(dialogue):
            for slot in watched:
                low = dialogue[index]["clock"].get(slot)
                if low is not None and low < 100:
                    faults.append("%s game %d: the %s engine's clock fell to %d cs before a move" % (
                        name, index + 1, slot, low))
    return faults


def games_count(text):
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError("the number of games is a whole number from 1 up")
    return int(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--games", type=games_count,
                        default=os.environ.get("TREVASK_ACCEPTANCE_GAMES") or str(GAMES),
                        help="games of each pairing of the first round, colours alternating (default %d)" % GAMES)
    parser.add_argument("--tc", type=xg.parse_time_control,
                        default=os.environ.get("TREVASK_ACCEPTANCE_TC") or TIME_CONTROL,
                        help="MOVES/MINUTES[:SECONDS][+INCREMENT] (default %s)" % TIME_CONTROL)
    args = parser.parse_args()
    ensure_programs()
    os.makedirs(args.work, exist_ok=True)
    moves, base, increment = args.tc
    print("%d games of each pairing at %d moves in %s%s" % (
        args.games, moves, base, " + %g s" % increment if increment else ""), flush=True)
    # Two rounds of runs side by side; the second (one game each) is short.
    rounds = [
        [("self-play", play("self-play", args.work, args.engine, "self", False, 7, args.games, args.tc)),
         ("fairymax", play("fairymax", args.work, args.engine, "fairymax", True, 21, args.games, args.tc)),
         ("set-up", play("set-up", args.work, args.engine, "fairymax", False, "setup", args.games, args.tc))],
        [("fixed-second", play("fixed-second", args.work, args.engine, "self", False, 3, 1, args.tc,
                               extra_options=SHORT_GAME + FIXED_SECOND, timeout=240)),
         ("smp-hash", play("smp-hash", args.work, args.engine, "self", False, 12, 1, args.tc,
                           extra_options=SHORT_GAME + SMP_AND_HASH, timeout=240)),
         # The engine in UCI mode.
         ("uci-fairymax", play_uci("uci-fairymax", args.work, args.engine, 14, args.games, args.tc)),
         # Chess960 against glaurung, through xboard and through the referee.
         ("xboard-960-glaurung", play_960_xboard("xboard-960-glaurung", args.work, args.engine, args.tc)),
         ("uci-960-glaurung", (RefereeRun(args.work, args.engine, args.tc), None, 0))],
    ]
    with xg.VirtualDisplay() as display:
        for runs in rounds:
            with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
                list(pool.map(lambda r: r[1][0].run(display.display), runs))
    faults = []
    for name, (run, watched, plies) in [entry for runs in rounds for entry in runs]:
        if isinstance(run, RefereeRun):
            report, run_faults = run.check()
            print(report)
            faults += run_faults
            continue
        report, run_faults = check_run(name, run, watched, plies)
        if name in ("fixed-second", "smp-hash"):
            run_faults += check_settings(name, run, watched)
        print("\n".join(report))
        print("%s: %.0f s, engine exits %s" % (name, run.seconds, run.engine_ends()))
        faults += run_faults
        if name.startswith("uci-"):
            faults += check_uci_engine(name, run)
    for fault in faults:
        print("FAULT", fault)
    print("games and files in", os.path.abspath(args.work))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
