// The variation an interface is shown for the best root move: the line the
// search holds, carried on with the moves the transposition table holds for
// the positions after it. A new best root move found with a null window
// holds that move alone (the search below it only proved it better than the
// old one), and a line cut short by a table hit ends early; the table
// usually knows how it goes on.
//
// The table is only read. Other search threads may be writing it meanwhile:
// an entry read half old, half new does not decode to the position's key
// and is not taken (see transposition.h), and every move taken from it is
// first checked legal in the position it is played from, so a line shown is
// legal even where an entry belongs to another position with the same key.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/repetition.h"
#include "search/pv_lists.h"
#include "search/transposition.h"

// A line is carried on to the iteration's depth and this many plies more.
constexpr int32_t SHOWN_LINE_EXTRA_PLIES = 4;

// The table's move for the position after `move` from `root` (0: none, or
// move is not legal there): the reply it holds to that move.
Move table_reply(const TranspositionTable& tt, Move move, int32_t side, const Position& root, const MoveList& root_moves);

// From `root` (side to move `side`, its moves `root_moves` with the ILLEGAL
// flag on those not to be played): the first moves of `line` that are legal
// one after the other, then, while the line has fewer than `length` moves
// (and fewer than PV_LENGTH), the table's move for the position reached,
// as long as that move is legal there and the position is neither one the
// line has passed through (the root included) nor a position of the game
// in `repetitions` (the game's repetition table, as a search starts from
// it). A line already `length` moves long or longer is left as it is, and
// one whose first move is not legal gives an empty line.
PvLine extend_from_table(const TranspositionTable& tt, const PvLine& line, int32_t side, const Position& root,
                         const MoveList& root_moves, const RepEntry* repetitions, int32_t length);
