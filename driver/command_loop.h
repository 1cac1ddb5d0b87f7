// The command loop: reads standard input one line at a time, upper-cases the
// line and dispatches it to the protocol commands, in a fixed order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/xboard_state.h"
#include "platform/console_input.h"

class Engine;

// The line buffer of the protocol holds 151 characters. A longer line is
// refused as a whole with the unknown-command error; it is never cut into a
// second command.
constexpr size_t COMMAND_LINE_LIMIT = 151;

// Runs the loop on the given input until QUIT or the end of input, on the
// engine and the front end's state; returns the program's exit status. A
// first line read already (to tell the protocol) is handled before the
// input is read.
int run_command_loop(Engine& engine, XboardState& state, std::FILE* input, const ConsoleLine* first_line = nullptr);

// LEVEL's arguments (the text after the keyword). Returns false when they
// cannot be read; fields converted before the failure keep their values.
// A level read ends a time per move (ST).
bool set_level(ClockSettings& clock, std::string_view arguments);
// ST's argument: seconds per move from now until LEVEL or NEW. SD's: the
// deepest iteration of a game search until NEW. False, with nothing
// changed, when the argument is no number of at least 1.
bool set_seconds_per_move(ClockSettings& clock, std::string_view arguments);
bool set_depth_limit(ClockSettings& clock, std::string_view arguments);
// TIME and OTIM: the number after the keyword, in centiseconds.
void set_clock(ClockSettings& clock, std::string_view line);
// RESULT: the learning code (2 win, 1 draw, 0 loss, from the engine's side)
// of the result text that follows the keyword and its blank.
int32_t result_code(std::string_view result, int32_t engine_side);
// NAME: returns true when the opponent's name calls for the higher draw
// score.
bool opponent_wants_draw_score(std::string_view name_upper);
