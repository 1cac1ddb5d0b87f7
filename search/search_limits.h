// What a search is asked to do, and what it gives back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "board/position.h"

// The values with which the driver and the tools call the search.
constexpr int32_t NO_DEPTH_LIMIT = 999;
// Thirty days in tenths of a second: a search that only a stop ends.
constexpr int32_t UNLIMITED_TICKS = 25920000;
constexpr int32_t NO_GUESS = -32767;
constexpr int32_t ASPIRATION_WINDOW = 200;
// No score is known yet (the start of a search, a book move).
constexpr int32_t NO_SCORE = 32761;
// A millisecond deadline that is not set.
constexpr int32_t NO_DEADLINE = INT32_MAX;
// The most principal variations a search keeps and reports.
constexpr int32_t MOST_PV_LINES = 16;

// The opening book, as the search sees it: puts a book move first in the
// root list and returns 1, or returns 0.
using BookProbe = std::function<int32_t(MoveList& root_list, const Position& position)>;

struct SearchLimits {
  // Target and maximum time, in tenths of a second (the timer's ticks).
  int32_t target_ticks = UNLIMITED_TICKS;
  int32_t max_ticks = UNLIMITED_TICKS;
  // The deepest iteration allowed.
  int32_t depth_limit = NO_DEPTH_LIMIT;
  // The first iteration's depth (at least 1), the score expected
  // (NO_GUESS: none) and the aspiration window's half-width.
  int32_t start_depth = 1;
  int32_t guess = NO_GUESS;
  int32_t window = ASPIRATION_WINDOW;
  // A new search clears the stored variation and ages the ordering tables;
  // otherwise the search goes on from a ponder search's work.
  bool fresh = true;
  // The book asked first, when there is one.
  BookProbe book;

  // What a protocol may ask besides; the defaults ask nothing, and the
  // search is then the one the fields above make it.
  //
  // The nodes of all threads together at which the search ends (0: no
  // limit).
  uint64_t max_nodes = 0;
  // The search ends as soon as it has found a mate in this many moves or
  // fewer for the side to move (0: no such limit).
  int32_t mate_moves = 0;
  // The root moves the search may choose from (empty: all of them). Moves
  // that are not legal in the root list are ignored, and a list that leaves
  // no legal move restricts nothing.
  std::vector<Move> search_moves;
  // The number of best root moves that get a score of their own and are
  // reported ranked, each with its principal variation (1: the ordinary
  // search); at most MOST_PV_LINES.
  int32_t pv_lines = 1;
  // An analysis: the search goes on deepening until it is stopped or has
  // searched depth_limit, so that shorter mates and the other lines are
  // seen. A search that plays its move ends instead once it has found a
  // mate score, when a single legal move has been searched to depth 2, and
  // when the pre-search's easy move has stood for a few iterations.
  bool analysis = false;
  // The clock that ends the search: false, the 100 ms timer counting
  // target_ticks and max_ticks down; true, the millisecond deadlines of the
  // shared state (SearchShared::deadline_*), which the front end sets before
  // the search starts and may change while it runs. target_ticks and
  // max_ticks are not read then.
  bool deadline_clock = false;
};

struct SearchResult {
  Move best = 0;   // the move found (0: no legal move)
  Move reply = 0;  // the reply the principal variation expects (0: none)
  int32_t score = NO_SCORE;
  int32_t depth = 0;   // the last depth completed
  uint64_t nodes = 0;  // all threads together
  bool from_book = false;
};
