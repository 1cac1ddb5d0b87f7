#!/usr/bin/env python3
"""Tests of how tools/referee.py ends a game whose engine hangs or ends."""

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


if __name__ == "__main__":
    unittest.main()
