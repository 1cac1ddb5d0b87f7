// The entry point of the search: the opening book first, otherwise a
// shallow pre-search to order the root moves, then one iteration per ply
// with aspiration windows, every root move searched by the node procedure,
// until the clock, the depth limit or a mate score ends it.
#pragma once

#include <cstdint>

#include "board/position.h"

// The values with which the driver and the tools call the search.
constexpr int32_t NO_DEPTH_LIMIT = 999;
// Thirty days in tenths of a second: a search that only a stop ends.
constexpr int32_t UNLIMITED_TICKS = 25920000;
constexpr int32_t NO_GUESS = -32767;
constexpr int32_t ASPIRATION_WINDOW = 200;

// Searches `position` with `side` to move over root_list (entries with bit
// 15 set are never searched). On return the list is sorted best first, each
// searched entry holding its last score in its upper half; depth_limit
// (in: the deepest iteration allowed) receives the depth reached. fresh: 1
// for a new search, 0 to continue from a ponder search's tables and
// variation. Returns the best move's score; 1 for a book move; -32767 when
// the timer cannot be started.
int32_t iterative_deepening(int32_t side, MoveList& root_list, int32_t guess, int32_t window, int32_t start_depth,
                            int32_t target_ticks, int32_t max_ticks, int32_t& depth_limit, int32_t fresh,
                            Position& position);

// One root move searched by the child's node procedure, to depth_plies + 2
// plies; the child's score (the caller negates it).
int32_t search_root_move(int32_t side, Move move, int32_t flags, int32_t depth_plies, int32_t alpha, int32_t beta,
                         const Position& position);
// Scores every root move with a two-ply full-window search and sorts the
// list; returns 1 when the best move is more than 2000 ahead of all others.
int32_t root_presearch(int32_t side, MoveList& root_list, Position& position);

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

// Rebuilds the stored variation from the chain of ply 1 and copies it to
// the display variation.
void publish_pv();
// Clears the stored variation and the head of every chain.
void clear_pv();
