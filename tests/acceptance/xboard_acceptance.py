#!/usr/bin/env python3
"""Acceptance test: the engine plays real games through Debian's xboard.

Two games of the engine against itself (pondering off) and two against Debian's
fairymax (pondering on), each pair from one opening with the colours swapped,
and two against fairymax from a set-up position with Black to move (xboard
sets it up through edit mode, after BLACK), at 40 moves in 20 seconds; the
xboard processes run side by side. Two more against fairymax (pondering on)
have the engine speak UCI to Debian's polyglot, which speaks xboard to
xboard: the same checks hold, and the engine under polyglot ends with
status 0 too. Checked:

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

Usage: xboard_acceptance.py --engine build/release/trevask --work DIR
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

LEVEL = (40, "0:20", 0)
# Commands xboard sends that the engine does not implement; it answers each with an error
# line and goes on, which xboard accepts.
KNOWN_UNKNOWN = {"RANDOM", "ICS -", "COMPUTER"}
EXPECTED_LINE = re.compile(
    r"^(pong \d+|feature .*|(# )?[Tt]revask .*|(# )?[Ee]rror \(unknown command\): (?P<command>.*))$")
# What polyglot says of its own to xboard, besides what it passes on.
POLYGLOT_LINE = re.compile(r"^# [Pp]oly[Gg]lot \d")


def ensure_programs():
    if all(os.path.exists(p) for p in (xg.XBOARD, xg.XVFB, "/usr/games/fairymax")):
        return
    subprocess.run([os.path.join(TOP, "tools", "ensure-deps.sh"), "--games"], check=True)


# Black to move and no White pawn on a2: an engine without FEN set-up is told
# BLACK, then the men in edit mode (with a pawn on a2 xboard plays a2a3 first).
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


def play(name, work, engine, opponent, ponder, opening_index):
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
    run = xg.XboardRun(workdir, first, second, 2, LEVEL, ponder=ponder, opening=opening,
                       extra_options=["-adjudicateDrawMoves", "120"], timeout=360)
    return run, watched, plies


def play_uci(name, work, engine, opening_index):
    """The engine in UCI mode through polyglot against fairymax, pondering on."""
    workdir = os.path.join(work, name)
    if os.path.exists(workdir):
        shutil.rmtree(workdir)
    opening, plies = opening_file(workdir, opening_index)
    first = xg.trevask_uci_engine(engine, os.path.join(workdir, "first"), "Trevask-UCI")
    second = xg.Engine([xg.FAIRYMAX], os.path.join(workdir, "second"), "Fairy-Max")
    run = xg.XboardRun(workdir, first, second, 2, LEVEL, ponder=True, opening=opening,
                       extra_options=["-adjudicateDrawMoves", "120"], timeout=360)
    return run, ["first"], plies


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
    if len(games) != 2:
        faults.append("%s: %d games saved instead of 2" % (name, len(games)))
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
        told = [line.split(">first : ", 1)[1].strip() for line in open(run.debug, errors="replace")
                if ">first : " in line]
        if "black" not in told or "edit" not in told or told.index("black") > told.index("edit"):
            faults.append("%s: xboard did not set the position up by black and edit mode" % name)
    if run.ponder and dialogue and not any(
            re.search(r">first : hard$", line) for line in open(run.debug, errors="replace")):
        faults.append("%s: xboard never told the engine to ponder" % name)
    with open(run.output, errors="replace") as f:
        for line in f:
            if re.search(r"illegal|forfeit|error|crash", line, re.I) and not re.search(r"ALSA|aplay", line):
                faults.append("%s: xboard said %r" % (name, line.strip()))
    return report, faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    ensure_programs()
    os.makedirs(args.work, exist_ok=True)
    names = ("self-play", "fairymax", "set-up")
    runs = [play("self-play", args.work, args.engine, "self", False, 7),
            play("fairymax", args.work, args.engine, "fairymax", True, 21),
            play("set-up", args.work, args.engine, "fairymax", False, "setup")]
    # The engine in UCI mode, a run of its own.
    names += ("uci-fairymax",)
    runs.append(play_uci("uci-fairymax", args.work, args.engine, 14))
    with xg.VirtualDisplay() as display:
        with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
            list(pool.map(lambda r: r[0].run(display.display), runs))
    faults = []
    for (run, watched, plies), name in zip(runs, names):
        report, run_faults = check_run(name, run, watched, plies)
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
