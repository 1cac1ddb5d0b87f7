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

// Sets the Game's depth limit, target time and maximum time for the next
// search from the clock settings (tenths of a second). With a time per move,
// target and maximum are that time less the margin (at least a tick), the
// level and the clocks aside. An analysis has no time limit and no depth
// limit.
void time_budget(Game& game, const ClockSettings& clock, bool analysing);
