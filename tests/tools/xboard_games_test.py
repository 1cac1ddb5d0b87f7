#!/usr/bin/env python3
"""Tests of how tools/xboard_games.py judges the end of a saved game, and of the settings it
starts xboard with."""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import chess_rules  # noqa: E402
import xboard_games as xg  # noqa: E402

MOVES = "1. e4 e5 2. Nf3 Nc6"


def saved_game(white, black, result, reason):
    text = '[White "%s"]\n[Black "%s"]\n[Result "%s"]\n\n%s {%s} %s\n' % (white, black, result, MOVES, reason, result)
    games = chess_rules.read_pgn(text)
    assert len(games) == 1
    return games[0]


class GameEnds(unittest.TestCase):
    # (white, black, result, reason, a fault expected)
    CASES = [
        # The other program's flag fell: not our fault.
        ("Fairy-Max", "Trevask-1", "0-1", "Black wins on time", False),
        ("Trevask-1", "Fairy-Max", "1-0", "White wins on time", False),
        # Our flag fell, against another program or against ourselves.
        ("Trevask-1", "Fairy-Max", "0-1", "Black wins on time", True),
        ("Fairy-Max", "Trevask", "1-0", "White wins on time", True),
        ("Trevask-1", "Trevask-2", "0-1", "Black wins on time", True),
        # A result that does not agree with whose flag fell.
        ("Fairy-Max", "Trevask-1", "1-0", "Black wins on time", True),
        # Other forbidden ends stay faults whoever is blamed.
        ("Fairy-Max", "Trevask-1", "0-1", "White makes an illegal move", True),
        ("Fairy-Max", "Trevask-1", "0-1", "White's connection lost", True),
        ("Trevask-1", "Fairy-Max", "0-1", "White resigns", False),
        ("Trevask-1", "Fairy-Max", "1/2-1/2", "Draw agreed", False),
        ("Trevask-1", "Fairy-Max", "1-0", "Xboard adjudication", False),
        # A decisive result with no reason the position or the comment shows.
        ("Trevask-1", "Fairy-Max", "1-0", "White wins", True),
    ]

    def test_table(self):
        for white, black, result, reason, fault in self.CASES:
            with self.subTest(white=white, black=black, result=result, reason=reason):
                summary, faults = xg.check_game(saved_game(white, black, result, reason), None, ["first"], 0)
                self.assertEqual(bool(faults), fault, faults)
                self.assertEqual(summary["reason"], reason)


# xboard's debug file for two games: in the first the engine (first) is mated and its claim
# comes only after xboard has begun the second game; in the second it claims a mate that is
# not there after the opponent's first move.
DEBUG = """\
10 >first : new
10 >second: new
20 <first : move f2f3
30 <second: move e7e5
40 <first : move g2g4
50 <second: move d8h4
60 >first : result 0-1 {Xboard adjudication: Checkmate}
61 >second: result 0-1 {Xboard adjudication: Checkmate}
70 >first : new
71 >second: new
80 <first : 0-1 {Black mates}
90 <second: move e2e4
95 <first : 1-0 {White mates}
"""
FIRST_GAME = '[White "Trevask-1"]\n[Black "Fairy-Max"]\n[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# {Black mates} 0-1\n'
SECOND_GAME = '[White "Fairy-Max"]\n[Black "Trevask-1"]\n[Result "1-0"]\n\n1. e4 {Black resigns} 1-0\n'


def dialogue_of(debug):
    """The dialogue read from an xboard debug file holding the given text."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(debug)
    try:
        return xg.read_dialogue(f.name)
    finally:
        os.remove(f.name)


class Claims(unittest.TestCase):
    def test_a_late_claim_belongs_to_the_game_it_follows(self):
        dialogue = dialogue_of(DEBUG)
        self.assertEqual(len(dialogue), 2)
        self.assertEqual(dialogue[0]["claims"], [("first", "0-1 {Black mates}", 4)])
        self.assertEqual(dialogue[1]["claims"], [("first", "1-0 {White mates}", 1)])
        games = [chess_rules.read_pgn(text)[0] for text in (FIRST_GAME, SECOND_GAME)]
        _, faults = xg.check_game(games[0], dialogue[0], ["first"], 0)
        self.assertEqual(faults, [])
        _, faults = xg.check_game(games[1], dialogue[1], ["first"], 0)
        self.assertEqual([f for f in faults if "claimed" in f],
                         ["first engine claimed '1-0 {White mates}' but it is not true (%s)" % (
                             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1")])

    def test_a_move_after_the_result_belongs_to_no_game(self):
        # The opponent, interrupted by the result of a game lost on time, still sends its move
        # after xboard has begun the next game with the engine; xboard ignores it.
        debug = ("10 >first : new\n10 >second: new\n20 <first : move e2e4\n"
                 "30 >first : result 1-0 {White wins on time}\n30 >second: result 1-0 {White wins on time}\n"
                 "40 >first : new\n45 <second: move e7e5\n50 >second: new\n60 <second: move d2d4\n")
        dialogue = dialogue_of(debug)
        self.assertEqual([d["moves"] for d in dialogue], [[("first", "e2e4")], [("second", "d2d4")]])

    # (claim, FEN of the position it was made in, true): the engine's words and polyglot's.
    CASES = [
        ("1/2-1/2 {50 moves rule}", "8/8/8/4k3/8/8/4K3/R7 w - - 100 80", True),
        ("1/2-1/2 {Draw by fifty-move rule}", "8/8/8/4k3/8/8/4K3/R7 w - - 100 80", True),
        ("1/2-1/2 {Draw by fifty-move rule}", "8/8/8/4k3/8/8/4K3/R7 w - - 98 80", False),
        ("1/2-1/2 {Insufficient material}", "8/8/8/4k3/8/8/4K3/8 w - - 0 1", True),
        ("1/2-1/2 {Draw by insufficient material}", "8/8/8/4k3/8/8/4K3/8 w - - 0 1", True),
        ("1/2-1/2 {Draw by insufficient material}", "8/8/8/4k3/8/8/4K3/R7 w - - 0 1", False),
        ("1/2-1/2 {Stalemate}", "k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", True),
        ("1-0 {White mates}", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", True),
        ("1/2-1/2 {Draw by agreement}", "8/8/8/4k3/8/8/4K3/8 w - - 0 1", False),
    ]

    def test_table(self):
        for line, fen, true in self.CASES:
            with self.subTest(line=line, fen=fen):
                self.assertEqual(xg._false_claim(line, chess_rules.Board(fen), []) is None, true)


class XboardSettings(unittest.TestCase):
    """No setting of the user's reaches a run: xboard reads an empty file of the run's own in place
    of the account's ~/.xboardrc, and saves nothing."""

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        engine = xg.Engine(["true"], os.path.join(self.scratch.name, "engine"), "E")
        self.run_ = xg.XboardRun(os.path.join(self.scratch.name, "run"), engine, engine, 1, (40, "0:20", 0))

    def option(self, name):
        arguments = self.run_.arguments()
        return arguments[arguments.index(name) + 1]

    def test_the_runs_own_settings_file_and_no_saving(self):
        self.assertEqual(os.path.dirname(self.run_.settings), self.run_.workdir)
        self.assertEqual(self.option("-settingsFile"), self.run_.settings)
        self.assertEqual(self.option("-saveSettingsFile"), self.run_.settings)
        self.assertEqual(self.option("-saveSettingsOnExit"), "false")

    def test_without_an_account_file_xboard_is_started_as_it_is(self):
        missing = os.path.join(self.scratch.name, "no-such-home", ".xboardrc")
        self.assertEqual(self.run_.command(missing), self.run_.arguments())

    def test_the_account_file_is_read_as_the_runs_empty_settings(self):
        account = os.path.join(self.scratch.name, ".xboardrc")
        user_setting = '-firstInitString "xyzzy\\n"\n'
        with open(account, "w") as f:
            f.write(user_setting)
        os.makedirs(self.run_.workdir)
        open(self.run_.settings, "w").close()
        command = self.run_.command(account)
        arguments = self.run_.arguments()
        self.assertEqual(command[-len(arguments):], arguments)
        # The same wrapping around a reader of the file in place of xboard.
        seen = subprocess.run(command[:-len(arguments)] + ["cat", account], capture_output=True, text=True)
        if seen.returncode != 0 and "unshare" in seen.stderr:
            self.skipTest("no mount namespace may be made here: " + seen.stderr.strip())
        self.assertEqual((seen.returncode, seen.stdout, seen.stderr), (0, "", ""))
        with open(account) as f:
            self.assertEqual(f.read(), user_setting)


class GuardRecords(unittest.TestCase):
    """An engine that ends after xboard has (one still thinking when told to quit) has its exit
    status read all the same; one that never ends is still found without a record."""

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)
        engine = xg.Engine(["true"], os.path.join(self.scratch.name, "engine"), "E")
        self.run_ = xg.XboardRun(os.path.join(self.scratch.name, "run"), engine, engine, 1, (40, "0:20", 0))
        os.makedirs(self.run_.workdir)

    def guard(self, slot, seconds):
        process = subprocess.Popen([xg.GUARD, self.run_.status[slot], "sleep", str(seconds)],
                                   start_new_session=True)
        self.addCleanup(process.wait)
        # The guard and its engine together.
        self.addCleanup(lambda: process.poll() is None and os.killpg(process.pid, signal.SIGKILL))
        return process

    def test_a_late_engine_end_is_recorded(self):
        self.guard("first", 1)
        self.run_._wait_for_guards(30)
        self.assertEqual(self.run_.engine_ends(), {"first": [0], "second": []})

    def test_an_engine_that_never_ends_leaves_no_record(self):
        process = self.guard("second", 60)
        self.run_._wait_for_guards(0.5)
        self.assertIsNone(process.poll())
        self.assertEqual(self.run_.engine_ends()["second"], [])


if __name__ == "__main__":
    unittest.main()
