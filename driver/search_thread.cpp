#include "driver/search_thread.h"

#include "platform/clock.h"
#include "search/time_control.h"

std::atomic<int32_t> search_running{0};
std::atomic<int32_t> stop_requested{0};

namespace {
constexpr uint32_t STOP_POLL_MS = 10;
}

void stop_search() {
  if (search_running.load(std::memory_order_relaxed) == 0) return;
  stop_requested.exchange(1);
  search_abort.exchange(1);
  while (search_running.load() != 0) sleep_ms(STOP_POLL_MS);
  stop_requested.store(0);
}

// The search itself arrives with the root search; until then there is no
// move to give.
uint32_t think() { return 0xFFFFFFFFu; }
