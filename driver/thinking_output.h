// The lines the xboard front end shows of a search: a thinking line
// whenever the search reports progress, the book move's line, and the
// stat01 status line.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "search/search_reporter.h"

class Engine;

// The xboard thinking lines: "%d %3d %5u %7u " with the depth, the score as
// xboard_score shows it, the time since the search began in centiseconds
// and the nodes, then the display variation; printed only while
// post_enabled is set. The book move's line is depth 2, score 0, the time
// the book lookup took and no nodes.
class XboardReporter final : public SearchReporter {
 public:
  void thinking(const ThinkingReport& report) override;
  void book_move(Move move, uint32_t elapsed_ms) override;
  // An analysis of a position whose side to move has no legal move, which
  // no search is run for: the line of the finished game, depth 0 with its
  // score (-MATE_SCORE for the side mated, which xboard shows as mated now,
  // 0 for a stalemate), no time, no nodes and no moves.
  void finished_game(int32_t score);

  // Thinking output on (POST) or off (NOPOST).
  std::atomic<int32_t> post_enabled{0};
};

// A score in score units as the protocol wants it: centipawns (divided by 4,
// truncated toward zero), or for a mate score 100000 + N when the side to
// move mates in N moves and -100000 - N when it is mated in N.
int32_t xboard_score(int32_t score);

// The head and the moves of a thinking line, as it is printed: score in
// score units, time in centiseconds.
std::string thinking_line(int32_t depth, int32_t score, uint64_t nodes, uint32_t centiseconds, const PvLine& pv);

// Prints the stat01 line of the engine's search under way (or its last),
// whatever post_enabled says.
void print_stat01(const Engine& engine);
// The stat01 line of the analysis of a position without a legal move: the
// centiseconds since that analysis began at `since` (a tick_ms value), no
// nodes, depth 0, no moves and no move under way.
void print_finished_stat01(uint32_t since);
