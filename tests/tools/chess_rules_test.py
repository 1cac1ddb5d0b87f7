#!/usr/bin/env python3
"""Tests of tools/chess_rules.py, the rules checker that referees the engine's games."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import chess_rules as cr  # noqa: E402


def perft(board, depth):
    if depth == 0:
        return 1
    total = 0
    for move in board.legal_moves():
        after = board.copy()
        after.push(move)
        total += perft(after, depth - 1)
    return total


def play(board, *texts):
    for text in texts:
        move = board.parse_san(text)
        assert move is not None, "%s is not legal in %s" % (text, board.fen())
        board.push(move)
    return board


class MoveGeneration(unittest.TestCase):
    def test_perft_counts_of_known_positions(self):
        cases = [
            (cr.START_FEN, 3, 8902),
            ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039),
            ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238),
            ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467),
            ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2, 1486),
        ]
        for fen, depth, nodes in cases:
            with self.subTest(fen=fen):
                self.assertEqual(perft(cr.Board(fen), depth), nodes)


class Notation(unittest.TestCase):
    def test_san_round_trip_with_castling_promotion_and_disambiguation(self):
        board = cr.Board("r3k2r/1P6/8/8/8/8/8/R3K1NR w KQkq - 0 1")
        self.assertEqual(board.san(board.parse_coordinate("e1c1")), "O-O-O")
        self.assertEqual(board.san(board.parse_coordinate("b7a8q")), "bxa8=Q+")
        self.assertEqual(board.san(board.parse_coordinate("a1d1")), "Rd1")
        knights = cr.Board("4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1")
        self.assertEqual(knights.san(knights.parse_coordinate("b1d2")), "Nbd2")
        for text in ("O-O-O", "0-0-0", "Kf1", "bxa8=Q", "bxa8Q", "Rd1", "Nf3", "Ng1f3"):
            with self.subTest(text=text):
                self.assertIsNotNone(board.parse_san(text))
        self.assertIsNone(board.parse_san("Nc3"))      # the only knight, on g1, does not reach c3
        self.assertIsNone(board.parse_coordinate("e1e3"))

    def test_coordinate_castling_forms(self):
        board = cr.Board("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1")
        self.assertEqual(board.parse_coordinate("O-O"), board.parse_coordinate("e1g1"))
        self.assertEqual(board.parse_coordinate("O-O-O").uci(), "e1c1")

    def test_pgn_with_comments_variations_and_results(self):
        text = ('[Event "x"]\n[White "A"]\n[Black "B"]\n[Result "0-1"]\n\n'
                '1. f3 {+0.10/5 0.1} e5 (1... e6 2. g4) 2. g4 $2 Qh4# {Black mates} 0-1\n\n'
                '[Event "y"]\n\n1. e4 *\n')
        games = cr.read_pgn(text)
        self.assertEqual(len(games), 2)
        self.assertEqual(games[0].moves, ["f3", "e5", "g4", "Qh4#"])
        self.assertEqual(games[0].comments[0], "+0.10/5 0.1")
        self.assertEqual((games[0].result, games[0].result_comment), ("0-1", "Black mates"))
        board, _, error = cr.replay(games[0])
        self.assertIsNone(error)
        self.assertEqual(board.status()["end"], "checkmate")
        self.assertEqual(games[1].moves, ["e4"])


class Chess960(unittest.TestCase):
    def test_perft_counts(self):
        # Counts of Debian's stockfish: the king in check whose rook would shield it, the king
        # that stays on g1, king and rook trading squares, an inner and an outer rook.
        cases = [
            ("qrk1Qbb1/2pp1pp1/2n3np/pp6/2B4P/1P2PPP1/P1PP4/1RKNR1BN b EBb - 0 9", 3, 2217),
            ("rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", 3, 13542),
            ("r4kr1/pp1bpppp/8/8/8/8/PPPBPPPP/R4KR1 w GAga - 0 1", 2, 890),
            ("4k3/8/8/8/8/8/8/RK5r w A - 0 1", 3, 788),
            ("4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", 3, 2645),
            ("4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", 3, 2576),
            ("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3, 12189),
        ]
        for fen, depth, nodes in cases:
            with self.subTest(fen=fen):
                self.assertEqual(perft(cr.Board(fen, chess960=True), depth), nodes)

    def test_castling_is_the_king_taking_its_rook(self):
        board = cr.Board("rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1", chess960=True)
        self.assertEqual(board.castling, "AHah")
        self.assertEqual(board.parse_coordinate("O-O-O").uci(), "g1a1")
        self.assertEqual(board.parse_coordinate("O-O"), board.parse_coordinate("g1h1"))
        self.assertIsNone(board.parse_coordinate("g1c1"))
        self.assertEqual(board.san(board.parse_coordinate("g1a1")), "O-O-O")
        play(board, "O-O-O", "O-O")
        self.assertEqual(board.fen(), "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - - 2 2")
        moved = play(cr.Board("rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", chess960=True), "Rf1")
        self.assertEqual(moved.castling, "Hah")  # the rook from a1

    def test_a_saved_game_replays_in_its_variant(self):
        game = cr.read_pgn('[Variant "fischerandom"]\n[FEN "rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1"]'
                           '\n\n1. O-O-O O-O *\n')[0]
        board, played, error = cr.replay(game)
        self.assertIsNone(error)
        self.assertEqual([m.uci() for m in played], ["g1a1", "b8h8"])
        self.assertTrue(cr.starting_board(game).chess960)


class GameStates(unittest.TestCase):
    def test_stalemate(self):
        self.assertEqual(cr.Board("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1").status()["end"], "stalemate")

    def test_repetitions_count_the_knight_dance(self):
        board = cr.Board()
        play(board, "Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1")
        self.assertEqual(board.repetitions(), 2)
        play(board, "Ng8")
        self.assertEqual(board.repetitions(), 3)

    def test_lost_castling_rights_make_a_different_position(self):
        board = cr.Board("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1")
        play(board, "Ke2", "Ke7", "Ke1", "Ke8")
        self.assertEqual(board.repetitions(), 1)

    def test_en_passant_counts_only_when_the_capture_is_possible(self):
        board = cr.Board("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1")
        with_capture = play(board.copy(), "e4")
        self.assertIsNotNone(with_capture.repetition_key()[3])
        without = play(cr.Board("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), "e4")
        self.assertIsNone(without.repetition_key()[3])

    def test_en_passant_square_of_a_fen_with_the_capture_possible(self):
        played = play(cr.Board(), "e4", "d5", "e5", "f5")
        board = cr.Board("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3")
        self.assertEqual(board.repetition_key(), played.repetition_key())
        self.assertIn("e5f6", [m.uci() for m in board.legal_moves()])

    def test_fifty_move_count(self):
        board = cr.Board("4k3/8/8/8/8/8/8/R3K3 w - - 98 80")
        play(board, "Ra2", "Kd8")
        self.assertEqual(board.status()["halfmoves"], 100)
        play(board, "Ra8+")
        self.assertEqual(board.halfmoves, 101)

    def test_insufficient_material(self):
        cases = [("8/8/8/4k3/8/8/8/4K3 w - - 0 1", True), ("8/8/8/4k3/8/8/8/4KN2 w - - 0 1", True),
                 ("8/8/8/4k3/2b5/8/8/4KB2 w - - 0 1", True), ("8/8/8/2b1k3/8/8/8/4KB2 w - - 0 1", False),
                 ("8/8/8/4k3/8/8/8/3NKN2 w - - 0 1", False), ("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", False)]
        for fen, expected in cases:
            with self.subTest(fen=fen):
                self.assertEqual(cr.Board(fen).insufficient_material(), expected)


if __name__ == "__main__":
    unittest.main()
