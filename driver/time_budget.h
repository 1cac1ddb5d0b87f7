// The time given to each search, from the clock settings of the protocol:
// moves per control, base time and increment, and the clocks.
#pragma once

#include <cstdint>

#include "board/game.h"

// The clock settings that xboard's LEVEL, TIME and OTIM set.
struct ClockSettings {
  int32_t level_moves = 0;      // moves per control; 0 or less: none
  int32_t level_base = 0;       // seconds
  int32_t level_increment = 0;  // seconds per move
  int32_t own_clock = 0;        // tenths of a second
  int32_t opponent_clock = 0;   // tenths of a second; stored, not used
};

// Sets the Game's depth limit, target time and maximum time for the next
// search from the clock settings (tenths of a second); an analysis has no
// time limit.
void time_budget(Game& game, const ClockSettings& clock, bool analysing);
