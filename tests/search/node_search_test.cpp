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
  search_test::set_draw_score(100);
  EXPECT_EQ(search_white(search_test::main_worker(), stalemating, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), -100);
  search_test::set_root_side(WHITE);
  search_test::tt().clear();
  EXPECT_EQ(search_white(search_test::main_worker(), stalemating, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 100);
  // One ply from the horizon the selective list holds no quiet moves, so
  // nothing is concluded: the node stands pat.
  search_test::tt().clear();
  const int32_t frontier = search_white(search_test::main_worker(), stalemating, CHECK_LEGAL, DEPTH_UNIT, -32767, 32767, root);
  EXPECT_NE(frontier, 100);
  EXPECT_LT(frontier, -2000);  // White's static score a queen down
  search_test::set_draw_score(0);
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
  search_test::set_draw_score(100);
  const Move back = listed("f6g8");
  Position root = search_test::prepared_root(BLACK);
  ASSERT_EQ(root.halfmove_clock, 7);
  // At White's node the start position is found once in the table: the
  // draw for White, seen from the root side Black, is -100, less 1.
  EXPECT_EQ(search_white(search_test::main_worker(), back, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), -100 - 1);
  search_test::set_root_side(WHITE);
  EXPECT_EQ(search_white(search_test::main_worker(), back, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 100 - 1);
  search_test::set_draw_score(0);
}

TEST(SearchRepetition, NotLookedForWithAShortFiftyMoveCount) {
  search_test::reset_search_state();
  knight_dance();
  search_test::set_draw_score(100);
  const Move back = listed("f6g8");
  Position root = search_test::prepared_root(BLACK);
  search_test::set_root_side(WHITE);
  root.halfmove_clock = 2;  // the move makes it 3
  const int32_t v = search_white(search_test::main_worker(), back, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root);
  EXPECT_NE(v, 99);
  EXPECT_NE(v, 100);
  search_test::set_draw_score(0);
}

TEST(SearchRepetition, TheFiftyMoveCountDrawsAtExactlyOneHundred) {
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"), 0);
  search_test::reset_search_state();
  search_test::set_draw_score(100);
  Position root = search_test::prepared_root(BLACK);
  search_test::set_root_side(WHITE);
  root.halfmove_clock = 99;
  EXPECT_EQ(search_white(search_test::main_worker(), listed("e8d7"), CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 100);
  search_test::set_draw_score(0);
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
  TranspositionTable& tt = search_test::tt();
  const uint32_t index = tt.index(child, side_after);
  tt.write(index, TtData{});
  tt.store(child, side_after, type, 20, score, 0);
  TtData e = tt.read(index);
  e.age = age;
  tt.write(index, e);
}

TEST(TranspositionProbe, ExactMateScoresMoveToThisPlyAndBoundsDoNot) {
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"), 0);
  search_test::reset_search_state();
  search_test::tt().new_search();
  Position root = search_test::prepared_root(BLACK);
  root.ply = 1;  // the node will sit at ply 2
  const Move move = listed("e8d7");
  plant(root, move, WHITE, TT_EXACT, 32690, 5, search_test::tt().age());
  EXPECT_EQ(search_white(search_test::main_worker(), move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 32690 + 3);
  plant(root, move, WHITE, TT_EXACT, -32690, 5, search_test::tt().age());
  EXPECT_EQ(search_white(search_test::main_worker(), move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), -32690 - 3);
  plant(root, move, WHITE, TT_LOWER, 32690, 5, search_test::tt().age());
  EXPECT_EQ(search_white(search_test::main_worker(), move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32000, root), 32690);
  plant(root, move, WHITE, TT_EXACT, 1234, 5, search_test::tt().age());
  EXPECT_EQ(search_white(search_test::main_worker(), move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
}

TEST(TranspositionProbe, EntriesOfTheLastSearchServeAndOlderOnesDoNot) {
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"), 0);
  search_test::reset_search_state();
  Position root = search_test::prepared_root(BLACK);
  const Move move = listed("e8d7");
  // The age wraps from 255 to 1, so an entry of age 255 is two searches old.
  search_test::tt().set_age(255);
  search_test::tt().new_search();
  ASSERT_EQ(search_test::tt().age(), 1);
  plant(root, move, WHITE, TT_EXACT, 1234, 1, 255);
  EXPECT_NE(search_white(search_test::main_worker(), move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
  search_test::tt().set_age(9);
  plant(root, move, WHITE, TT_EXACT, 1234, 1, 8);
  EXPECT_EQ(search_white(search_test::main_worker(), move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
  plant(root, move, WHITE, TT_EXACT, 1234, 1, 7);
  EXPECT_NE(search_white(search_test::main_worker(), move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
  // A move-only entry never ends the search, whatever its depth.
  plant(root, move, WHITE, TT_MOVE_ONLY, 1234, 1, search_test::tt().age());
  EXPECT_NE(search_white(search_test::main_worker(), move, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, root), 1234);
}

// What an abandoned search could have touched.
struct Snapshot {
  std::vector<TtData> table;
  std::array<std::array<uint32_t, KILLER_PLIES>, 2> killers;
  std::array<std::array<uint16_t, FROM_TO_ENTRIES>, 2> counters;
  std::array<std::array<uint32_t, FROM_TO_ENTRIES>, 2> history;
  std::array<uint32_t, 2> history_highest;
  PvLine stored;
  std::vector<Move> chain_moves;

  static Snapshot take() {
    Snapshot s;
    SearchWorker& w = search_test::main_worker();
    s.table = search_test::table_contents();
    s.killers = w.ordering.killer_moves;
    s.counters = w.ordering.countermove_table;
    s.history = w.ordering.history_table;
    s.history_highest = w.ordering.history_max;
    {
      LockGuard guard(w.pv_lock);
      s.stored = w.stored_pv;
    }
    for (int32_t k = 1; k <= PV_MAX_PLY; ++k)
      for (const PvNode* n = w.pv.chain(k); n != nullptr; n = n->next) s.chain_moves.push_back(n->move);
    return s;
  }
  bool operator==(const Snapshot& o) const {
    if (table.size() != o.table.size()) return false;
    for (size_t i = 0; i < table.size(); ++i)
      if (!search_test::same_entry(table[i], o.table[i])) return false;
    return killers == o.killers &&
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
  for (const uint64_t at : {150u, 4321u, 20011u, 77777u}) {
    ASSERT_EQ(setup_from_fen(game, "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7"), 0);
    search_test::reset_search_state();
    SearchWorker& w = search_test::main_worker();
    w.node_limit = at;
    w.on_node_limit = snapshot_at_abort;
    const auto run = search_test::search_game_position(20);
    EXPECT_EQ(run.nodes, at);
    EXPECT_TRUE(Snapshot::take() == at_abort) << "abort at node " << at;
    w.node_limit = 0;
    w.on_node_limit = nullptr;
    search_test::shared().search_abort.store(0);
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
  TablebaseInputs inputs;
  for (auto& side : inputs.squares)
    for (int32_t& s : side) s = -1;
  inputs.counts[3] = 1;  // White's rook
  inputs.squares[WHITE][0] = square_named("e1");
  inputs.squares[WHITE][4] = square_named("a1");
  inputs.squares[BLACK][0] = square_named("c3");
  const int32_t table_value = tb_probe(WHITE, -1, inputs);
  ASSERT_GT(table_value, 32640);
  const int32_t moves_to_mate = 32767 - table_value;
  EXPECT_EQ(search_fen("8/8/8/8/8/2k5/8/R3K3 w - - 0 1", 6).score, 32700 - (2 * moves_to_mate - 1));
  tb_release();
}

}  // namespace
