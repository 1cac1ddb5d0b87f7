/*
 * Plays short games in coordinate notation on the global game object, then checks the result codes
 * and the state left behind. A move updates the board, the castling rights and the root move list
 * and adds a history record; undo_move reads that record to go back. Claim codes such as
 * repetition or fifty moves leave the game running, while mate and stalemate set game_over.
 * Because the game object is shared, a test has to start a new game or set up a FEN before it
 * relies on the position.
 */
#include "board/game.h"

#include <gtest/gtest.h>

#include "board/setup.h"
#include "tests/support/game_helpers.h"

namespace {

// Fixture for the tests that begin at the initial position; a test that needs another one replaces
// it with setup_from_fen.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { start_new_game(); }
};

TEST_F(GameTest, FirstMove) {
  EXPECT_EQ(legal_root_moves().size(), 20u);
  EXPECT_EQ(play_one("e2e4"), PLAY_OK);
  EXPECT_EQ(game.side_to_move, BLACK);
  // last_ply is the index of the latest history record, so it is -1 before the first move and 0
  // after it.
  EXPECT_EQ(game.last_ply, 0);
  // Zero can stand for no square because a1 is never an en passant target.
  EXPECT_EQ(game.ep_square, 0);  // no black pawn beside e4
  EXPECT_EQ(legal_root_moves().size(), 20u);
  EXPECT_EQ(game.last_move, make_move(12, 28));
  // board holds slot numbers, not piece types: the e2 pawn keeps slot 12 wherever it goes, and
  // game.square maps the slot back to its square.
  EXPECT_EQ(game.board[28], 12);
  EXPECT_EQ(game.board[12], EMPTY);
}

TEST_F(GameTest, EnPassantSquareOnlyWhenACaptureIsPossible) {
  EXPECT_EQ(play_moves({"e2e4", "a7a6", "e4e5", "d7d5"}), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(game.ep_square, square_named("d6"));
  // The move kind is part of the move value, so a plain e5 to d6 move would not compare equal.
  const Move ep = make_move(square_named("e5"), square_named("d6"), EN_PASSANT);
  EXPECT_TRUE(root_moves_hold(ep));
  // After another move and its take-back the list is rebuilt without it.
  EXPECT_EQ(play_one("h2h3"), PLAY_OK);
  EXPECT_EQ(undo_move(game), 0);
  EXPECT_FALSE(root_moves_hold(ep));
  EXPECT_EQ(play_one("e5d6"), PLAY_NOT_LISTED);
}

TEST_F(GameTest, EnPassantCaptureAndItsTakeBack) {
  play_moves({"e2e4", "a7a6", "e4e5", "d7d5"});
  EXPECT_EQ(play_one("e5d6"), PLAY_OK);
  EXPECT_EQ(game.board[square_named("d5")], EMPTY);
  EXPECT_EQ(game.square[27], -1);  // the d7 pawn's slot
  EXPECT_EQ(undo_move(game), 0);
  // The captured pawn comes back on d5, where it stood, and not on d6, where the capture landed.
  EXPECT_EQ(game.board[square_named("d5")], 27);
  EXPECT_EQ(game.board[square_named("e5")], 12);
  EXPECT_EQ(game.board[square_named("d6")], EMPTY);
}

TEST_F(GameTest, PromotionNeedsAPiece) {
  // The black pawn on h7 matters for the knight promotion below: without it, king and knight
  // against a bare king would give PLAY_INSUFFICIENT_MATERIAL instead of PLAY_OK.
  ASSERT_EQ(setup_from_fen(game, "4k3/P6p/8/8/8/8/8/4K3 w - -"), 0);
  EXPECT_EQ(play_one("a7a8"), PLAY_NEEDS_PROMOTION_PIECE);
  EXPECT_EQ(game.last_ply, -1);  // nothing changed
  EXPECT_EQ(play_one("a7a8q"), PLAY_OK);
  const int32_t slot = game.board[square_named("a8")];
  EXPECT_EQ(game.type[slot], QUEEN);
  EXPECT_EQ(undo_move(game), 0);
  // Promotion changes the type of the pawn's slot and keeps the slot number, so the number read on
  // a8 still finds the man after the take-back.
  EXPECT_EQ(game.type[slot], WHITE_PAWN);
  EXPECT_EQ(play_one("a7a8=n"), PLAY_OK);
  EXPECT_EQ(game.type[slot], KNIGHT);
}

TEST_F(GameTest, CastlingTypedAsAKingMoveAndTakenBack) {
  play_moves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
  EXPECT_EQ(play_one("e1g1"), PLAY_OK);
  EXPECT_EQ(game.last_move, WHITE_CASTLE_KING_SIDE);
  EXPECT_EQ(game.board[square_named("f1")], 3);
  EXPECT_EQ(game.castling[WHITE_KING_SIDE], CASTLING_DONE);
  // Castling on one side also ends the right on the other, so the take-back has to restore two
  // states.
  EXPECT_EQ(game.castling[WHITE_QUEEN_SIDE], CASTLING_LOST);
  EXPECT_EQ(undo_move(game), 0);
  EXPECT_EQ(game.board[square_named("h1")], 3);
  EXPECT_EQ(game.board[square_named("e1")], 0);
  EXPECT_EQ(game.board[square_named("f1")], EMPTY);
  EXPECT_EQ(game.castling[WHITE_KING_SIDE], CASTLING_ALLOWED);
  EXPECT_EQ(game.castling[WHITE_QUEEN_SIDE], CASTLING_ALLOWED);
}

TEST_F(GameTest, RepetitionClaimedAtTheThirdOccurrence) {
  const std::vector<std::string> round = {"g1f3", "g8f6", "f3g1", "f6g8"};
  EXPECT_EQ(play_moves(round), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(play_moves(round), (std::vector<int32_t>{0, 0, 0, 0}));
  // The position after g1f3 has now arisen at half-moves 1, 5 and 9; the one after g8f6 follows at
  // 2, 6 and 10.
  EXPECT_EQ(play_one("g1f3"), PLAY_REPETITION);
  EXPECT_EQ(game.game_over, 0);  // the claim does not end the game
  EXPECT_EQ(play_one("g8f6"), PLAY_REPETITION);
}

TEST_F(GameTest, FiftyMoveClaimWinsOverRepetition) {
  // Ninety-one reversible half-moves already played: the ninth move of the
  // knight shuffle is both the hundredth and a third repetition.
  game.search_position.halfmove_clock = 91;
  const std::vector<int32_t> codes = play_moves(
      {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3"});
  EXPECT_EQ(codes, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, PLAY_FIFTY_MOVES}));
}

TEST_F(GameTest, PawnMoveResetsTheFiftyMoveCount) {
  game.search_position.halfmove_clock = 98;
  // The clock goes from 98 to 99, one short of a claim; a second quiet move would reach 100, but
  // the pawn move sets it to 0.
  EXPECT_EQ(play_one("g1f3"), PLAY_OK);
  EXPECT_EQ(play_one("e7e5"), PLAY_OK);
  EXPECT_EQ(game.search_position.halfmove_clock, 0);
}

TEST_F(GameTest, InsufficientMaterialIsClaimedAndPlayGoesOn) {
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/3n4/8/4N3/8/4K3 w - -"), 0);
  // The capture leaves king and knight against a bare king.
  EXPECT_EQ(play_one("e3d5"), PLAY_INSUFFICIENT_MATERIAL);
  EXPECT_EQ(game.game_over, 0);
  EXPECT_FALSE(legal_root_moves().empty());
}

TEST_F(GameTest, MateAndStalemateEndTheGame) {
  EXPECT_EQ(play_moves({"f2f3", "e7e5", "g2g4", "d8h4"}), (std::vector<int32_t>{0, 0, 0, PLAY_MATE}));
  EXPECT_EQ(game.game_over, 2);
  ASSERT_EQ(setup_from_fen(game, "7k/8/6QK/8/8/8/8/8 w - -"), 0);
  // From f7 the queen covers g8, g7 and h7 without attacking h8, so Black has no move and is not
  // in check.
  EXPECT_EQ(play_one("g6f7"), PLAY_STALEMATE);
  EXPECT_EQ(game.game_over, 3);
  EXPECT_EQ(undo_move(game), 0);
  EXPECT_EQ(game.game_over, 0);
}

// Why the side to move has no move, whether the position was set up so or
// reached by a move.
TEST_F(GameTest, NoMoveOutcomeTellsMateFromStalemate) {
  const struct {
    const char* fen;
    std::vector<std::string> moves;
    int32_t outcome;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}, PLAY_OK},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", {}, PLAY_MATE},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, PLAY_STALEMATE},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"f2f3", "e7e5", "g2g4", "d8h4"}, PLAY_MATE},
      {"7k/8/6QK/8/8/8/8/8 w - - 0 1", {"g6f7"}, PLAY_STALEMATE},
      {"7k/8/6QK/8/8/8/8/8 w - - 0 1", {"g6d6"}, PLAY_OK},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(setup_from_fen(game, c.fen), 0) << c.fen;
    play_moves(c.moves);
    // PLAY_OK here means that the side to move still has a move, as after g6d6, which leaves g8
    // free for the king.
    EXPECT_EQ(no_move_outcome(game), c.outcome) << c.fen;
  }
  // A position that is no legal one (the side not to move in check) is no
  // finished game.
  EXPECT_NE(setup_from_fen(game, "7k/6Q1/6K1/8/8/8/8/8 w - - 0 1"), 0);
  EXPECT_EQ(no_move_outcome(game), PLAY_OK);
}

TEST_F(GameTest, UndoRestoresTheStart) {
  // undo_move returns 1 when there is no move to take back and 0 when it has taken one back.
  EXPECT_EQ(undo_move(game), 1);
  play_one("e2e4");
  EXPECT_EQ(undo_move(game), 0);
  EXPECT_EQ(game.side_to_move, WHITE);
  EXPECT_EQ(game.last_ply, -1);
  EXPECT_EQ(game.last_move, 0u);
  EXPECT_EQ(game.board[12], 12);
  EXPECT_EQ(legal_root_moves().size(), 20u);
  EXPECT_EQ(undo_move(game), 1);
}

TEST_F(GameTest, RejectedMovesChangeNothing) {
  EXPECT_EQ(play_one("e2e5"), PLAY_NOT_LISTED);
  EXPECT_EQ(play_one("e1e2"), PLAY_NOT_LISTED);  // own pawn there
  EXPECT_EQ(game.last_ply, -1);
  EXPECT_EQ(game.side_to_move, WHITE);
  // A pinned piece's move stays listed but flagged; it is not playable.
  ASSERT_EQ(setup_from_fen(game, "4k3/4r3/8/8/8/8/4N3/4K3 w - -"), 0);
  // The knight on e2 shields its king from the rook on e7.
  EXPECT_EQ(play_one("e2c3"), PLAY_NOT_LISTED);
  EXPECT_EQ(game.board[square_named("e2")], 7);
}

TEST_F(GameTest, HistoryGrowsByForty) {
  EXPECT_EQ(game.history_capacity, 80);
  const std::vector<std::string> round = {"g1f3", "g8f6", "f3g1", "f6g8"};
  // Twenty rounds of four moves fill records 0 to 79 exactly, so the array grows only with the
  // 81st move. The repetition codes on the way are ignored because play goes on after a claim.
  for (int i = 0; i < 20; ++i) play_moves(round);
  EXPECT_EQ(game.last_ply, 79);
  EXPECT_EQ(game.history_capacity, 80);
  play_one("g1f3");
  EXPECT_EQ(game.last_ply, 80);
  EXPECT_EQ(game.history_capacity, 120);
  // The record keeps the move in 16 bits, so the expected value is narrowed the same way. Record 0
  // is checked too, since growing must preserve the old contents.
  EXPECT_EQ(history_entry(game, 80).move, static_cast<int16_t>(make_move(6, 21)));
  EXPECT_EQ(history_entry(game, 0).move, static_cast<int16_t>(make_move(6, 21)));
  start_new_game();
  EXPECT_EQ(game.history_capacity, 80);
}

TEST_F(GameTest, PlayingAfterATakeBackDropsTheOldRecords) {
  play_moves({"e2e4", "e7e5"});
  undo_move(game);
  undo_move(game);
  // Two take-backs bring last_ply to -1 while history_last still marks record 1; the next move
  // overwrites record 0 and cuts history_last to 0.
  EXPECT_EQ(game.history_last, 1);  // kept until the next move
  play_one("d2d4");
  EXPECT_EQ(game.history_last, 0);
  EXPECT_EQ(history_entry(game, 0).move, static_cast<int16_t>(make_move(11, 27)));
}

TEST(CastlingByte, PacksEachStatePlusOne) {
  start_new_game();
  game.castling[WHITE_KING_SIDE] = CASTLING_DONE;
  game.castling[WHITE_QUEEN_SIDE] = CASTLING_LOST;
  game.castling[BLACK_KING_SIDE] = CASTLING_ALLOWED;
  game.castling[BLACK_QUEEN_SIDE] = CASTLING_DONE;
  const int32_t byte = pack_castling(game);
  // Two bits per right, lowest first in the order of the assignments above: lost is 0, allowed 1
  // and done 2, which gives 2 + 0 + 16 + 128 = 146.
  EXPECT_EQ(byte, 2 | (0 << 2) | (1 << 4) | (2 << 6));
  // A fresh game clears the states set above, so the checks below see what unpack_castling wrote.
  start_new_game();
  unpack_castling(game, byte);
  EXPECT_EQ(game.castling[WHITE_KING_SIDE], CASTLING_DONE);
  EXPECT_EQ(game.castling[WHITE_QUEEN_SIDE], CASTLING_LOST);
  EXPECT_EQ(game.castling[BLACK_KING_SIDE], CASTLING_ALLOWED);
  EXPECT_EQ(game.castling[BLACK_QUEEN_SIDE], CASTLING_DONE);
  // This test has no fixture, so it puts the shared game back itself.
  start_new_game();
}

}  // namespace

namespace {

TEST(GameLists, PromotionsInQueenRookBishopKnightOrder) {
  ASSERT_EQ(setup_from_fen(game, "4k3/P6p/8/8/8/8/8/4K3 w - -"), 0);
  std::vector<Move> promotions;
  for (Move m : legal_root_moves())
    if (is_promotion(m)) promotions.push_back(m);
  const Move a7a8 = make_move(square_named("a7"), square_named("a8"));
  // Comparing whole vectors checks the order as well as the contents.
  EXPECT_EQ(promotions, (std::vector<Move>{a7a8 | PROMOTE_QUEEN, a7a8 | PROMOTE_ROOK,
                                           a7a8 | PROMOTE_BISHOP, a7a8 | PROMOTE_KNIGHT}));
  start_new_game();
}

}  // namespace
