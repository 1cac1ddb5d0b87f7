// The time given to each search, from the clock settings: the budget's
// arithmetic stays within 32 bits whatever LEVEL accepted (the fuzzer found
// ten times a base time or an increment of 2^31 - 1 overflowing), and the
// engine started with such a level still answers GO with a move.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "board/fen_reader.h"
#include "board/game.h"
#include "driver/claims.h"
#include "driver/command_loop.h"
#include "driver/search_thread.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_helpers.h"

namespace {

struct BudgetCase {
  const char* name;
  ClockSettings clock;
  int32_t target, max;
};

TEST(TimeBudget, HugeBaseTimesAndIncrementsStayWithinThirtyTwoBits) {
  const BudgetCase cases[] = {
      // 40 moves in 2^31 - 1 seconds, 300 s on the clock: (3000 - 20) / 40
      // ticks; twice the average (about 10^9 ticks) does not bind.
      {"huge_base_with_moves", {40, INT32_MAX, 0, 3000, 0}, 74, 111},
      // The largest increment: its ten-fold saturates, and the budget is
      // then what the clock holds above the reserve.
      {"huge_increment", {0, 0, INT32_MAX, 3000, 0}, 2900, 2900},
      // Both at once, and the clock empty: one tick.
      {"huge_base_and_increment", {0, INT32_MAX, INT32_MAX, 0, 0}, 1, 1},
      // Ordinary settings keep their budgets: 40 moves in 5 minutes with
      // 3000 s left (twice the average binds), and 2 minutes + 12 s with
      // 120 s left.
      {"level_40_5_0", {40, 300, 0, 30000, 0}, 150, 225},
      {"level_0_2_12", {0, 120, 12, 1200, 0}, 147, 221},
  };
  for (const BudgetCase& c : cases) {
    start_new_game();
    time_budget(game, c.clock, false);
    EXPECT_EQ(game.target_time, c.target) << c.name;
    EXPECT_EQ(game.max_time, c.max) << c.name;
  }
  start_new_game();
}

// A move-count control shares the clock over the moves left in it, and a
// position set up with a move number has that many moves behind it: 40
// moves in 5 minutes, 2 minutes left, (1200 - 20) ticks over 40, 12 or 11
// moves.
TEST(TimeBudget, MovesDoneCountFromTheMoveNumberOfASetUp) {
  const struct {
    const char* fen;
    int32_t target;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 29},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 30", 98},
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 30", 107},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(setup_from_full_fen(game, c.fen, nullptr), 0) << c.fen;
    time_budget(game, ClockSettings{40, 300, 0, 1200, 0}, false);
    EXPECT_EQ(game.target_time, c.target) << c.fen;
  }
  start_new_game();
}

// The fuzzer's input, cut down: a level with a base time too large for 32
// bits (LEVEL holds it at 2^31 - 1 seconds), then GO. The sanitizer builds
// end the engine at the overflow; every build must play a move.
TEST(TimeBudget, EngineAnswersGoAfterAnOverlongLevel) {
  for (const std::string level : {"level 40 0:99999999999", "level 0 0 99999999999"}) {
    const ProcessResult result = run_engine("new\n" + level + "\ntime 100\ngo\n");
    EXPECT_EQ(result.status, 0) << level;
    bool moved = false;
    for (const std::string& line : split_lines(result.output)) moved = moved || line.rfind("move ", 0) == 0;
    EXPECT_TRUE(moved) << level << "\n" << result.output;
  }
}

// The resign counters after the engine's move: a book move leaves them
// alone, whatever its score; a searched move with the score 1 (an equal
// score lifted by one to rank a new best move above the old one) is a
// searched move like any other.
TEST(ResignRule, BookMovesAloneLeaveTheCountersAlone) {
  struct Case {
    const char* name;
    int32_t count, last, score;
    bool from_book;
    int32_t code, count_after, last_after;
  };
  const Case cases[] = {
      {"searched_score_1_resets", 2, -5000, 1, false, 0, 0, 1},
      {"book_move_keeps", 2, -5000, 1, true, 0, 2, -5000},
      {"book_move_with_other_score_keeps", 2, -5000, -4500, true, 0, 2, -5000},
      {"no_score_keeps", 2, -5000, 32761, false, 0, 2, -5000},
      {"third_hopeless_resigns", 2, -5000, -4500, false, RESIGN_CODE, 3, -4500},
      {"fifth_worse_mate_resigns", 4, -32690, -32692, false, RESIGN_CODE, 5, -32692},
      {"mate_not_worse_resets", 4, -32690, -32690, false, 0, 0, -32690},
  };
  for (const Case& c : cases) {
    game.resign_count = c.count;
    game.last_score = c.last;
    EXPECT_EQ(apply_resign_rule(game, c.score, c.from_book), c.code) << c.name;
    EXPECT_EQ(game.resign_count, c.count_after) << c.name;
    EXPECT_EQ(game.last_score, c.last_after) << c.name;
  }
  start_new_game();
}

}  // namespace
