// The node procedure: mate and stalemate, repetitions and the fifty-move
// count, the transposition probe's mate shift and age rule, the tablebase
// probe, and an abort that leaves nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/apply.h"
#include "platform/tablebase.h"
#include "search/pv_lists.h"
#include "tests/support/game_helpers.h"
#include "tests/support/search_helpers.h"

namespace {

using search_test::search_fen;

Move listed(const char* text) {
  std::string t = text;
  const Move typed = parse_move(t, game.side_to_move);
  for (int32_t i = 0; game.root_moves[i] != 0; ++i)
    if ((game.root_moves[i] & FROM_TO_MASK) == (typed & FROM_TO_MASK)) return game.root_moves[i] & MOVE_MASK;
  return 0;
}

TEST(Mates, FoundWithTheirExactScores) {
  struct Case {
    const char* fen;
    int32_t score;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 32700 - 1},                                 // Rd8#
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 32700 - 3},            // Qg6 and mate
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 32700 - 5},          // Bc5+ and mate
      // The side to move is mated next move whatever it does: Kb8, Rh8#.
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -(32700 - 2)},
  };
  for (const Case& c : cases) {
    const auto run = search_fen(c.fen, 8);
    EXPECT_EQ(run.score, c.score) << c.fen;
    // A mate score ends the deepening at once.
    EXPECT_LE(run.depth, 4) << c.fen;
  }
}

TEST(Stalemate, ScoresTheDrawForTheSideToMoveAtFullWidthButNotAtTheFrontier) {
  // Black's Qb4-b3 stalemates the king on a1.
  ASSERT_EQ(setup_from_fen(game, "8/8/8/8/1q6/8/2k5/K7 b - - 0 1"), 0);
  search_test::reset_search_state();
  const Move stalemating = listed("b4b3");
  ASSERT_NE(stalemating, 0u);
  Position root = search_test::prepared_root(BLACK);
  draw_score.store(100);
  EXPECT_EQ(search_white(stalemating, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), -100);
  root_side.store(WHITE);
  tt_clear();
  EXPECT_EQ(search_white(stalemating, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 100);
  // One ply from the horizon the selective list holds no quiet moves, so
  // nothing is concluded: the node stands pat.
  tt_clear();
  const int32_t frontier = search_white(stalemating, CHECK_LEGAL, DEPTH_UNIT, -32767, 32767, root);
  EXPECT_NE(frontier, 100);
  EXPECT_LT(frontier, -2000);  // White's static score a queen down
  draw_score.store(0);
}

// The Game after a knight dance that leaves the start position (White to
// move) counted once in the game's table, Black to play f6g8 next.
void knight_dance() {
  start_new_game();
  const std::vector<int32_t> codes = play_moves({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
  for (int32_t code : codes) ASSERT_EQ(code, 0);
}

TEST(SearchRepetition, APositionOfTheGameScoresTheDrawLessItsCount) {
  search_test::reset_search_state();
  knight_dance();
  draw_score.store(100);
  copy_rep_table(game.repetitions.data());
  const Move back = listed("f6g8");
  Position root = search_test::prepared_root(BLACK);
  ASSERT_EQ(root.halfmove_clock, 7);
  // At White's node the start position is found once in the table: the
  // draw for White, seen from the root side Black, is -100, less 1.
  EXPECT_EQ(search_white(back, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), -100 - 1);
  root_side.store(WHITE);
  EXPECT_EQ(search_white(back, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 100 - 1);
  draw_score.store(0);
}

TEST(SearchRepetition, NotLookedForWithAShortFiftyMoveCount) {
  search_test::reset_search_state();
  knight_dance();
  draw_score.store(100);
  copy_rep_table(game.repetitions.data());
  const Move back = listed("f6g8");
  Position root = search_test::prepared_root(BLACK);
  root_side.store(WHITE);
  root.halfmove_clock = 2;  // the move makes it 3
  const int32_t v = search_white(back, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root);
  EXPECT_NE(v, 99);
  EXPECT_NE(v, 100);
  draw_score.store(0);
}

TEST(SearchRepetition, TheFiftyMoveCountDrawsAtExactlyOneHundred) {
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"), 0);
  search_test::reset_search_state();
  draw_score.store(100);
  copy_rep_table(game.repetitions.data());
  Position root = search_test::prepared_root(BLACK);
  root_side.store(WHITE);
  root.halfmove_clock = 99;
  EXPECT_EQ(search_white(listed("e8d7"), CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 100);
  draw_score.store(0);
}

// Plants an entry for the position after `move` from `root`, stored at
// `stored_ply`.
void plant(const Position& root, Move move, int32_t side_after, uint32_t type, int32_t score, int32_t stored_ply,
           uint8_t age) {
  Position child = root;
  MoveList replies;
  if (side_after == WHITE)
    apply_black_move(&replies, move, child);
  else
    apply_white_move(&replies, move, child);
  compute_keys(child);
  child.ply = stored_ply;
  TtEntry& e = tt_table[tt_index(child, side_after)];
  e = TtEntry{};
  tt_store(child, side_after, type, 20, score, 0);
  e.age = age;
}

TEST(TranspositionProbe, ExactMateScoresMoveToThisPlyAndBoundsDoNot) {
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"), 0);
  search_test::reset_search_state();
  tt_new_search();
  Position root = search_test::prepared_root(BLACK);
  root.ply = 1;  // the node will sit at ply 2
  const Move move = listed("e8d7");
  plant(root, move, WHITE, TT_EXACT, 32690, 5, tt_age);
  EXPECT_EQ(search_white(move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 32690 + 3);
  plant(root, move, WHITE, TT_EXACT, -32690, 5, tt_age);
  EXPECT_EQ(search_white(move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), -32690 - 3);
  plant(root, move, WHITE, TT_LOWER, 32690, 5, tt_age);
  EXPECT_EQ(search_white(move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32000, root), 32690);
  plant(root, move, WHITE, TT_EXACT, 1234, 5, tt_age);
  EXPECT_EQ(search_white(move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
}

TEST(TranspositionProbe, EntriesOfTheLastSearchServeAndOlderOnesDoNot) {
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"), 0);
  search_test::reset_search_state();
  Position root = search_test::prepared_root(BLACK);
  const Move move = listed("e8d7");
  // The age wraps from 255 to 1, so an entry of age 255 is two searches old.
  tt_age = 255;
  tt_new_search();
  ASSERT_EQ(tt_age, 1);
  plant(root, move, WHITE, TT_EXACT, 1234, 1, 255);
  EXPECT_NE(search_white(move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
  tt_age = 9;
  plant(root, move, WHITE, TT_EXACT, 1234, 1, 8);
  EXPECT_EQ(search_white(move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
  plant(root, move, WHITE, TT_EXACT, 1234, 1, 7);
  EXPECT_NE(search_white(move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
  // A move-only entry never ends the search, whatever its depth.
  plant(root, move, WHITE, TT_MOVE_ONLY, 1234, 1, tt_age);
  EXPECT_NE(search_white(move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
}

// What an abandoned search could have touched.
struct Snapshot {
  std::vector<TtEntry> table;
  std::array<std::array<uint32_t, KILLER_PLIES>, 2> killers;
  std::array<std::array<uint16_t, FROM_TO_ENTRIES>, 2> counters;
  std::array<std::array<uint32_t, FROM_TO_ENTRIES>, 2> history;
  std::array<uint32_t, 2> history_highest;
  PvLine stored;
  std::vector<Move> chain_moves;

  static Snapshot take() {
    Snapshot s;
    s.table.assign(tt_table, tt_table + tt_mask + 1);
    s.killers = killer_moves;
    s.counters = countermove_table;
    s.history = history_table;
    s.history_highest = history_max;
    {
      LockGuard guard(pv_lock);
      s.stored = stored_pv;
    }
    for (int32_t k = 1; k <= PV_MAX_PLY; ++k)
      for (const PvNode* n = pv_chain[k]; n != nullptr; n = n->next) s.chain_moves.push_back(n->move);
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return table.size() == o.table.size() &&
           std::memcmp(table.data(), o.table.data(), table.size() * sizeof(TtEntry)) == 0 && killers == o.killers &&
           counters == o.counters && history == o.history && history_highest == o.history_highest &&
           stored == o.stored && chain_moves == o.chain_moves;
  }
};

Snapshot at_abort;
void snapshot_at_abort() { at_abort = Snapshot::take(); }

TEST(Abort, AnAbandonedSearchStoresNothingMore) {
  // Aborts at several arbitrary nodes of a real middlegame search, deep in
  // the tree and in the pre-search: what the tables hold when the abort is
  // raised is exactly what they hold when the search has returned.
  for (const uint32_t at : {150u, 4321u, 20011u, 77777u}) {
    ASSERT_EQ(setup_from_fen(game, "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7"), 0);
    search_test::reset_search_state();
    node_limit = at;
    on_node_limit = snapshot_at_abort;
    const auto run = search_test::search_game_position(20);
    EXPECT_EQ(run.nodes, at);
    EXPECT_TRUE(Snapshot::take() == at_abort) << "abort at node " << at;
    node_limit = 0;
    on_node_limit = nullptr;
    search_abort.store(0);
  }
}

TEST(Tablebases, ExactMateDistancesAndDrawsThroughTheSearch) {
  ASSERT_GT(tb_init_paths("/usr/share/gaviotatb/gtb4"), 0);
  tb_init_cache(size_t{4} << 20);
  // KQK with White to move: mate in 8 moves, that is at ply 15.
  EXPECT_EQ(search_fen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 6).score, 32700 - 15);
  // KBK is a draw.
  EXPECT_EQ(search_fen("4k3/8/8/8/8/8/8/3BK3 w - - 0 1", 6).score, 0);
  // KRK: the search's mate distance is the table's (a mate in n moves from
  // the root is 32700 - (2n - 1)).
  ASSERT_EQ(setup_from_fen(game, "8/8/8/8/8/2k5/8/R3K3 w - - 0 1"), 0);
  for (int32_t& c : tb_counts) c = 0;
  for (auto& side : tb_squares)
    for (int32_t& s : side) s = -1;
  tb_counts[3] = 1;  // White's rook
  tb_squares[WHITE][0] = square_named("e1");
  tb_squares[WHITE][4] = square_named("a1");
  tb_squares[BLACK][0] = square_named("c3");
  const int32_t table_value = tb_probe(WHITE, -1);
  ASSERT_GT(table_value, 32640);
  const int32_t moves_to_mate = 32767 - table_value;
  EXPECT_EQ(search_fen("8/8/8/8/8/2k5/8/R3K3 w - - 0 1", 6).score, 32700 - (2 * moves_to_mate - 1));
  tb_release();
}

}  // namespace
