// The command loop: reads standard input one line at a time, upper-cases the
// line and dispatches it to the protocol commands, in a fixed order.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "search/thinking_output.h"

// The clock settings that LEVEL, TIME and OTIM set.
struct ClockSettings {
  int32_t level_moves = 0;      // moves per control; 0 or less: none
  int32_t level_base = 0;       // seconds
  int32_t level_increment = 0;  // seconds per move
  int32_t own_clock = 0;        // tenths of a second
  int32_t opponent_clock = 0;   // tenths of a second; stored, not used
};

// Driver state owned by the command loop.
struct DriverState {
  int32_t force_mode = 0;   // 1: the engine plays neither side
  int32_t engine_side = 1;  // 0 White, 1 Black
  ClockSettings clock;
  std::string engine_name;  // the banner's first 12 characters
};
extern DriverState driver_state;

// Flags that the search thread reads too.
extern std::atomic<int32_t> analyze_mode;
extern std::atomic<int32_t> ponder_enabled;

// The line buffer of the protocol holds 151 characters. A longer line is
// refused as a whole with the unknown-command error; it is never cut into a
// second command.
constexpr size_t COMMAND_LINE_LIMIT = 151;

// Runs the loop on the given input until QUIT or the end of input; returns
// the program's exit status.
int run_command_loop(std::FILE* input);

// LEVEL's arguments (the text after the keyword). Returns false when they
// cannot be read; fields converted before the failure keep their values.
bool set_level(ClockSettings& clock, std::string_view arguments);
// TIME and OTIM: the number after the keyword, in centiseconds.
void set_clock(ClockSettings& clock, std::string_view line);
// RESULT: the learning code (2 win, 1 draw, 0 loss, from the engine's side)
// of the result text that follows the keyword and its blank.
int32_t result_code(std::string_view result, int32_t engine_side);
// NAME: returns true when the opponent's name calls for the higher draw
// score.
bool opponent_wants_draw_score(std::string_view name_upper);
