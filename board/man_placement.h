// Placing the men of a set-up one at a time, with a second pass for the
// legal positions that the slot rules, going by the order the men are read,
// cannot hold.
//
// place_piece gives a man his slot by the order in which the men come:
// pawns crowding a few files run out of the slots of the files around them,
// and a promoted piece read before the pawns takes the pawn slot that a pawn
// then lacks. Every legal position fits the slots all the same (at most
// sixteen men a side, eight pawns, and no more pieces beyond the usual set
// than pawns missing), when the men are placed in another order.
#pragma once

#include <cstdint>
#include <string>

#include "board/setup_board.h"

// place_piece; and when the man finds no slot free only because of the
// order in which the men came, every man on the board and this one are
// placed again: the kings first, then the pawns, a pawn whose own and
// neighbouring files' slots are taken falling back to the free pawn slot
// nearest its file, then the pieces, each group in the order of a FEN's
// board (rank 8 to rank 1, file a to h). A set-up that never needs the
// second pass gets exactly the slots of place_piece. False, with the board
// unchanged, when the man cannot stand there (off the board, on a man, a
// second king, a pawn on the first or last rank) or the men are more than
// the slots hold even so.
bool place_man(SetupBoard& b, int32_t colour, int32_t type, int32_t square);

// Why place_man refuses that man on the board as it stands, in the words
// of the set-up refusals.
std::string man_refusal(const SetupBoard& b, int32_t colour, int32_t type, int32_t square);
