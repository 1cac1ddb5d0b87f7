#include "platform/console_input.h"

bool read_console_line(std::FILE* stream, std::string& line, size_t limit, bool& too_long) {
  line.clear();
  too_long = false;
  bool read_any = false;
  bool ended_by_nul = false;
  // One character more than the limit is kept, so that a carriage return
  // standing in the last place can be taken off before the length counts.
  bool overflow = false;
  int c;
  while ((c = std::fgetc(stream)) != EOF) {
    read_any = true;
    if (c == '\n') break;
    if (ended_by_nul) continue;
    if (c == '\0') {
      ended_by_nul = true;
      continue;
    }
    if (line.size() <= limit)
      line.push_back(static_cast<char>(c));
    else
      overflow = true;
  }
  if (!overflow && !line.empty() && line.back() == '\r') line.pop_back();
  if (overflow || line.size() > limit) {
    too_long = true;
    line.resize(limit);
  }
  return read_any;
}

std::string printable_echo(std::string_view text) {
  static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      shown += "\\x";
      shown.push_back(HEX_DIGITS[byte >> 4]);
      shown.push_back(HEX_DIGITS[byte & 15]);
    } else {
      shown.push_back(ch);
    }
  }
  return shown;
}
