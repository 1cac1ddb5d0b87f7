/*
 * Sends text to the stream through one helper that holds the stream's lock across both the write
 * and the optional flush. Formatted text is completed in memory first.
 */
#include "platform/output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

void write_locked(std::string_view text, bool flush) {
  flockfile(stdout);
  // The unlocked variants are valid here because flockfile already holds the lock.
  fwrite_unlocked(text.data(), 1, text.size(), stdout);
  if (flush) fflush_unlocked(stdout);
  funlockfile(stdout);
}

}  // namespace

void output_text(std::string_view text) { write_locked(text, true); }

void output_text_unflushed(std::string_view text) { write_locked(text, false); }

void output_format(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  // length excludes the terminator: 255 characters fit, 256 need the string.
  if (static_cast<size_t>(length) < sizeof small) {
    va_end(again);
    output_text(std::string_view(small, static_cast<size_t>(length)));
    return;
  }
  std::string large(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  large.resize(static_cast<size_t>(length));
  output_text(large);
}
