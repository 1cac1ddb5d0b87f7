// The UCI front end: the session that begins when the first line the engine
// reads is "uci". It reads standard input one line at a time, finds the
// first UCI command word of each line (words before it are skipped, as the
// protocol asks), and answers in UCI's lines; the searches run on the
// Engine's search thread, so that isready, stop and ponderhit are answered
// while one runs. Every go ends in exactly one bestmove line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "driver/uci_options.h"

class Engine;

// Lines may be long (a game of thousands of moves in one position
// command); a longer one is refused as a whole with an info string.
constexpr size_t UCI_LINE_LIMIT = size_t{1} << 20;

// Runs the session on `input` until quit or the end of input, with the
// option values `settings` (their defaults), after handling first_line (the
// line that began the session; empty for none). Returns the exit status, 0.
int run_uci_loop(Engine& engine, const UciSettings& settings, std::FILE* input, std::string_view first_line);
