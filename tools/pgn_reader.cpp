#include "tools/pgn_reader.h"

#include <cctype>
#include <cstring>

namespace {

constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

bool is_space(int c) { return c != EOF && std::isspace(c) != 0; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Characters that end a token and start something of their own.
bool is_delimiter(int c) { return c != EOF && std::strchr("{}()[];$", c) != nullptr; }

bool is_result(const std::string& token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// Marks that may stand alone between moves: annotations and en passant
// notes.
bool is_remark(const std::string& token) {
  if (token == "e.p." || token == "ep") return true;
  return token.find_first_not_of("!?+#") == std::string::npos;
}

}  // namespace

std::string PgnGame::tag(const std::string& name) const {
  for (const auto& [tag_name, value] : tags)
    if (tag_name == name) return value;
  return {};
}

int PgnReader::get() {
  if (has_pending_) {
    has_pending_ = false;
    at_line_start_ = pending_at_line_start_;
    return pending_;
  }
  const int c = std::getc(file_);
  at_line_start_ = next_at_line_start_;
  next_at_line_start_ = c == '\n';
  if (c == '\n') ++line_;
  return c;
}

// Only characters other than a new line are given back.
void PgnReader::unget(int c) {
  pending_ = c;
  pending_at_line_start_ = at_line_start_;
  has_pending_ = true;
}

void PgnReader::skip_to_line_end() {
  int c;
  do c = get();
  while (c != EOF && c != '\n');
}

void PgnReader::skip_comment() {
  int c;
  do c = get();
  while (c != EOF && c != '}');
}

// Variations nest and may hold comments. A tag at the start of a line ends
// one that was never closed, so that the next game is not swallowed.
void PgnReader::skip_variation() {
  int32_t depth = 1;
  for (;;) {
    const int c = get();
    if (c == EOF) return;
    if (c == '[' && at_line_start_) {
      unget(c);
      return;
    }
    if (c == '{') {
      skip_comment();
    } else if (c == ';') {
      skip_to_line_end();
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return;
    }
  }
}

// [Name "value"], the value with \" and \\ escapes; the tag ends at "]" or
// at the end of its line.
void PgnReader::read_tag(PgnGame& game) {
  std::string name, value;
  int c = get();
  while (is_space(c) && c != '\n') c = get();
  while (c != EOF && c != '\n' && c != ']' && c != '"' && !is_space(c)) {
    name.push_back(static_cast<char>(c));
    c = get();
  }
  while (is_space(c) && c != '\n') c = get();
  if (c == '"') {
    for (c = get(); c != EOF && c != '\n' && c != '"'; c = get()) {
      if (c == '\\') {
        const int next = get();
        if (next == EOF || next == '\n') {
          c = next;
          break;
        }
        c = next;
      }
      value.push_back(static_cast<char>(c));
    }
    if (c == '"') c = get();
  }
  while (c != EOF && c != '\n' && c != ']') c = get();
  if (!name.empty()) game.tags.emplace_back(name, value);
}

std::string PgnReader::read_token(int first) {
  std::string token(1, static_cast<char>(first));
  for (;;) {
    const int c = get();
    if (c == EOF || is_space(c)) return token;
    if (is_delimiter(c)) {
      unget(c);
      return token;
    }
    token.push_back(static_cast<char>(c));
  }
}

bool PgnReader::next_game(PgnGame& game) {
  game = PgnGame{};
  bool started = false;
  bool in_moves = false;
  for (;;) {
    const int c = get();
    if (c == EOF) return started;
    if (is_space(c)) continue;
    if (c == '%' && at_line_start_) {
      skip_to_line_end();
      continue;
    }
    if (c == '[') {
      if (in_moves) {  // a game that ended without its result
        unget(c);
        return true;
      }
      if (!started) game.line = line_;
      started = true;
      read_tag(game);
      continue;
    }
    if (c == '{') {
      skip_comment();
      continue;
    }
    if (c == ';') {
      skip_to_line_end();
      continue;
    }
    if (c == '(') {
      skip_variation();
      continue;
    }
    if (c == ')' || c == '}' || c == ']') continue;
    if (c == '$') {
      int d = get();
      while (is_digit(d)) d = get();
      if (d != EOF && !is_space(d)) unget(d);
      continue;
    }

    std::string token = read_token(c);
    if (token.rfind(BYTE_ORDER_MARK, 0) == 0) {  // written by some editors at the file's start
      token.erase(0, std::strlen(BYTE_ORDER_MARK));
      if (token.empty()) continue;
    }
    if (!started) game.line = line_;
    started = true;
    in_moves = true;
    if (is_result(token)) {
      game.termination = token;
      return true;
    }
    // Move numbers, with or without their dots and with the move written
    // straight after them: "12.", "12...", "1.e4". Castling with zeros is a
    // move.
    size_t at = 0;
    if (token.rfind("0-0", 0) != 0) {
      while (at < token.size() && is_digit(token[at])) ++at;
      if (at < token.size() && token[at] != '.') at = 0;
    }
    while (at < token.size() && token[at] == '.') ++at;
    const std::string move = token.substr(at);
    if (move.empty() || is_remark(move)) continue;
    game.moves.push_back(move);
  }
}

int32_t white_points_of_result(const std::string& result) {
  if (result == "1-0") return 2;
  if (result == "1/2-1/2") return 1;
  if (result == "0-1") return 0;
  return -1;
}
