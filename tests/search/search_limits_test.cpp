// The limits a protocol may add to a search: the nodes of all threads, a
// mate in so many moves, the root moves to choose from, several ranked
// principal variations, and the millisecond clock's deadlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/notation.h"
#include "platform/clock.h"
#include "tests/support/game_helpers.h"
#include "tests/support/search_helpers.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Rd8 mates; the rook's move stands late in the list of White's moves.
constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";

struct RecordingReporter final : SearchReporter {
  void thinking(const ThinkingReport& report) override { lines.push_back(report); }
  void book_move(Move, uint32_t) override {}
  std::vector<ThinkingReport> lines;
};

SearchResult search_with(const char* fen, const SearchLimits& limits, SearchReporter& reporter,
                         int32_t threads = 1) {
  search_test::reset_search_state();
  test_engine().set_threads(threads);
  EXPECT_EQ(setup_from_fen(game, fen), 0) << fen;
  load_search_position(game);
  return test_engine().search(game.side_to_move, game.root_moves, limits, game.search_position,
                              game.repetitions.data(), reporter);
}

Move named(const char* text) { return parse_uci_move(text); }

TEST(NodeLimit, OneThreadStopsOnTheLimitExactly) {
  for (const uint64_t limit : {1u, 700u, 5000u, 40000u}) {
    SearchLimits limits;
    limits.max_nodes = limit;
    SilentReporter silent;
    const SearchResult result = search_with(START, limits, silent);
    EXPECT_EQ(result.nodes, limit);
    EXPECT_TRUE(root_moves_hold(result.best)) << limit;
  }
}

TEST(NodeLimit, SeveralThreadsCountTogether) {
  constexpr uint64_t LIMIT = 60000;
  constexpr int32_t THREADS = 3;
  SearchLimits limits;
  limits.max_nodes = LIMIT;
  SilentReporter silent;
  const SearchResult result = search_with(START, limits, silent, THREADS);
  // Each thread looks at the total every 1024 of its nodes at most, so the
  // others may have gone on a little further.
  EXPECT_GE(result.nodes, LIMIT);
  EXPECT_LE(result.nodes, LIMIT + THREADS * 1024);
  EXPECT_TRUE(root_moves_hold(result.best));
  test_engine().set_threads(1);
}

TEST(MateLimit, TheSearchEndsOnTheMateWithoutFinishingTheIteration) {
  SilentReporter silent;
  SearchLimits plain;
  const SearchResult whole = search_with(MATE_IN_ONE, plain, silent);
  SearchLimits limits;
  limits.mate_moves = 1;
  const SearchResult cut = search_with(MATE_IN_ONE, limits, silent);
  EXPECT_EQ(format_move(cut.best), "d1d8");
  EXPECT_EQ(cut.score, 32699);
  EXPECT_EQ(whole.score, 32699);
  EXPECT_LT(cut.nodes, whole.nodes);
}

TEST(SearchMoves, TheBestMoveIsAChosenOneAndTheListIsGivenBack) {
  SearchLimits limits;
  limits.depth_limit = 5;
  limits.search_moves = {named("a2a3"), named("h2h4")};
  RecordingReporter reporter;
  const SearchResult result = search_with(START, limits, reporter);
  EXPECT_TRUE(result.best == named("a2a3") || result.best == named("h2h4")) << format_move(result.best);
  for (const ThinkingReport& r : reporter.lines) {
    const Move first = r.pv[0] & MOVE_MASK;
    EXPECT_TRUE(first == named("a2a3") || first == named("h2h4")) << format_move(first);
  }
  // The moves left out are flagged for this search only.
  int32_t flagged = 0;
  for (int32_t i = 0; game.root_moves[i] != 0; ++i) flagged += (game.root_moves[i] & ILLEGAL) != 0;
  EXPECT_EQ(flagged, 0);
  EXPECT_EQ(legal_root_moves().size(), 20u);
}

TEST(SearchMoves, AListWithoutALegalMoveRestrictsNothing) {
  SearchLimits limits;
  limits.depth_limit = 4;
  limits.search_moves = {named("e2e5"), named("a7a6")};
  SilentReporter silent;
  const SearchResult restricted = search_with(START, limits, silent);
  SearchLimits plain;
  plain.depth_limit = 4;
  const SearchResult whole = search_with(START, plain, silent);
  EXPECT_EQ(restricted.best, whole.best);
  EXPECT_EQ(restricted.nodes, whole.nodes);
}

TEST(SeveralLines, EachIterationReportsItsBestMovesRanked) {
  SearchLimits limits;
  limits.depth_limit = 5;
  limits.pv_lines = 3;
  RecordingReporter reporter;
  const SearchResult result = search_with(START, limits, reporter);
  ASSERT_EQ(reporter.lines.size(), 15u);  // three a depth
  for (int32_t depth = 1; depth <= 5; ++depth) {
    const ThinkingReport* line = &reporter.lines[static_cast<size_t>(3 * (depth - 1))];
    std::set<Move> moves;
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(line[k].depth, depth);
      EXPECT_EQ(line[k].line, k + 1);
      EXPECT_NE(line[k].pv[0], 0u);
      moves.insert(line[k].pv[0] & MOVE_MASK);
      if (k > 0) {
        EXPECT_LE(line[k].score, line[k - 1].score) << "depth " << depth;
      }
    }
    EXPECT_EQ(moves.size(), 3u) << "depth " << depth;
  }
  // The search plays the first line, and the root list begins with the
  // three lines in their rank.
  const ThinkingReport* last = &reporter.lines[12];
  EXPECT_EQ(result.best, last[0].pv[0] & MOVE_MASK);
  EXPECT_EQ(result.score, last[0].score);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(game.root_moves[k] & MOVE_MASK, last[k].pv[0] & MOVE_MASK);
}

TEST(SeveralLines, NoMoreLinesThanLegalMoves) {
  // The king on h1, in check from the rook on a1, has h2 only.
  SearchLimits limits;
  limits.depth_limit = 4;
  limits.pv_lines = 5;
  RecordingReporter reporter;
  const SearchResult result = search_with("6k1/8/8/8/8/8/6P1/r6K w - - 0 1", limits, reporter);
  EXPECT_EQ(format_move(result.best), "h1h2");
  ASSERT_FALSE(reporter.lines.empty());
  for (const ThinkingReport& r : reporter.lines) EXPECT_EQ(r.line, 1);
}

TEST(SeveralLines, NoOtherMoveIsBetterThanTheWorstLine) {
  // After a completed iteration every move that is not a line holds a score
  // (a bound from its null-window search) no better than the worst line's.
  SearchLimits limits;
  limits.depth_limit = 4;
  limits.pv_lines = 4;
  RecordingReporter reporter;
  search_with("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", limits, reporter);
  ASSERT_EQ(reporter.lines.size(), 16u);
  const ThinkingReport& worst = reporter.lines.back();
  EXPECT_EQ(worst.line, 4);
  int32_t others = 0;
  for (int32_t i = 4; game.root_moves[i] != 0; ++i) {
    if (game.root_moves[i] & ILLEGAL) continue;
    ++others;
    EXPECT_LE(move_score(game.root_moves[i]), worst.score) << format_move(game.root_moves[i] & MOVE_MASK);
  }
  EXPECT_GT(others, 10);
}

TEST(DeadlineClock, CountdownsAndFlagsFollowTheDeadlines) {
  SearchShared s;
  s.deadline_origin.store(0xFFFFFF00u);  // the tick count wraps during the search
  s.deadline_target_ms.store(250);
  s.deadline_max_ms.store(400);
  const struct {
    uint32_t elapsed;
    int32_t soft, hard, up, abort;
  } steps[] = {
      {0, 3, 4, 0, 0},     {1, 3, 4, 0, 0},     {150, 1, 3, 0, 0},   {249, 1, 2, 0, 0},
      {250, 0, 2, 1, 0},   {349, 0, 1, 1, 0},   {350, -1, 1, 1, 0},  {400, -1, 0, 1, 1},
  };
  for (const auto& step : steps) {
    s.time_up.store(0);
    s.search_abort.store(0);
    follow_deadlines(s, 0xFFFFFF00u + step.elapsed);
    EXPECT_EQ(s.soft_ticks.load(), step.soft) << step.elapsed;
    EXPECT_EQ(s.hard_ticks.load(), step.hard) << step.elapsed;
    EXPECT_EQ(s.time_up.load(), step.up) << step.elapsed;
    EXPECT_EQ(s.search_abort.load(), step.abort) << step.elapsed;
  }
  s.deadline_target_ms.store(NO_DEADLINE);
  s.deadline_max_ms.store(NO_DEADLINE);
  s.time_up.store(0);
  s.search_abort.store(0);
  follow_deadlines(s, 0xFFFFFF00u + 100000u);
  EXPECT_EQ(s.soft_ticks.load(), UNLIMITED_TICKS);
  EXPECT_EQ(s.hard_ticks.load(), UNLIMITED_TICKS);
  EXPECT_EQ(s.time_up.load(), 0);
  EXPECT_EQ(s.search_abort.load(), 0);
}

TEST(DeadlineClock, ASearchEndsAtItsMaximumTime) {
  // No depth limit and a maximum far below the 100 ms timer's first tick:
  // only the millisecond clock can end this search.
  search_test::reset_search_state();
  ASSERT_EQ(setup_from_fen(game, START), 0);
  test_engine().set_deadlines(tick_ms(), 20, 30);
  SearchLimits limits;
  limits.deadline_clock = true;
  limits.target_ticks = limits.max_ticks = UNLIMITED_TICKS;
  SilentReporter silent;
  load_search_position(game);
  const SearchResult result = test_engine().search(game.side_to_move, game.root_moves, limits, game.search_position,
                                                   game.repetitions.data(), silent);
  EXPECT_TRUE(root_moves_hold(result.best));
  EXPECT_EQ(search_test::shared().search_abort.load(), 1);
  EXPECT_EQ(search_test::shared().timer_id.load(), 0u);
  test_engine().set_deadlines(0, NO_DEADLINE, NO_DEADLINE);
}

}  // namespace
