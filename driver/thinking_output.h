// The lines the xboard front end shows of a search: a thinking line
// whenever the search reports progress, the book move's line, and the
// stat01 status line.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "search/search_reporter.h"

class Engine;

// The xboard thinking lines: "%d %3d %5u %7u " with the depth, the score in
// centipawns, the seconds (at least 1) in centiseconds and the nodes, then
// the display variation; printed only while post_enabled is set.
class XboardReporter final : public SearchReporter {
 public:
  void thinking(const ThinkingReport& report) override;
  void book_move(Move move, uint32_t elapsed_ms) override;

  // Thinking output on (POST) or off (NOPOST).
  std::atomic<int32_t> post_enabled{0};
};

// The head and the moves of a thinking line, as it is printed.
std::string thinking_line(int32_t depth, int32_t score, uint64_t nodes, uint32_t seconds, const PvLine& pv);

// Prints the stat01 line of the engine's search under way (or its last),
// whatever post_enabled says.
void print_stat01(const Engine& engine);
