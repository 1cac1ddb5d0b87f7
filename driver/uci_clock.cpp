#include "driver/uci_clock.h"

#include <algorithm>

#include "driver/time_budget.h"
#include "driver/uci_go.h"

namespace {

constexpr int64_t MS_PER_TICK = 100;

int32_t as_deadline(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, 1, LONGEST_DEADLINE_MS)); }

}  // namespace

UciBudget uci_clock_budget(const UciClock& clock) {
  // Held within a deadline's range first, so that no sum below overflows.
  const int64_t time = std::clamp<int64_t>(clock.time_ms, -LONGEST_DEADLINE_MS, LONGEST_DEADLINE_MS);
  const int64_t increment = std::clamp<int64_t>(clock.increment_ms, 0, LONGEST_DEADLINE_MS);
  const int64_t overhead = std::max<int64_t>(clock.overhead_ms, 0);
  // The most a search may spend: the clock less what it must keep.
  const int64_t spendable = time - overhead - UCI_CLOCK_SAFETY_MS;
  int64_t target = 0;
  int64_t max = 0;
  if (clock.moves_to_go > 0) {
    ClockView view;
    view.own_clock = static_cast<int32_t>(std::clamp<int64_t>(time - overhead, 1, LONGEST_DEADLINE_MS) / MS_PER_TICK);
    view.moves_left = static_cast<int32_t>(std::min<int64_t>(clock.moves_to_go, INT32_MAX));
    const TimeBudget ticks = clock_budget(view);
    target = int64_t{ticks.target_ticks} * MS_PER_TICK;
    max = int64_t{ticks.max_ticks} * MS_PER_TICK;
    // The rule gives every move at least a tick, however little is left:
    // below a tick a move, what is left is shared out evenly instead, so that
    // the moves to go never spend more than the clock has.
    const int64_t even = spendable / view.moves_left;
    if (ticks.target_ticks == 1 && even < MS_PER_TICK) {
      target = even;
      max = view.moves_left > 1 ? even + even / 2 : even;
    }
  } else {
    target = spendable / SUDDEN_DEATH_SHARE + increment * INCREMENT_SHARE_PERCENT / 100;
    // A clock of a few increments is not staked on one move: a search may
    // then take half of what the clock can give at most.
    max = std::min(target * MAX_TARGET_MULTIPLE, spendable / 2);
  }
  max = std::min(max, spendable);
  target = std::min(target, max);
  return UciBudget{as_deadline(target), as_deadline(max)};
}
