#include "driver/thinking_output.h"

#include <cinttypes>
#include <cstdio>

#include "board/notation.h"
#include "driver/engine.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "search/node_search.h"

namespace {
// Scores are kept in units of 400 to a pawn; the interface shows centipawns.
constexpr int32_t SCORE_UNITS_PER_CENTIPAWN = 4;
constexpr uint32_t MILLISECONDS_PER_CENTISECOND = 10;
constexpr int32_t MAX_SHOWN_MOVES = PV_LENGTH - 1;
// The protocol's mate scores: 100000 + N for a mate in N moves.
constexpr int32_t XBOARD_MATE = 100000;
// The book move's line: depth 2, score 0 and no nodes.
constexpr int32_t BOOK_LINE_DEPTH = 2;
}  // namespace

int32_t xboard_score(int32_t score) {
  const int32_t magnitude = score < 0 ? -score : score;
  if (magnitude <= MATE_BAND || magnitude > MATE_SCORE) return score / SCORE_UNITS_PER_CENTIPAWN;
  // The side mated at ply p scores p - 32700: p plies to the mate, the
  // mating side's last move among them.
  const int32_t plies = MATE_SCORE - magnitude;
  const int32_t moves = (plies + 1) / 2;
  return score > 0 ? XBOARD_MATE + moves : -XBOARD_MATE - moves;
}

std::string thinking_line(int32_t depth, int32_t score, uint64_t nodes, uint32_t centiseconds, const PvLine& pv) {
  char head[96];
  std::snprintf(head, sizeof head, "%d %3d %5u %7" PRIu64 " ", depth, xboard_score(score), centiseconds, nodes);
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
  output_text(
      thinking_line(report.depth, report.score, report.nodes, report.elapsed_ms / MILLISECONDS_PER_CENTISECOND, report.pv));
}

void XboardReporter::book_move(Move move, uint32_t elapsed_ms) {
  if (post_enabled.load(std::memory_order_relaxed) == 0) return;
  PvLine pv = {};
  pv[0] = move;
  output_text(thinking_line(BOOK_LINE_DEPTH, 0, 0, elapsed_ms / MILLISECONDS_PER_CENTISECOND, pv));
}

void XboardReporter::finished_game(int32_t score) {
  if (post_enabled.load(std::memory_order_relaxed) == 0) return;
  output_text(thinking_line(0, score, 0, 0, PvLine{}));
}

void print_finished_stat01(uint32_t since) {
  const uint32_t centiseconds = (tick_ms() - since) / MILLISECONDS_PER_CENTISECOND;
  output_format("stat01: %d 0 0 0 0\n", static_cast<int32_t>(centiseconds));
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
