// The one place that writes to standard output. The command loop and the
// search thread both write here; every call writes its text as one unit under
// the stream's own lock, so lines from the two threads never interleave.
#pragma once

#include <string_view>

// Writes the text (whole lines) and flushes standard output.
void output_text(std::string_view text);
// printf-style formatting, then as output_text.
void output_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text without flushing: it reaches the interface together with
// the next flushed output (or at exit).
void output_text_unflushed(std::string_view text);
