/*
 * Checks thread start, the periodic timer, the millisecond clock and the lengths of the PV chains.
 * The thread and timer callbacks report through atomics that the tests poll for a bounded time, so
 * a callback that never comes fails a test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/periodic_timer.h"
#include "platform/thread.h"
#include "search/pv_lists.h"

namespace {

std::atomic<int32_t> thread_ran{0};
void mark_ran(void* argument) { thread_ran.store(*static_cast<int32_t*>(argument)); }

TEST(Thread, RunsWithTheRequestedStack) {
  // Static, so the pointer stays valid even if the thread runs after the test has returned.
  static int32_t argument = 42;
  ASSERT_TRUE(start_thread(mark_ran, &argument, 131072));
  for (int i = 0; i < 500 && thread_ran.load() == 0; ++i) sleep_ms(2);
  EXPECT_EQ(thread_ran.load(), 42);
}

std::atomic<int32_t> ticks{0};
std::atomic<uint32_t> seen_id{0};
// The context the routine is given counts its calls.
void count_tick(uint32_t id, void* context) {
  seen_id.store(id);
  static_cast<std::atomic<int32_t>*>(context)->fetch_add(1);
}

TEST(PeriodicTimer, CallsItsRoutineWithItsIdUntilDestroyed) {
  const uint32_t id = create_periodic_timer(5, count_tick, &ticks);
  ASSERT_NE(id, 0u);
  for (int i = 0; i < 1000 && ticks.load() < 3; ++i) sleep_ms(2);
  destroy_periodic_timer(id);
  EXPECT_GE(ticks.load(), 3);
  EXPECT_EQ(seen_id.load(), id);
  const int32_t after = ticks.load();
  // Six periods of 5 ms, time enough for a live timer to show itself.
  sleep_ms(30);
  EXPECT_EQ(ticks.load(), after);  // nothing runs after destruction
  destroy_periodic_timer(id);      // a second destroy is harmless
}

TEST(Clock, TickAdvances) {
  const uint32_t start = tick_ms();
  sleep_ms(20);
  // Unsigned subtraction stays right when the counter wraps, and 15 leaves room for a coarse tick.
  EXPECT_GE(tick_ms() - start, 15u);
}

TEST(PvLists, FortyChainsShrinkingByOne) {
  PvChains chains;
  for (int32_t k = 1; k <= PV_MAX_PLY; ++k) {
    int32_t length = 0;
    for (PvNode* n = chains.chain(k); n != nullptr; n = n->next) {
      EXPECT_EQ(n->move, 0u);
      ++length;
    }
    // Chain 1 has 40 nodes, chain 2 has 39.
    EXPECT_EQ(length, 41 - k) << k;
  }
}

}  // namespace
