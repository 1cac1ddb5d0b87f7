// Reading games in PGN, one at a time from a stream: the tag pairs and the
// moves of the main line as written. Comments ({...} and ; to the end of the
// line), variations ((...), nested), NAGs ($n), move numbers, "..." and
// escape lines (% in the first column) are skipped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct PgnGame {
  std::vector<std::pair<std::string, std::string>> tags;
  std::vector<std::string> moves;  // main-line move tokens, as written
  std::string termination;         // "1-0", "0-1", "1/2-1/2", "*", or empty when the game just ended
  int32_t line = 0;                // line of the file on which the game begins

  // The value of a tag, or empty.
  std::string tag(const std::string& name) const;
};

class PgnReader {
 public:
  explicit PgnReader(std::FILE* file) : file_(file) {}

  // Reads the next game; false at the end of the file.
  bool next_game(PgnGame& game);

 private:
  int get();
  void unget(int c);
  void skip_to_line_end();
  void skip_comment();
  void skip_variation();
  void read_tag(PgnGame& game);
  std::string read_token(int first);

  std::FILE* file_;
  int32_t line_ = 1;
  bool at_line_start_ = false;      // the last character read began a line
  bool next_at_line_start_ = true;  // the next character of the file begins one
  int pending_ = EOF;               // a character given back
  bool pending_at_line_start_ = false;
  bool has_pending_ = false;
};

// Result tokens and their value for White in the book's points: 2 a win,
// 1 a draw, 0 a loss; -1 for "*" and anything else.
int32_t white_points_of_result(const std::string& result);
