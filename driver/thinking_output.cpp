#include "driver/thinking_output.h"

#include <cinttypes>
#include <cstdio>

#include "board/notation.h"
#include "driver/engine.h"
#include "platform/clock.h"
#include "platform/output.h"

namespace {
// Scores are kept in units of 400 to a pawn; the interface shows centipawns.
constexpr int32_t SCORE_UNITS_PER_CENTIPAWN = 4;
constexpr uint32_t CENTISECONDS_PER_SECOND = 100;
constexpr uint32_t MILLISECONDS_PER_SECOND = 1000;
constexpr int32_t MAX_SHOWN_MOVES = PV_LENGTH - 1;
// The book move's line: depth 2, score 0, one second and no nodes.
constexpr int32_t BOOK_LINE_DEPTH = 2;
constexpr uint32_t BOOK_LINE_SECONDS = 1;
}  // namespace

std::string thinking_line(int32_t depth, int32_t score, uint64_t nodes, uint32_t seconds, const PvLine& pv) {
  if (seconds == 0) seconds = 1;
  char head[96];
  std::snprintf(head, sizeof head, "%d %3d %5u %7" PRIu64 " ", depth, score / SCORE_UNITS_PER_CENTIPAWN,
                seconds * CENTISECONDS_PER_SECOND, nodes);
  std::string line = head;
  for (int32_t i = 0; i < MAX_SHOWN_MOVES && pv[static_cast<size_t>(i)] != 0; ++i) {
    line.append(format_move(pv[static_cast<size_t>(i)]));
    line.push_back(' ');
  }
  line.push_back('\n');
  return line;
}

void XboardReporter::thinking(const ThinkingReport& report) {
  if (post_enabled.load(std::memory_order_relaxed) == 0) return;
  output_text(thinking_line(report.depth, report.score, report.nodes, report.elapsed_ms / MILLISECONDS_PER_SECOND,
                            report.pv));
}

void XboardReporter::book_move(Move move, uint32_t) {
  if (post_enabled.load(std::memory_order_relaxed) == 0) return;
  PvLine pv = {};
  pv[0] = move;
  output_text(thinking_line(BOOK_LINE_DEPTH, 0, 0, BOOK_LINE_SECONDS, pv));
}

void print_stat01(const Engine& engine) {
  // Read without the search's cooperation: the values may mix two moments.
  const SearchWorker& w = engine.main_worker();
  const uint32_t centiseconds = (tick_ms() - w.search_start_tick.load(std::memory_order_relaxed)) / 10;
  output_format("stat01: %d %" PRIu64 " %d %d %d %s\n", static_cast<int32_t>(centiseconds),
                engine.shared.total_nodes(), w.iteration_depth.load(std::memory_order_relaxed),
                w.root_moves_left.load(std::memory_order_relaxed), w.root_move_count.load(std::memory_order_relaxed),
                format_move(w.current_root_move.load(std::memory_order_relaxed)).c_str());
}
