#include "search/time_control.h"

#include "platform/periodic_timer.h"

namespace {
constexpr int32_t EASY_MOVE_MIN_DEPTH = 8;
constexpr int32_t MANY_CHANGES = 3;
}  // namespace

void timer_tick(uint32_t timer_id, void* context) {
  SearchShared& shared = *static_cast<SearchShared*>(context);
  if (timer_id != shared.timer_id.load()) return;
  // Each flag is raised when its countdown passes exactly 0, so a late or
  // repeated tick can never raise it twice.
  if (shared.soft_ticks.fetch_sub(1) - 1 == 0) shared.time_up.fetch_add(1);
  if (shared.hard_ticks.fetch_sub(1) - 1 == 0) shared.search_abort.fetch_add(1);
}

int32_t start_timer(SearchShared& shared, int32_t target_ticks, int32_t max_ticks) {
  shared.time_up.store(0);
  shared.soft_ticks.store(target_ticks);
  shared.hard_ticks.store(max_ticks);
  // The first tick comes a period after the timer starts, long after its
  // identifier is published below.
  const uint32_t id = create_periodic_timer(TIMER_PERIOD_MS, timer_tick, &shared);
  if (id == 0) return 1;
  shared.timer_id.store(id);
  return 0;
}

void stop_timer(SearchShared& shared) {
  const uint32_t id = shared.timer_id.exchange(0);
  if (id != 0) destroy_periodic_timer(id);
}

int32_t should_stop(const SearchShared& shared, int32_t change, int32_t depth, const SearchProgress& progress) {
  const bool dropped = change <= SCORE_DROP;
  const bool out_of_target = shared.time_up.load(std::memory_order_relaxed) != 0;
  if (shared.search_abort.load(std::memory_order_relaxed) != 0) return 1;
  if (out_of_target && !dropped && progress.changes < MANY_CHANGES) return 1;
  // An easy move: the pre-search found one move far ahead of the rest, and
  // deeper searches never changed it.
  if (progress.complete && progress.easy && progress.changes_total == 0 && depth >= EASY_MOVE_MIN_DEPTH) return 1;
  // Past the target with a dropping score or a restless best move: only
  // the maximum time ends the search now.
  if (out_of_target) return 0;
  if (!progress.complete) return 0;
  if (dropped) return 0;
  // Stop when what is left of the target would not cover another first
  // move: tenths of a second left against whole seconds taken, as counted.
  return shared.soft_ticks.load(std::memory_order_relaxed) < progress.first_move_seconds * 3 / 2 ? 1 : 0;
}
