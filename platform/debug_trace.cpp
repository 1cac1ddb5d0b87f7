/*
 * Appends each message to a file that is opened and closed within the call.
 */
#include "platform/debug_trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex trace_mutex;
}

void write_debug_trace(std::string_view line) {
  const char* path = std::getenv("TREVASK_TRACE");
  if (path == nullptr || *path == '\0') return;
  // Held until return, so lines from several threads of this process cannot mix.
  std::lock_guard<std::mutex> guard(trace_mutex);
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file);
  // The empty test comes first because back() on an empty view is undefined.
  if (line.empty() || line.back() != '\n') std::fputc('\n', file);
  std::fclose(file);
}
