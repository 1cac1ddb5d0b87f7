/*
 * Turns the words after go into a GoCommand, and that into the search's deadlines. One pass over
 * the words looks each up in a table of keywords, whose kind decides whether it takes no word, one
 * number or a run of moves. Values are stored as read, zero and negative ones too; the clamping
 * comes later, where the deadlines are worked out. Nothing is kept between calls.
 */
#include "driver/uci_go.h"

#include <algorithm>
#include <cctype>

#include "driver/uci_clock.h"

namespace {

// A decimal integer with an optional sign, the whole word; held at the
// ends of 64 bits.
bool read_number(std::string_view word, int64_t& value) {
  size_t at = 0;
  bool negative = false;
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
  // An empty word or a lone sign is no number.
  if (at >= word.size()) return false;
  constexpr int64_t LARGEST = INT64_MAX / 10 - 9;
  int64_t magnitude = 0;
  for (; at < word.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(word[at]))) return false;
    if (magnitude < LARGEST) magnitude = magnitude * 10 + (word[at] - '0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

enum class Word { NUMBER_KEY, FLAG, SEARCH_MOVES, OTHER };

struct Keyword {
  std::string_view name;
  Word kind;
};

// A number keyword added here also needs its own branch in read_go_command, whose last branch
// stores the value as mate.
constexpr Keyword KEYWORDS[] = {
    {"wtime", Word::NUMBER_KEY}, {"btime", Word::NUMBER_KEY},    {"winc", Word::NUMBER_KEY},
    {"binc", Word::NUMBER_KEY},  {"movestogo", Word::NUMBER_KEY}, {"movetime", Word::NUMBER_KEY},
    {"depth", Word::NUMBER_KEY}, {"nodes", Word::NUMBER_KEY},    {"mate", Word::NUMBER_KEY},
    {"infinite", Word::FLAG},    {"ponder", Word::FLAG},          {"searchmoves", Word::SEARCH_MOVES},
};

Word kind_of(std::string_view word) {
  for (const Keyword& k : KEYWORDS)
    if (k.name == word) return k.kind;
  return Word::OTHER;
}

int32_t clamp_ms(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, 1, LONGEST_DEADLINE_MS)); }

}  // namespace

GoCommand read_go_command(const std::vector<std::string_view>& words, std::vector<std::string>& notes) {
  GoCommand go;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    switch (kind_of(word)) {
      case Word::FLAG:
        (word == "infinite" ? go.infinite : go.ponder) = true;
        break;
      // Moves are known only by not being keywords: "searchmoves e2e4 d2d4 depth 5" takes two
      // moves and leaves depth to the outer loop.
      case Word::SEARCH_MOVES:
        while (i + 1 < words.size() && kind_of(words[i + 1]) == Word::OTHER) go.search_moves.emplace_back(words[++i]);
        break;
      case Word::NUMBER_KEY: {
        int64_t value = 0;
        // On failure the next word is not consumed, so it is still read as a keyword: "wtime btime
        // 5000" notes wtime and sets btime to 5000.
        if (i + 1 >= words.size() || !read_number(words[i + 1], value)) {
          notes.push_back("go: " + std::string(word) + " without a number: ignored");
          break;
        }
        ++i;
        if (word == "wtime") go.time[0] = value;
        else if (word == "btime") go.time[1] = value;
        else if (word == "winc") go.increment[0] = value;
        else if (word == "binc") go.increment[1] = value;
        else if (word == "movestogo") go.moves_to_go = value;
        else if (word == "movetime") go.move_time = value;
        else if (word == "depth") go.depth = value;
        else if (word == "nodes") go.nodes = value;
        else go.mate = value;
        break;
      }
      case Word::OTHER:
        notes.push_back("go: '" + std::string(word) + "' ignored");
        break;
    }
  }
  return go;
}

GoDeadlines go_deadlines(const GoCommand& go, int32_t side, int32_t move_overhead_ms) {
  GoDeadlines deadlines;
  // Tests whether the clock was named, not its value: a clock of 0 or below still gives deadlines.
  // The side indexes the arrays, so it must be 0 or 1.
  if (go.time[side]) {
    const UciBudget budget =
        uci_clock_budget(UciClock{*go.time[side], go.increment[side], go.moves_to_go, move_overhead_ms});
    deadlines.target_ms = budget.target_ms;
    deadlines.max_ms = budget.max_ms;
  }
  if (go.move_time) {
    const int64_t t = *go.move_time;
    // With the margin of 3, 7 ms gives 4, 6 gives 3, and 1 gives 0, which the clamp raises to 1.
    const int32_t ms = clamp_ms(t > 2 * MOVE_TIME_MARGIN_MS ? t - MOVE_TIME_MARGIN_MS : t / 2);
    deadlines.target_ms = std::min(deadlines.target_ms, ms);
    deadlines.max_ms = std::min(deadlines.max_ms, ms);
  }
  return deadlines;
}
