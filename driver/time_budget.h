// The time given to each search, from the clock settings of the protocol:
// moves per control, base time and increment, and the clocks; or a fixed
// time per move; and a depth limit.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "search/search_limits.h"

// The clock settings that xboard's LEVEL, TIME, OTIM, ST and SD set.
struct ClockSettings {
  int32_t level_moves = 0;      // moves per control; 0 or less: none
  int32_t level_base = 0;       // seconds
  int32_t level_increment = 0;  // seconds per move
  int32_t own_clock = 0;        // tenths of a second
  int32_t opponent_clock = 0;   // tenths of a second; stored, not used
  // ST: seconds for every move, in place of the level; 0: none.
  int32_t seconds_per_move = 0;
  // SD: the deepest iteration of a game search.
  int32_t depth_limit = NO_DEPTH_LIMIT;
};

// What a fixed time per move keeps back, in tenths of a second: the timer
// stops the search on its 100 ms ticks, and the move still has to reach the
// interface, which counts the time as its own clock shows it.
constexpr int32_t SECONDS_PER_MOVE_MARGIN = 2;

// The engine's clock as the budget reads it, whichever protocol told it.
struct ClockView {
  int32_t own_clock = 0;   // tenths of a second left
  // The moves to play before the clock is filled again (at least 1), or 0
  // when there is no move count (sudden death, perhaps with an increment).
  int32_t moves_left = 0;
  // With a move count, no search takes more than this (tenths); xboard's
  // twice the control's average time per move.
  int32_t per_move_cap = INT32_MAX;
  int32_t increment = 0;   // tenths of a second per move
  // Without a move count and without an increment: whether the game is one
  // of at most seven minutes (its base time), which budgets without the
  // ten-second reserve.
  bool short_game = false;
};

// The target and maximum time of a search, in tenths of a second.
struct TimeBudget {
  int32_t target_ticks = 0;
  int32_t max_ticks = 0;
};

// The budget of the next search from the clock: with a move count, what is
// left shared over the moves left; without, a fortieth of it, plus the
// increment.
TimeBudget clock_budget(const ClockView& clock);
// xboard's clock: the settings of LEVEL, TIME and OTIM, and the moves
// already played in the Game for a move-count control.
ClockView xboard_clock_view(const Game& game, const ClockSettings& clock);

// Sets the Game's depth limit, target time and maximum time for the next
// search from the clock settings (tenths of a second). With a time per move,
// target and maximum are that time less the margin (at least a tick), the
// level and the clocks aside. An analysis has no time limit and no depth
// limit.
void time_budget(Game& game, const ClockSettings& clock, bool analysing);
