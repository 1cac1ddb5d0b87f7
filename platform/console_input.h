// Reading the console's standard input one line at a time.
#pragma once

#include <cstdio>
#include <string>

// Reads the next line from the stream, without its newline (and without a
// carriage return before it). A line longer than limit characters is read to
// its end in full, but only its first limit characters are kept and
// too_long is set. Returns false at the end of input when no character was
// read.
bool read_console_line(std::FILE* stream, std::string& line, size_t limit, bool& too_long);
