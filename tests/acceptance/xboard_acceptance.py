#!/usr/bin/env python3
"""Acceptance test: the engine plays real games through Debian's xboard.

Two games of the engine against itself (pondering off) and two against Debian's
fairymax (pondering on), each pair from one opening with the colours swapped,
at 40 moves in 20 seconds; the two xboard processes run side by side. --games
(or TREVASK_ACCEPTANCE_GAMES) sets the number of games of each pairing and
--tc (or TREVASK_ACCEPTANCE_TC) the time control, for a test run short of time;
every game is checked alike whatever their number. Checked:

- xboard and every engine process end on their own (no crash, no hang);
- every saved game replays legally and ends by mate, a draw rule, resignation
  or adjudication, never by an illegal move, a time forfeit of ours or a false claim (fairymax,
  starved on a loaded machine, may lose on time: reported, not a fault),
  and its result agrees with the final position;
- every claim the engine made is true of the position it made it in;
- the moves the engines sent ("move ...") are exactly the moves of the games,
  so nothing else the engine printed was taken for a move;
- the engine's thinking lines (depth, score, time, nodes) reach xboard, which
  shows them in the saved game's comments;
- nothing the engine printed is unexpected: thinking, moves, claims, the
  feature line, pongs and the errors for the few commands xboard sends that
  the engine does not know.

Usage: xboard_acceptance.py --engine build/release/trevask --work DIR [--games N] [--tc 40/0:20]
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "tools"))
import chess_rules  # noqa: E402
import xboard_games as xg  # noqa: E402

GAMES = 2
TIME_CONTROL = "40/0:20"
# Commands xboard sends that the engine does not implement; it answers each with an error
# line and goes on, which xboard accepts.
KNOWN_UNKNOWN = {"RANDOM", "ICS -", "COMPUTER"}
EXPECTED_LINE = re.compile(
    r"^(pong \d+|feature .*|(# )?[Tt]revask .*|(# )?[Ee]rror \(unknown command\): (?P<command>.*))$")


def ensure_programs():
    if all(os.path.exists(p) for p in (xg.XBOARD, xg.XVFB, "/usr/games/fairymax")):
        return
    subprocess.run([os.path.join(TOP, "tools", "ensure-deps.sh"), "--games"], check=True)


def opening_file(workdir, index):
    with open(os.path.join(TOP, "tools", "openings.pgn")) as f:
        opening = [g for g in chess_rules.read_pgn(f.read()) if g.moves][index]
    path = os.path.join(workdir, "opening.pgn")
    os.makedirs(workdir, exist_ok=True)
    xg.write_opening(path, opening)
    return path, len(opening.moves)


def play(name, work, engine, opponent, ponder, opening_index, games, level):
    workdir = os.path.join(work, name)
    if os.path.exists(workdir):
        shutil.rmtree(workdir)
    opening, plies = opening_file(workdir, opening_index)
    first = xg.trevask_engine(engine, os.path.join(workdir, "first"), "Trevask-1")
    if opponent == "self":
        second = xg.trevask_engine(engine, os.path.join(workdir, "second"), "Trevask-2")
        watched = ["first", "second"]
    else:
        second = xg.Engine([xg.FAIRYMAX], os.path.join(workdir, "second"), "Fairy-Max")
        watched = ["first"]
    # A game at 40 moves in 20 s rarely lasts two minutes: the run counts as a hang after
    # three minutes a game, longer in proportion for a slower time control.
    _, base, increment = level
    minutes, _, seconds = base.partition(":")
    control = int(minutes) * 60 + int(seconds or 0) + 40 * increment
    run = xg.XboardRun(workdir, first, second, games, level, ponder=ponder, opening=opening,
                       extra_options=["-adjudicateDrawMoves", "120"], timeout=games * max(180, 9 * control))
    return run, watched, plies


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
    # Every engine process ends with status 0 when xboard tells it to quit.
    for slot, codes in run.engine_ends().items():
        if not codes:
            faults.append("%s: no exit status recorded for the %s engine" % (name, slot))
        elif any(codes):
            faults.append("%s: the %s engine ended with status %s" % (name, slot, codes))
    report = []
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
    if run.ponder and dialogue and not any(
            re.search(r">first : hard$", line) for line in open(run.debug, errors="replace")):
        faults.append("%s: xboard never told the engine to ponder" % name)
    with open(run.output, errors="replace") as f:
        for line in f:
            if re.search(r"illegal|forfeit|error|crash", line, re.I) and not re.search(r"ALSA|aplay", line):
                faults.append("%s: xboard said %r" % (name, line.strip()))
    return report, faults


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
                        help="games of each pairing, colours alternating (default %d)" % GAMES)
    parser.add_argument("--tc", type=xg.parse_time_control,
                        default=os.environ.get("TREVASK_ACCEPTANCE_TC") or TIME_CONTROL,
                        help="MOVES/MINUTES[:SECONDS][+INCREMENT] (default %s)" % TIME_CONTROL)
    args = parser.parse_args()
    ensure_programs()
    os.makedirs(args.work, exist_ok=True)
    moves, base, increment = args.tc
    print("%d games of each pairing at %d moves in %s%s" % (
        args.games, moves, base, " + %d s" % increment if increment else ""), flush=True)
    runs = [play("self-play", args.work, args.engine, "self", False, 7, args.games, args.tc),
            play("fairymax", args.work, args.engine, "fairymax", True, 21, args.games, args.tc)]
    with xg.VirtualDisplay() as display:
        with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
            list(pool.map(lambda r: r[0].run(display.display), runs))
    faults = []
    for (run, watched, plies), name in zip(runs, ("self-play", "fairymax")):
        report, run_faults = check_run(name, run, watched, plies)
        print("\n".join(report))
        print("%s: %.0f s, engine exits %s" % (name, run.seconds, run.engine_ends()))
        faults += run_faults
    for fault in faults:
        print("FAULT", fault)
    print("games and files in", os.path.abspath(args.work))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
