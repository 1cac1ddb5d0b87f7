// Applying a move outside the search: for the game record, position setup,
// the opening book's replay, pondering and planting the principal variation.
// The same call tests the move's legality, lists the opponent's replies with
// their legality marked, and reports mate, stalemate and dead draws.
#pragma once

#include <cstdint>

#include "board/position.h"

// apply_white_move applies a White move, tests White's king and lists
// Black's replies; apply_black_move is its mirror image.
//  - list: room for the replies, or nullptr for a pure legality test.
//  - move: 0 applies nothing (a null move): the call then only tests the
//    mover's king and, with a list, lists the opponent's moves.
//  - position: replaced by the position after the move only when a list is
//    given and the move is legal.
// Returns move | ILLEGAL when the move leaves the mover's king attacked (or
// castles out of, through or into an attack); otherwise, with a list, the
// move with MATE, STALEMATE or DEAD_DRAW added where they apply.
Move apply_white_move(MoveList* list, Move move, Position& position);
Move apply_black_move(MoveList* list, Move move, Position& position);

// 1 when each side has at most one man besides its king, and that man is a
// bishop or a knight.
int32_t at_most_a_minor_piece_each(const Position& position);

// 1 when neither side can mate by any series of legal moves: at most a minor
// piece each (above), and not one each unless both are bishops on squares of
// one colour.
int32_t is_dead_draw(const Position& position);
