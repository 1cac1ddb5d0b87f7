/*
 * Turns the search's live state into text lines for the interface. The thinking line is put
 * together whole and written in one call; the status line reads its values one by one without a
 * lock.
 */
#include "search/thinking_output.h"

#include <cstdio>
#include <string>

#include "board/notation.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "search/root_state.h"

std::atomic<int32_t> post_enabled{0};

namespace {
// Scores are kept in units of 400 to a pawn; the interface shows centipawns.
constexpr int32_t SCORE_UNITS_PER_CENTIPAWN = 4;
constexpr uint32_t CENTISECONDS_PER_SECOND = 100;
constexpr int32_t MAX_SHOWN_MOVES = PV_LENGTH - 1;
}  // namespace

void print_thinking_line(int32_t depth, int32_t score, uint32_t start_nodes, uint32_t seconds) {
  if (post_enabled.load(std::memory_order_relaxed) == 0) return;
  if (seconds == 0) seconds = 1;
  char head[64];
  // The division truncates towards zero, so a score of -133 shows as -33.
  std::snprintf(head, sizeof head, "%d %3d %5u %7u ", depth, score / SCORE_UNITS_PER_CENTIPAWN,
                seconds * CENTISECONDS_PER_SECOND, node_count.load(std::memory_order_relaxed) - start_nodes);
  std::string line = head;
  {
    LockGuard guard(pv_lock);
    // A zero move ends the variation early.
    for (int32_t i = 0; i < MAX_SHOWN_MOVES && display_pv[i] != 0; ++i) {
      line.append(format_move(display_pv[i]));
      line.push_back(' ');
    }
  }
  line.push_back('\n');
  // Written after pv_lock is released, so slow output does not hold up a thread updating the
  // variation.
  output_text(line);
}

// The elapsed time is an unsigned difference, which stays right across a wrap of the tick count;
// 12345 ms print as 1234.
void print_stat01() {
  // Read without the search's cooperation: the values may mix two moments.
  const uint32_t centiseconds = (tick_ms() - search_start_tick.load(std::memory_order_relaxed)) / 10;
  output_format("stat01: %d %u %d %d %d %s\n", static_cast<int32_t>(centiseconds),
                node_count.load(std::memory_order_relaxed), iteration_depth.load(std::memory_order_relaxed),
                root_moves_left.load(std::memory_order_relaxed), root_move_count.load(std::memory_order_relaxed),
                format_move(current_root_move.load(std::memory_order_relaxed)).c_str());
}
