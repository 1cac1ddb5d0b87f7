// Reading the console's standard input one line at a time.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Reads the next line from the stream. The line end (a newline, and a
// carriage return before it) is taken off first; a line longer than limit
// characters after that is read to its end in full, but only its first limit
// characters are kept and too_long is set. A line ends at its first NUL
// byte, as a C string would: the rest of it is read and dropped. Returns
// false at the end of input when no character was read.
bool read_console_line(std::FILE* stream, std::string& line, size_t limit, bool& too_long);

// A line read ahead of the loop that handles it (the first line of a
// session, read to tell the protocol), as read_console_line left it.
struct ConsoleLine {
  std::string text;
  bool too_long = false;
};

// The text as it may be shown back to the interface: every control byte
// (other than a tab) is written as \xNN, so that nothing that is not a
// printable part of the line goes out raw.
std::string printable_echo(std::string_view text);
