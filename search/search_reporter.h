// What the search tells while it runs. The search writes no output of its
// own: where it has something to show, it calls the reporter it was given,
// and the protocol front end turns that into its lines.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/pv_lists.h"

// Whether a reported score is the score, or only a bound of it: a new best
// root move is shown at once with the score of its null-window search, which
// says only that it is better than the old one.
constexpr int32_t SCORE_EXACT = 0;
constexpr int32_t SCORE_LOWER_BOUND = 1;

struct ThinkingReport {
  int32_t depth = 0;      // the iteration
  int32_t seldepth = 0;   // the deepest ply reached so far
  int32_t score = 0;      // score units, from the root side's point of view
  int32_t bound = SCORE_EXACT;
  uint64_t nodes = 0;     // since the first iteration began, all threads together
  uint32_t elapsed_ms = 0;  // since the search began
  PvLine pv = {};         // the display variation, or the line's own
  // The line's rank among the best root moves (1 for the best); only a
  // search of several lines reports others.
  int32_t line = 1;
  int32_t hashfull = 0;   // the transposition table's fill, in thousandths
  uint64_t tablebase_hits = 0;  // of all threads in this search
};

class SearchReporter {
 public:
  virtual ~SearchReporter() = default;
  // The root search has something to show: the first move of an iteration
  // resolved, or a new best move.
  virtual void thinking(const ThinkingReport& report) = 0;
  // The move came from the opening book.
  virtual void book_move(Move move, uint32_t elapsed_ms) = 0;
  // The root search turns to the root move number `number` (1 for the
  // first) of the iteration at `depth`.
  virtual void root_move(int32_t depth, Move move, int32_t number, uint32_t elapsed_ms) {
    (void)depth, (void)move, (void)number, (void)elapsed_ms;
  }
};

// A reporter that shows nothing: for searches whose lines nobody reads.
class SilentReporter final : public SearchReporter {
 public:
  void thinking(const ThinkingReport&) override {}
  void book_move(Move, uint32_t) override {}
};
