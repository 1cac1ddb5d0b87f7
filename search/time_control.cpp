#include "search/time_control.h"

#include "platform/clock.h"
#include "platform/periodic_timer.h"
#include "search/search_limits.h"

namespace {
constexpr int32_t EASY_MOVE_MIN_DEPTH = 8;
constexpr int32_t MANY_CHANGES = 3;
constexpr int32_t MS_PER_TICK = 100;

// What the 100 ms timer's countdown would read with `left` milliseconds to
// its deadline: the ticks still to come (a part of one counts whole), and
// below 0 the ticks since the deadline passed.
int32_t ticks_left(int64_t left) {
  return static_cast<int32_t>(left >= 0 ? (left + MS_PER_TICK - 1) / MS_PER_TICK : -(-left / MS_PER_TICK));
}

void deadline_tick(uint32_t timer_id, void* context) {
  SearchShared& shared = *static_cast<SearchShared*>(context);
  if (timer_id != shared.timer_id.load()) return;
  follow_deadlines(shared, tick_ms());
}

}  // namespace

void follow_deadlines(SearchShared& shared, uint32_t now) {
  // The tick count wraps: the time since the origin is an unsigned
  // difference, and searches are far shorter than the 24 days that fit.
  const int32_t elapsed = static_cast<int32_t>(now - shared.deadline_origin.load());
  const int32_t target = shared.deadline_target_ms.load();
  const int32_t max = shared.deadline_max_ms.load();
  shared.soft_ticks.store(target == NO_DEADLINE ? UNLIMITED_TICKS : ticks_left(int64_t{target} - elapsed));
  shared.hard_ticks.store(max == NO_DEADLINE ? UNLIMITED_TICKS : ticks_left(int64_t{max} - elapsed));
  if (target != NO_DEADLINE && elapsed >= target) shared.time_up.store(1);
  if (max != NO_DEADLINE && elapsed >= max) shared.search_abort.store(1);
}

int32_t start_deadline_timer(SearchShared& shared) {
  shared.time_up.store(0);
  follow_deadlines(shared, tick_ms());
  // A tick that runs before the identifier is published is ignored; the
  // next one comes a millisecond later.
  const uint32_t id = create_periodic_timer(DEADLINE_PERIOD_MS, deadline_tick, &shared);
  if (id == 0) return 1;
  shared.timer_id.store(id);
  return 0;
}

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
