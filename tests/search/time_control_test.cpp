// Time management: the stop decision's rules in their order, and the
// timer's countdowns.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "search/time_control.h"

namespace {

// The flags and countdowns under test.
SearchShared shared;

// The test stores abort, up and soft into shared before the call, while change, depth and progress
// go to should_stop as arguments.
struct StopCase {
  const char* what;
  int32_t abort, up, soft;
  int32_t change, depth;
  SearchProgress progress;
  int32_t expected;
};

TEST(ShouldStop, TheRulesInTheirOrder) {
  SearchProgress done;
  done.complete = 1;
  SearchProgress easy = done;
  easy.easy = 1;
  SearchProgress restless = done;
  restless.changes = 3;
  SearchProgress slow_first = done;
  slow_first.first_move_seconds = 4;  // 4 * 1.5 = 6 tenths
  SearchProgress half = slow_first;
  half.complete = 0;
  // Pairs of cases fix a limit from both sides: a score change of -133 goes on and -132 stops,
  // depth 8 ends an easy move and depth 7 does not, and 5 ticks left are too few for slow_first
  // while 6 are enough.
  const StopCase cases[] = {
      {"an abort stops", 1, 0, 50, 0, 3, SearchProgress{}, 1},
      {"target reached, score steady", 0, 1, 0, 0, 3, SearchProgress{}, 1},
      {"target reached, score dropped by 133", 0, 1, 0, -133, 3, done, 0},
      {"target reached, dropped by only 132", 0, 1, 0, -132, 3, done, 1},
      {"target reached, three new best moves", 0, 1, 0, 0, 3, restless, 0},
      {"easy move at depth 8", 0, 0, 500, 0, 8, easy, 1},
      {"easy move at depth 7 goes on", 0, 0, 500, 0, 7, easy, 0},
      {"easy move that changed goes on", 0, 0, 500, 0, 9,
       SearchProgress{0, 1, 1, 0, 1}, 0},
      {"iteration not complete goes on", 0, 0, 5, 0, 3, half, 0},
      {"score dropped goes on", 0, 0, 5, -200, 3, slow_first, 0},
      {"not enough left for a first move", 0, 0, 5, 0, 3, slow_first, 1},
      {"enough left", 0, 0, 6, 0, 3, slow_first, 0},
      // A first move under a second stops only once the countdown is below
      // 0, which a budget of 0 reaches without raising shared.time_up.
      {"fast first move, countdown at 0", 0, 0, 0, 0, 3, done, 0},
      {"fast first move, countdown below 0", 0, 0, -1, 0, 3, done, 1},
  };
  for (const StopCase& c : cases) {
    shared.search_abort.store(c.abort);
    shared.time_up.store(c.up);
    shared.soft_ticks.store(c.soft);
    EXPECT_EQ(should_stop(shared, c.change, c.depth, c.progress), c.expected) << c.what;
  }
  shared.search_abort.store(0);
  shared.time_up.store(0);
}

// With budgets of 2 and 3 ticks the soft countdown reaches 0 first, so waiting for search_abort is
// enough before checking both flags. The loop gives up after 300 sleeps of 10 ms, about 3 seconds,
// so a dead timer fails the test instead of hanging it.
TEST(Timer, CountsDownAndRaisesEachFlagOnceAtZero) {
  shared.search_abort.store(0);
  ASSERT_EQ(start_timer(shared, 2, 3), 0);
  for (int i = 0; i < 300 && shared.search_abort.load() == 0; ++i) sleep_ms(10);
  EXPECT_EQ(shared.time_up.load(), 1);
  EXPECT_EQ(shared.search_abort.load(), 1);
  sleep_ms(250);  // later ticks run the countdowns below 0, the flags stay
  stop_timer(shared);
  EXPECT_EQ(shared.time_up.load(), 1);
  EXPECT_EQ(shared.search_abort.load(), 1);
  // Read after stop_timer, so that a last tick before the stop is not taken for one after it.
  const int32_t after = shared.hard_ticks.load();
  EXPECT_LT(after, 0);
  sleep_ms(250);
  EXPECT_EQ(shared.hard_ticks.load(), after);  // nothing ticks after the stop
  shared.search_abort.store(0);
}

// A countdown that starts at 0 stands at -1 after its first tick, so it never arrives at 0 and
// raises no flag. Waiting for -2 makes sure that ticks really ran.
TEST(Timer, ABudgetOfZeroNeverFires) {
  shared.search_abort.store(0);
  ASSERT_EQ(start_timer(shared, 0, 0), 0);
  for (int i = 0; i < 300 && shared.soft_ticks.load() > -2; ++i) sleep_ms(10);
  stop_timer(shared);
  EXPECT_LE(shared.soft_ticks.load(), -2);
  EXPECT_EQ(shared.time_up.load(), 0);
  EXPECT_EQ(shared.search_abort.load(), 0);
}

TEST(Timer, TicksOfAnotherTimerAreIgnored) {
  ASSERT_EQ(start_timer(shared, 50, 50), 0);
  stop_timer(shared);
  const int32_t before = shared.soft_ticks.load();
  // This tick is delivered by hand under a foreign id, so the countdown must keep the value read
  // before it.
  timer_tick(987654, &shared);
  EXPECT_EQ(shared.soft_ticks.load(), before);
}

}  // namespace
