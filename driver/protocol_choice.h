// Which protocol a session speaks: UCI when the first line the engine reads
// is "uci" (an xboard interface never sends it), xboard for any other first
// line, which the xboard command loop then handles as it handles every line.
#pragma once

#include <cstdio>
#include <string_view>

#include "driver/configuration.h"
#include "driver/xboard_state.h"

class Engine;

// The line that opens a UCI session: the word uci alone (blanks around it
// allowed).
bool opens_uci_session(std::string_view line);

// Reads the first line of `input` and runs the session it opens on the
// engine: the UCI loop with the options' defaults from `settings`, or the
// xboard command loop with `state`, which alone keeps a game log (opened
// here, before the first line is handled). Returns the exit status.
int run_session(Engine& engine, XboardState& state, const StartupSettings& settings, std::FILE* input);
