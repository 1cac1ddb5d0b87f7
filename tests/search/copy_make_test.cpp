// Copy-make and the search's own move tree: its leaf counts agree with the
// game-level perft, every Position it makes passes the consistency check,
// and the check itself catches a broken field.
#include <gtest/gtest.h>

#include <string>

#include "board/perft.h"
#include "search/copy_make.h"
#include "search/position_check.h"
#include "search/search_perft.h"
#include "tests/support/chess960_positions.h"
#include "tests/support/game_helpers.h"
#include "tests/support/search_helpers.h"

namespace {

struct TreeCase {
  const char* fen;
  int32_t depth;
};

// The published perft positions (castling of both kinds, en passant, every
// promotion, pins and checks), and a few with promoted pieces and rights
// lost by a rook capture.
const TreeCase TREES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4},
    {"r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 1", 3},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 4},
};

uint64_t game_level_count(const char* fen, int32_t depth) {
  PerftRoot root{};
  EXPECT_EQ(perft_root_from_fen(fen, root), 0) << fen;
  return perft(root.position, root.moves, root.side, depth);
}

TEST(SearchTree, AgreesWithGameLevelPerftAndEveryPositionIsConsistent) {
  for (const TreeCase& c : TREES) {
    const uint64_t expected = game_level_count(c.fen, c.depth);
    ASSERT_EQ(setup_from_fen(game, c.fen), 0) << c.fen;
    const Position root = search_test::prepared_root(game.side_to_move);
    ASSERT_TRUE(position_is_ok(root, search_test::shared().eval_tables)) << c.fen;
    EXPECT_EQ(search_perft(root, search_test::shared().eval_tables, game.side_to_move, c.depth, true), expected) << c.fen;
  }
}

// The search's generator, copy-make and legality test on Chess960 castling:
// the counts of the referee, every position consistent (the men as sets of
// squares included) and each legality test on the sets agreeing with the
// test on the slots.
TEST(SearchTree, Chess960CountsAndEveryPositionIsConsistent) {
  const Chess960Mode mode(game);
  for (const Chess960Case& c : chess960_cases()) {
    std::string reason;
    ASSERT_EQ(setup_from_full_fen(game, c.fen, &reason), 0) << c.fen << ": " << reason;
    const Position root = search_test::prepared_root(game.side_to_move);
    ASSERT_TRUE(position_is_ok(root, search_test::shared().eval_tables)) << c.fen;
    const int32_t depth = c.nodes.size() > 4 ? 4 : 3;
    EXPECT_EQ(search_perft(root, search_test::shared().eval_tables, game.side_to_move, depth, true),
              c.nodes[static_cast<size_t>(depth - 1)])
        << c.fen;
  }
}

// A copy-made position after a given coordinate move of the Game's root.
Position after(const char* fen, const char* move_text) {
  EXPECT_EQ(setup_from_fen(game, fen), 0) << fen;
  Position p = search_test::prepared_root(game.side_to_move);
  std::string text = move_text;
  Move move = parse_move(text, game.side_to_move);
  // The listed word carries the kind (castling, en passant).
  for (int32_t i = 0; game.root_moves[i] != 0; ++i)
    if ((game.root_moves[i] & FROM_TO_MASK) == (move & FROM_TO_MASK) &&
        (!is_promotion(move) || (game.root_moves[i] & MOVE_MASK) == move))
      move = game.root_moves[i] & MOVE_MASK;
  BoardSets sets = board_sets_of(p);
  if (game.side_to_move == WHITE) {
    make_sets<WHITE>(sets, p, move);
    copy_make<WHITE>(p, sets, move, search_test::shared().eval_tables);
  } else {
    make_sets<BLACK>(sets, p, move);
    copy_make<BLACK>(p, sets, move, search_test::shared().eval_tables);
  }
  EXPECT_TRUE(sets == board_sets_of(p)) << move_text;
  return p;
}

TEST(CopyMake, PromotionCaptureAndRookCaptureUpdateEveryField) {
  // b7xa8=N takes the rook from a8: Black loses the queen side, the pawn
  // leaves the pawn key and the b-file.
  const Position p = after("r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 1", "b7a8n");
  std::string why;
  EXPECT_TRUE(position_is_ok(p, search_test::shared().eval_tables, &why)) << why;
  EXPECT_EQ(p.castling[BLACK_QUEEN_SIDE], CASTLING_LOST);
  EXPECT_EQ(p.castling[BLACK_KING_SIDE], CASTLING_ALLOWED);
  EXPECT_EQ(p.pawn_files[WHITE], 0);
  EXPECT_EQ(p.pawn_count[WHITE], 0);
  EXPECT_EQ(p.piece_count[WHITE], 1);
  EXPECT_EQ(p.type[p.board[56]], KNIGHT);
  EXPECT_EQ(p.pawn_key[0], 0u);
  EXPECT_EQ(p.pawn_key[1], 0u);
}

TEST(CopyMake, EnPassantAndCastlingMoveTheSecondMan) {
  Position p = after("4k3/8/8/3pP3/8/8/8/4K2R w K - 0 1", "O-O");
  std::string why;
  EXPECT_TRUE(position_is_ok(p, search_test::shared().eval_tables, &why)) << why;
  EXPECT_EQ(p.board[5], SLOT_KING_ROOK);
  EXPECT_EQ(p.castling[WHITE_KING_SIDE], CASTLING_DONE);

  ASSERT_EQ(setup_from_fen(game, "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1"), 0);
  ASSERT_EQ(play_one("d7d5"), 0);
  p = search_test::prepared_root(WHITE);
  const Move en_passant = make_move(36, 43, EN_PASSANT);
  BoardSets sets = board_sets_of(p);
  EXPECT_EQ(move_faults<WHITE>(sets, en_passant), 0);
  make_sets<WHITE>(sets, p, en_passant);
  const MadeMove made = copy_make<WHITE>(p, sets, en_passant, search_test::shared().eval_tables);
  EXPECT_TRUE(sets == board_sets_of(p));
  EXPECT_TRUE(position_is_ok(p, search_test::shared().eval_tables, &why)) << why;
  EXPECT_EQ(p.board[35], EMPTY);
  EXPECT_EQ(p.pawn_count[BLACK], 0);
  EXPECT_EQ(p.pawn_files[WHITE], 1 << 3);
  EXPECT_NE(made.captured, EMPTY);
  EXPECT_TRUE(made.irreversible);
}

TEST(MoveFaults, AMoveMayGoAlongALineOrAKnightsJumpOnly) {
  for (int32_t from = 0; from < 64; ++from)
    for (int32_t to = 0; to < 64; ++to)
      EXPECT_EQ((MOVE_SHAPES[from] >> to) & 1, direction_table[from][to] != 0 ? 1u : 0u) << from << " " << to;
  // A man of the wrong side, and a capture of a king or of one's own man.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1"), 0);
  const BoardSets sets = board_sets_of(search_test::prepared_root(WHITE));
  EXPECT_EQ(move_faults<WHITE>(sets, make_move(0, 3)), 0);
  EXPECT_EQ(move_faults<WHITE>(sets, make_move(0, 26)), MOVE_FAULT_SHAPE);   // a1c4
  EXPECT_EQ(move_faults<WHITE>(sets, make_move(11, 1)), MOVE_FAULT_SHAPE);   // the Black knight
  EXPECT_EQ(move_faults<WHITE>(sets, make_move(0, 4)), MOVE_FAULT_VICTIM);   // onto the own king
  EXPECT_EQ(move_faults<WHITE>(sets, make_move(4, 60)), MOVE_FAULT_VICTIM);  // onto the Black king
  EXPECT_EQ(move_faults<WHITE>(sets, make_move(11, 4)), MOVE_FAULT_SHAPE | MOVE_FAULT_VICTIM);
}

TEST(PositionCheck, CatchesEachKindOfBrokenField) {
  ASSERT_EQ(setup_from_fen(game, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"), 0);
  const Position good = search_test::prepared_root(WHITE);
  ASSERT_TRUE(position_is_ok(good, search_test::shared().eval_tables));
  struct Break {
    const char* what;
    void (*apply)(Position&);
  };
  const Break breaks[] = {
      {"material", [](Position& p) { p.material += 3; }},
      {"piece_square", [](Position& p) { p.piece_square -= 1; }},
      {"pawn_files", [](Position& p) { p.pawn_files[BLACK] ^= 1; }},
      {"pawn_count", [](Position& p) { p.pawn_count[WHITE] -= 1; }},
      {"piece_count", [](Position& p) { p.piece_count[BLACK] += 1; }},
      {"piece_material", [](Position& p) { p.piece_material[WHITE] -= 1440; }},
      {"hash_key", [](Position& p) { p.hash_key[1] ^= 1; }},
      {"pawn_key", [](Position& p) { p.pawn_key[0] ^= 8; }},
      {"board", [](Position& p) { p.board[20] = 5; }},
      {"type[32]", [](Position& p) { p.type[EMPTY] = 0; }},
      {"castling", [](Position& p) { p.castling[WHITE_KING_SIDE] = CASTLING_ALLOWED, p.square[3] = 6, p.board[7] = EMPTY, p.board[6] = 3; }},
  };
  for (const Break& b : breaks) {
    Position p = good;
    b.apply(p);
    std::string why;
    EXPECT_FALSE(position_is_ok(p, search_test::shared().eval_tables, &why)) << b.what;
    EXPECT_FALSE(why.empty()) << b.what;
  }
}

}  // namespace
