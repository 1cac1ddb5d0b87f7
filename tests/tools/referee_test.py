#!/usr/bin/env python3
"""Tests of how tools/referee.py ends a game whose engine hangs or ends, and of what it reports of the
time each engine spent."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import referee  # noqa: E402

# Engines that answer the handshake and then, asked to move, stay silent or end.
SILENT = """#!/bin/sh
while read line; do
  case "$line" in
    uci) echo "id name silent"; echo uciok;;
    isready) echo readyok;;
    "protover 2") echo "feature ping=1 done=1";;
    quit) exit 0;;
  esac
done
"""
ENDING = """#!/bin/sh
while read line; do
  case "$line" in
    uci) echo "id name ending"; echo uciok;;
    isready) echo readyok;;
    "protover 2") echo "feature ping=1 done=1";;
    go*) exit 3;;
    quit) exit 0;;
  esac
done
"""


class QuickGrace(referee.Game):
    HANG_GRACE_SECONDS = 0.3


class QuickGraceUci(referee.UciGame):
    HANG_GRACE_SECONDS = 0.3


class SilentAndEndedEngines(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.directory)

    def play(self, script, protocol):
        binary = os.path.join(self.directory, "engine.sh")
        with open(binary, "w") as f:
            f.write(script)
        os.chmod(binary, 0o755)
        engines = [referee.EngineProcess(binary, os.path.join(self.directory, protocol, side), side)
                   for side in ("white", "black")]
        try:
            for engine in engines:
                for line in (["uci"] if protocol == "uci" else ["xboard", "protover 2"]):
                    engine.send(line)
            kind = QuickGraceUci if protocol == "uci" else QuickGrace
            # A 0.2 s clock, no increment, no opening: White is asked to move first.
            return kind(1, engines, [], (0, 0.2, 0), 200, False).play()
        finally:
            for engine in engines:
                engine.close()

    def test_a_silent_engine_loses_by_a_hang(self):
        for protocol, word in (("xboard", "move"), ("uci", "answer")):
            game = self.play(SILENT, protocol)
            self.assertEqual((game.result, game.reason), ("0-1", "hang"), protocol)
            self.assertEqual(game.faults, ["W did not %s within its time and 0.3 s more (hang)" % word], protocol)

    def test_an_engine_that_ends_loses_by_a_crash(self):
        for protocol in ("xboard", "uci"):
            game = self.play(ENDING, protocol)
            self.assertEqual((game.result, game.reason), ("0-1", "crash"), protocol)
            self.assertEqual(game.faults, ["W engine ended during the game (crash, status 3)"], protocol)


class TimeControls(unittest.TestCase):
    def test_moves_base_and_increment_are_read(self):
        for text, control in (("40/1", (40, 60, 0.0)), ("2+1", (0, 120, 1.0)), ("0:05+0.1", (0, 5, 0.1)),
                              ("0:00.5+0.005", (0, 0.5, 0.005)), ("1:30", (0, 90, 0.0))):
            self.assertEqual(referee.parse_time_control(text), control, text)
        for text in ("0:5", "1+", "x", "0:00.+1"):
            with self.assertRaises(referee.argparse.ArgumentTypeError, msg=text):
                referee.parse_time_control(text)


class Named:
    """An engine as the clock's bookkeeping sees it: a name."""

    def __init__(self, name):
        self.name = name


class TimeSpent(unittest.TestCase):
    def game(self, control, names=("trevask", "other")):
        return referee.Game(1, [Named(n) for n in names], [], control, 200, False)

    def test_the_share_spent_counts_the_base_every_increment_and_every_new_control(self):
        cases = [
            # control (moves, base, increment), moves (mover, seconds), shares of White and Black
            ((0, 10, 0.5), [(0, 2.0, "e2e4"), (1, 1.0, "e7e5"), (0, 3.0, "g1f3")], 5.0 / 11.0, 1.0 / 10.5),
            ((2, 10, 0), [(0, 4.0, "e2e4"), (1, 1.0, "e7e5"), (0, 5.0, "g1f3"), (1, 1.0, "b8c6")],
             9.0 / 20.0, 2.0 / 20.0),
            ((0, 10, 0), [(0, 10.5, "e2e4")], 1.05, 0.0),
        ]
        for control, moves, white, black in cases:
            game = self.game(control)
            for mover, seconds, text in moves:
                game.clock_and_play(mover, seconds, text)
            self.assertAlmostEqual(game.share_spent(0), white, msg=control)
            self.assertAlmostEqual(game.share_spent(1), black, msg=control)
        # The move that overstepped the clock lost on time, named by its engine.
        self.assertEqual(game.faults, ["time forfeit by White (trevask, 0.500 s over) at move 1"])

    def test_the_summary_takes_the_long_games_and_each_engine_apart(self):
        games = []
        for moves, trevask_share, colour in ((40, 0.8, 0), (60, 0.6, 1), (70, 0.9, 0), (29, 0.1, 1)):
            game = self.game((0, 10, 0), ("trevask", "other") if colour == 0 else ("other", "trevask"))
            game.board.fullmove = moves
            game.spent = [10 * trevask_share, 5.0] if colour == 0 else [5.0, 10 * trevask_share]
            games.append(game)
        games[1].faults.append("time forfeit by White (other, 0.010 s over) at move 60")
        self.assertEqual(referee.spending_summary(games, "trevask"),
                         "trevask: share of base + increments spent in 3 sides of games of 30+ moves: median 80% "
                         "(quartiles 70%, 85%; least 60%, most 90%); time forfeits 0")
        self.assertEqual(referee.spending_summary(games, "other"),
                         "other: share of base + increments spent in 3 sides of games of 30+ moves: median 50% "
                         "(quartiles 50%, 50%; least 50%, most 50%); time forfeits 1")


if __name__ == "__main__":
    unittest.main()
