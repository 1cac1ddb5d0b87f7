// UCI's go command: its words read into a GoCommand, and the millisecond
// deadlines that its clocks or its move time give a search.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_limits.h"

struct GoCommand {
  // The clocks and increments of White and Black, milliseconds.
  std::optional<int64_t> time[2];
  int64_t increment[2] = {0, 0};
  int64_t moves_to_go = 0;  // 0: none (sudden death)
  std::optional<int64_t> move_time;
  int64_t depth = 0;  // 0: no depth limit
  int64_t nodes = 0;  // 0: no node limit
  int64_t mate = 0;   // 0: no mate limit
  bool infinite = false;
  bool ponder = false;
  std::vector<std::string> search_moves;
};

// Reads the words after "go". Numbers saturate at the ends of 64 bits; a
// keyword without its number, and words that are no keyword, are skipped,
// each with a note of what was ignored. searchmoves takes the words after
// it up to the next keyword.
GoCommand read_go_command(const std::vector<std::string_view>& words, std::vector<std::string>& notes);

// The deadlines of a search in milliseconds from the go command: none (both
// NO_DEADLINE) when it names neither the clock of the side to move nor a
// move time.
struct GoDeadlines {
  int32_t target_ms = NO_DEADLINE;
  int32_t max_ms = NO_DEADLINE;
};

// A move time answers this much before it ends, for the move to reach the
// interface in time (half the move time when that is shorter).
constexpr int32_t MOVE_TIME_MARGIN_MS = 3;
// The largest deadline: about 24 days.
constexpr int64_t LONGEST_DEADLINE_MS = 2000000000;

// The clock of the side to move gives the deadlines through UCI's own
// budget (uci_clock_budget, with move_overhead_ms as the Move Overhead). A
// move time is target and maximum. With both, the earlier deadlines count.
GoDeadlines go_deadlines(const GoCommand& go, int32_t side, int32_t move_overhead_ms);
