// The shared-table search with helper threads, in this process: searches of
// the bench positions to a small depth, every line shown legal although the
// helpers write the table it is read from, and stops that arrive while the
// helpers search. Under the thread sanitizer these show that the threads
// share nothing but the table and the flags, and that no stop is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "board/setup.h"
#include "driver/engine.h"
#include "platform/clock.h"
#include "search/search_reporter.h"
#include "tests/support/slowdown.h"

namespace {

constexpr int32_t HELPED_THREADS = 4;

const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/8/8/4k3/8/8/4KQ2/8 b - - 0 1",
};

bool is_legal_root_move(const Game& game, Move move) {
  for (int32_t i = 0; game.root_moves[i] != 0; ++i)
    if ((game.root_moves[i] & ILLEGAL) == 0 && (game.root_moves[i] & MOVE_MASK) == (move & MOVE_MASK)) return true;
  return false;
}

// Counts what the main worker reported, and keeps the variations shown (the
// search's line carried on from the table, which the helpers write while
// it is read); the helpers report nothing.
struct CountingReporter final : SearchReporter {
  void thinking(const ThinkingReport& report) override {
    ++lines;
    last_depth.store(report.depth);
    variations.push_back(report.pv);
  }
  void book_move(Move, uint32_t) override {}
  std::atomic<int32_t> lines{0};
  std::atomic<int32_t> last_depth{0};
  std::vector<PvLine> variations;
};

// Whether every move of pv is legal after the ones before it from fen.
bool legal_line(const char* fen, const PvLine& pv) {
  Game checker;
  create_game(checker);
  bool legal = setup_from_fen(checker, fen) == 0;
  for (size_t i = 0; legal && i < pv.size() && pv[i] != 0; ++i) legal = play_move(checker, pv[i]) >= 0;
  destroy_game(checker);
  return legal;
}

class ParallelSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(engine_.allocate_tables(19), 0);
    ASSERT_EQ(engine_.set_threads(HELPED_THREADS), HELPED_THREADS);
  }
  Engine engine_;
};

TEST_F(ParallelSearch, EveryPositionReachesItsDepthWithALegalMove) {
  uint64_t helper_nodes = 0;
  for (const char* fen : POSITIONS) {
    Game& game = engine_.game;
    ASSERT_EQ(setup_from_fen(game, fen), 0) << fen;
    load_search_position(game);
    engine_.shared.search_abort.store(0);
    SearchLimits limits;
    limits.depth_limit = 5;
    CountingReporter reporter;
    const SearchResult result = engine_.search(game.side_to_move, game.root_moves, limits, game.search_position,
                                               game.repetitions.data(), reporter);
    EXPECT_TRUE(is_legal_root_move(game, result.best)) << fen;
    EXPECT_EQ(result.depth, 5) << fen;
    EXPECT_GT(reporter.lines.load(), 0) << fen;
    for (const PvLine& pv : reporter.variations) EXPECT_TRUE(legal_line(fen, pv)) << fen;
    // The count covers every thread.
    EXPECT_GE(result.nodes, engine_.main_worker().node_count.load()) << fen;
    for (const SearchWorker* w : engine_.shared.workers)
      if (!w->is_main()) helper_nodes += w->node_count.load();
  }
  // The helpers searched too (in a small ending the main thread may be done
  // before they have started).
  EXPECT_GT(helper_nodes, 0u);
}

TEST_F(ParallelSearch, AStopWhileTheHelpersSearchIsNeverLost) {
  Game& game = engine_.game;
  ASSERT_EQ(setup_from_fen(game, POSITIONS[1]), 0);
  // Stops at several moments of a search without a time limit: each one
  // ends it, with every thread back and a legal move.
  for (const uint32_t after_ms : {0u, 1u, 5u, 20u, 60u}) {
    std::atomic<Move> best{0};
    std::atomic<bool> ended{false};
    engine_.shared.search_abort.store(0);
    ASSERT_TRUE(engine_.start([&] {
      load_search_position(game);
      SearchLimits limits;
      CountingReporter reporter;
      MoveList moves = game.root_moves;
      Position root = game.search_position;
      const SearchResult result =
          engine_.search(game.side_to_move, moves, limits, root, game.repetitions.data(), reporter);
      best.store(result.best);
      ended.store(true);
    }));
    sleep_ms(after_ms);
    const uint32_t asked = tick_ms();
    engine_.stop();
    EXPECT_LT(tick_ms() - asked, static_cast<uint32_t>(1000 * SLOWDOWN)) << after_ms;
    EXPECT_TRUE(ended.load()) << after_ms;
    EXPECT_FALSE(engine_.searching());
    // A stop before the first iteration ends leaves the first listed move.
    EXPECT_TRUE(is_legal_root_move(game, best.load())) << after_ms;
  }
}

TEST_F(ParallelSearch, FewerThreadsAgainLeaveOneSearchingAlone) {
  EXPECT_EQ(engine_.set_threads(1), 1);
  EXPECT_EQ(engine_.shared.workers.size(), 1u);
  EXPECT_EQ(engine_.set_threads(0), 1);   // held to its bounds
  EXPECT_EQ(engine_.set_threads(3), 3);
  EXPECT_EQ(engine_.shared.workers.size(), 3u);
  // Every worker has its pawn table sized from the transposition table.
  for (const SearchWorker* w : engine_.shared.workers) EXPECT_EQ(w->pawn_hash.mask(), (1u << 19) / 8 - 1);
}

}  // namespace
