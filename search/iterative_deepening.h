// The entry point of the search: the opening book first, otherwise a
// shallow pre-search to order the root moves, then one iteration per ply
// with aspiration windows, every root move searched by the node procedure,
// until the clock, the depth limit or a mate score ends it (an analysis
// goes on past a mate).
//
// With helper threads (a shared-table search): the main worker consults the
// book, prepares the evaluation, keeps the time and reports; each helper
// searches the same root with its own worker and shares only the
// transposition table with the others, every other helper one iteration
// deeper than the main worker, until the main worker's search ends.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/repetition.h"
#include "search/search_limits.h"
#include "search/search_worker.h"

class HelperThreads;

// Searches `position` with `side` to move over root_list (entries with bit
// 15 set are never searched) on the main worker `w`, whose shared state
// holds the draw score, and with the helpers of `helpers` (none when null
// or empty). repetitions: the repetition table the search starts from.
// On return the list is sorted best first, each searched entry holding its
// last score in its upper half. The result's score is NO_SCORE when no
// iteration gave one, and -32767 when the timer cannot be started.
SearchResult iterative_deepening(SearchWorker& w, HelperThreads* helpers, int32_t side, MoveList& root_list,
                                 const SearchLimits& limits, Position& position, const RepEntry* repetitions);

// One root move searched by the child's node procedure, to depth_plies + 2
// plies; the child's score (the caller negates it).
int32_t search_root_move(SearchWorker& w, int32_t side, Move move, int32_t flags, int32_t depth_plies, int32_t alpha,
                         int32_t beta, const Position& position);
// Scores every root move with a two-ply full-window search and sorts the
// list; returns 1 when the best move is more than 2000 ahead of all others.
int32_t root_presearch(SearchWorker& w, int32_t side, MoveList& root_list, Position& position);

// The iterations of one worker over a prepared root (the root preparation,
// the clock and the table's age are the caller's): the main worker's reports
// and stop decisions, or a helper's search until the main worker stops.
// Returns the root score; depth receives the last depth completed.
int32_t search_iterations(SearchWorker& w, int32_t side, MoveList& root_list, const SearchLimits& limits,
                          Position& position, int32_t& depth);

// Stable sort by the signed score in the upper halves, highest first.
void sort_root_moves(MoveList& list);
// Every entry's upper half becomes -32767.
void reset_root_scores(MoveList& list);
bool is_mate_score(int32_t score);
// Whether the list holds exactly one move without bit 15; makes sure a
// searchable move stands first when the first entry is not one.
bool single_reply(MoveList& list);
// The entry whose low 16 bits equal move changes places with the first.
void move_to_front(Move move, MoveList& list);

// Rebuilds the worker's stored variation from its chain of ply 1 and copies
// it to the display variation.
void publish_pv(SearchWorker& w);
// Clears the stored variation and the head of every chain.
void clear_pv(SearchWorker& w);
// The line the engine expects to be played from the root of its last
// search: the stored variation; or, where that holds the best move alone (a
// search cut short before a new best move was confirmed), the line shown
// for that move, which goes on with the reply that refuted it before.
PvLine expected_line(const SearchWorker& w);
// Plants the worker's stored principal variation into the transposition
// table as move-only entries, from `position` with `side` to move, so that
// the next iteration searches it first.
void pv_to_table(SearchWorker& w, int32_t side, const Position& position);
