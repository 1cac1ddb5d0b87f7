#include "driver/uci_reporter.h"

#include <cinttypes>
#include <cstdio>

#include "board/notation.h"
#include "platform/output.h"
#include "search/node_search.h"
#include "search/search_limits.h"

namespace {
constexpr int32_t SCORE_UNITS_PER_CENTIPAWN = 4;
constexpr uint32_t ROOT_MOVE_LINE_INTERVAL_MS = 1000;
constexpr uint64_t MILLISECONDS_PER_SECOND = 1000;
// A new best move is shown with the bound its null-window search gave, and
// again with its score once that is confirmed. Interfaces list each line as
// a row of its own: in a short search the bound lines would flood the list,
// so they come only once the search has run this long.
constexpr uint32_t BOUND_LINES_AFTER_MS = 1000;
}  // namespace

std::string uci_score(int32_t score, int32_t bound) {
  char text[48];
  const int32_t magnitude = score < 0 ? -score : score;
  // With a magnitude of MATE_SCORE - 3 the result is (3 + 1) / 2 = 2 moves; MATE_SCORE itself
  // gives 0, the side already being mated.
  if (magnitude > MATE_BAND && magnitude <= MATE_SCORE) {
    // A side mated at ply p scores p - MATE_SCORE: a mate in (p + 1) / 2
    // moves, given (positive) or suffered (negative).
    const int32_t moves = (MATE_SCORE - magnitude + 1) / 2;
    std::snprintf(text, sizeof text, "mate %d", score > 0 ? moves : -moves);
  } else {
    std::snprintf(text, sizeof text, "cp %d", score / SCORE_UNITS_PER_CENTIPAWN);
  }
  std::string shown = text;
  if (bound == SCORE_LOWER_BOUND) shown += " lowerbound";
  return shown;
}

std::string uci_info_line(const ThinkingReport& r, const UciCastling& castling) {
  const uint64_t ms = r.elapsed_ms;
  const uint64_t nps = r.nodes * MILLISECONDS_PER_SECOND / (ms > 0 ? ms : 1);
  char head[160];
  std::snprintf(head, sizeof head, "info depth %d seldepth %d multipv %d ", r.depth, r.seldepth, r.line);
  std::string line = head;
  if (r.score != NO_SCORE) {
    line.append("score ");
    line.append(uci_score(r.score, r.bound));
    line.push_back(' ');
  }
  std::snprintf(head, sizeof head, "nodes %" PRIu64 " nps %" PRIu64 " hashfull %d tbhits %" PRIu64 " time %" PRIu64,
                r.nodes, nps, r.hashfull, r.tablebase_hits, ms);
  line += head;
  if (r.pv[0] != 0) {
    line += " pv";
    for (size_t i = 0; i < r.pv.size() && r.pv[i] != 0; ++i) {
      line.push_back(' ');
      line.append(format_uci_move(r.pv[i], castling));
    }
  }
  line.push_back('\n');
  return line;
}

bool uci_shows(const ThinkingReport& report) {
  return report.bound == SCORE_EXACT || report.elapsed_ms >= BOUND_LINES_AFTER_MS;
}

void UciReporter::thinking(const ThinkingReport& report) {
  if (uci_shows(report)) output_text(uci_info_line(report, castling_));
}

void UciReporter::book_move(Move, uint32_t) { output_text("info string book move\n"); }

void UciReporter::root_move(int32_t depth, Move move, int32_t number, uint32_t elapsed_ms) {
  if (elapsed_ms < ROOT_MOVE_LINE_INTERVAL_MS) return;
  if (last_root_move_ms_ != 0 && elapsed_ms - last_root_move_ms_ < ROOT_MOVE_LINE_INTERVAL_MS) return;
  last_root_move_ms_ = elapsed_ms;
  output_format("info depth %d currmove %s currmovenumber %d\n", depth, format_uci_move(move, castling_).c_str(), number);
}
