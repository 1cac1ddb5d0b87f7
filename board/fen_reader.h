// The complete FEN reader of the protocols' set-up commands: board, side to
// move, castling rights, en passant square, half-move clock and move number,
// each checked; and the legality test of a set-up position.
//
// setup_from_fen of board/setup.h stays the reader of game files, the
// developer tool and the bench: it reads the board and the side alone and
// takes the castling rights from the men's squares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/game.h"
#include "board/position.h"

// Results of setup_from_full_fen: 0, or what was wrong.
constexpr int32_t FEN_BAD_FIELD_COUNT = -1;  // fewer than four fields or more than six
constexpr int32_t FEN_BAD_BOARD = -2;
constexpr int32_t FEN_BAD_SIDE = -3;
constexpr int32_t FEN_BAD_CASTLING = -4;
constexpr int32_t FEN_BAD_EN_PASSANT = -5;
constexpr int32_t FEN_BAD_HALFMOVE_CLOCK = -6;
constexpr int32_t FEN_BAD_MOVE_NUMBER = -7;
// Not one king a side, a pawn on the first or last rank, or the side not to
// move in check.
constexpr int32_t FEN_ILLEGAL_POSITION = -8;
// More men than the slots hold: more than eight pawns, or more pieces beyond
// the usual set than pawns missing (say a third knight beside eight pawns).
// Every legal position fits.
constexpr int32_t FEN_NO_FREE_SLOT = -9;

// Sets the Game up from a FEN text of four to six fields separated by blanks
// (the clock and the move number may be left out: 0 and 1). Returns 0, or
// one of the FEN_ codes with a short English reason in *reason (when reason
// is not null). On failure the Game is left exactly as it was.
//
// On success the set-up is a set-up like the others (history, repetition
// table, pondering and en passant state reset, root_moves built), and:
// - castling states follow the castling field (see the reader);
// - an en passant square makes the capture legal and shows in write_fen as
//   after the real double push (only where a pawn stands beside it);
// - the half-move clock goes to search_position.halfmove_clock, a clock of
//   100 or more as 99;
// - the move number sets game.first_ply, so that game_last_ply numbers the
//   moves from it.
int32_t setup_from_full_fen(Game& game, std::string_view text, std::string* reason);

// What makes a position illegal for play, or nullptr when nothing does: not
// exactly one king of each colour, a pawn on the first or the last rank, or
// the side not to move in check. side is the side to move.
const char* position_problem(const Position& position, int32_t side);
// The same for the Game's position and side to move, as a set-up (edit mode,
// a position file) left it.
const char* position_problem(const Game& game);
