#include "platform/console_input.h"

bool read_console_line(std::FILE* stream, std::string& line, size_t limit, bool& too_long) {
  line.clear();
  too_long = false;
  bool read_any = false;
  int c;
  while ((c = std::fgetc(stream)) != EOF) {
    read_any = true;
    if (c == '\n') break;
    if (line.size() < limit)
      line.push_back(static_cast<char>(c));
    else
      too_long = true;
  }
  if (!too_long && !line.empty() && line.back() == '\r') line.pop_back();
  return read_any;
}
