// What the xboard front end keeps besides the Engine: force mode, the
// engine's colour, the clock settings, the engine's name, and the flags that
// the search thread reads too (analysis, pondering, thinking output).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "driver/thinking_output.h"

// The clock settings that LEVEL, TIME and OTIM set.
struct ClockSettings {
  int32_t level_moves = 0;      // moves per control; 0 or less: none
  int32_t level_base = 0;       // seconds
  int32_t level_increment = 0;  // seconds per move
  int32_t own_clock = 0;        // tenths of a second
  int32_t opponent_clock = 0;   // tenths of a second; stored, not used
};

struct XboardState {
  int32_t force_mode = 0;   // 1: the engine plays neither side
  int32_t engine_side = 1;  // 0 White, 1 Black
  ClockSettings clock;
  std::string engine_name;  // the banner's first 12 characters
  // 1: searches analyse and never play a move.
  std::atomic<int32_t> analyze_mode{0};
  // 1: the engine thinks on the opponent's time.
  std::atomic<int32_t> ponder_enabled{0};
  // The thinking lines, with the POST flag.
  XboardReporter reporter;
};
