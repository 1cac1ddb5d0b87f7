// The debug trace channel: one-line messages about impossible data, for the
// developer. It never writes to standard output or standard error, which
// belong to the chess interface. Lines go to the file named by the
// environment variable TREVASK_TRACE (appended), and nowhere when it is unset.
#pragma once

#include <string_view>

void write_debug_trace(std::string_view line);
