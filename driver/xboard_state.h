// What the xboard front end keeps besides the Engine: force mode, the
// engine's colour, the clock settings, the engine's name, and the flags that
// the search thread reads too (analysis, pondering, thinking output).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "driver/thinking_output.h"
#include "driver/time_budget.h"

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
