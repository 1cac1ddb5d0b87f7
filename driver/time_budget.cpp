#include "driver/time_budget.h"

#include <climits>

#include "search/search_limits.h"

namespace {

// The clock keeps a safety margin of two seconds per control, and with an
// increment a ten-second reserve.
constexpr int32_t CLOCK_MARGIN = 20;
constexpr int32_t MOVES_PER_CONTROL_ESTIMATE = 40;
constexpr int32_t SHORT_GAME_SECONDS = 420;
constexpr int32_t INCREMENT_RESERVE = 100;

// The budget's sums and products are taken in 64 bits and held at the ends
// of the 32-bit range: LEVEL accepts any 32-bit base time and increment
// (a number too large is read as the largest), and ten times that must not
// overflow.
int32_t saturate(int64_t v) {
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

}  // namespace

TimeBudget clock_budget(const ClockView& clock) {
  TimeBudget budget;
  if (clock.moves_left > 0) {
    // A move count: share what is left over the moves left in the control,
    // but never more than the cap.
    int32_t t = (clock.own_clock - CLOCK_MARGIN) / clock.moves_left;
    if (t < 1) t = 1;
    if (clock.per_move_cap < t) t = clock.per_move_cap;
    if (t < 1) t = 1;
    budget.target_ticks = budget.max_ticks = t;
    if (clock.moves_left > 1) budget.max_ticks = saturate(int64_t{t} + t / 2);
    return budget;
  }
  if (clock.increment == 0 && clock.short_game) {
    int32_t t = clock.own_clock / MOVES_PER_CONTROL_ESTIMATE;
    if (t < 1) t = 1;
    budget.target_ticks = budget.max_ticks = t;
    if (t > 1) budget.max_ticks = t + t / 2 + 1;
    return budget;
  }
  const int32_t increment = clock.increment;
  const int32_t reserve = increment > 0 ? INCREMENT_RESERVE : 0;
  const int32_t available = clock.own_clock - reserve;
  int32_t share = available / MOVES_PER_CONTROL_ESTIMATE;
  if (share < 1) share = 1;
  const int32_t t = saturate(int64_t{increment} + share);
  budget.target_ticks = t;
  budget.max_ticks = saturate(int64_t{t} + t / 2 + 1);
  if (budget.max_ticks >= available) {
    budget.target_ticks = budget.max_ticks = available < 1 ? 1 : available;
  }
  if (clock.own_clock <= reserve && increment < clock.own_clock) {
    budget.target_ticks = budget.max_ticks = increment < 1 ? 1 : increment;
  }
  return budget;
}

ClockView xboard_clock_view(const Game& game, const ClockSettings& clock) {
  ClockView view;
  view.own_clock = clock.own_clock;
  if (clock.level_moves > 0) {
    const int32_t moves_done = game_last_ply(game) / 2;
    view.moves_left = clock.level_moves - moves_done % clock.level_moves;
    view.per_move_cap = saturate(int64_t{clock.level_base} * 10 / clock.level_moves * 2);
  }
  view.increment = saturate(int64_t{clock.level_increment} * 10);
  view.short_game = clock.level_increment == 0 && clock.level_base <= SHORT_GAME_SECONDS;
  return view;
}

void time_budget(Game& game, const ClockSettings& clock, bool analysing) {
  game.depth_limit = NO_DEPTH_LIMIT;
  if (analysing) {
    game.target_time = game.max_time = UNLIMITED_TICKS;
    return;
  }
  game.depth_limit = clock.depth_limit;
  if (clock.seconds_per_move > 0) {
    // Time not used on one move is not carried over to the next.
    const int32_t t = saturate(int64_t{clock.seconds_per_move} * 10 - SECONDS_PER_MOVE_MARGIN);
    game.target_time = game.max_time = t < 1 ? 1 : t;
    return;
  }
  const TimeBudget budget = clock_budget(xboard_clock_view(game, clock));
  game.target_time = budget.target_ticks;
  game.max_time = budget.max_ticks;
}
