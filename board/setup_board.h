// The scratch board of the set-ups: every loader places its men on one
// through the same slot rules and installs it only when the whole load
// succeeded, so that a failed load leaves the Game as it was.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/position.h"

// The board fields of the Game that a set-up fills.
struct SetupBoard {
  int32_t square[32];
  int32_t board[64];
  int32_t type[33];
  int32_t value[32];
  int32_t castling[4];
};

// A copy of the Game's board fields.
SetupBoard board_of_game(const Game& game);
// Every slot off the board, every value 0, every square empty.
void clear_for_loading(SetupBoard& b);
// Places a man of the given type on a square by the slot rules; false when
// no slot is free or the square is off the board or taken. Any type above
// KNIGHT places a pawn of the colour.
bool place_piece(SetupBoard& b, int32_t colour, int32_t type, int32_t square);
// With its king on its initial square, a rook on a corner of the home rank
// takes the rook slot of that corner, whatever rook the slot went to first.
void give_home_rooks_their_slots(SetupBoard& b);
// The rook of the colour of slot `wanted` on `square` takes that rook slot:
// it trades slots with whichever man holds it (also a rook), who takes the
// slot the rook had, or none when the slot was free. Nothing happens when no
// rook of that colour stands there.
void give_rook_its_slot(SetupBoard& b, int32_t square, int32_t wanted);
bool kings_on_board(const SetupBoard& b);
// Piece type of an English letter (either case: K, Q, R, B, N, P), or -1.
int32_t type_of_english_letter(char c);
// Castling states derived from where the kings and rooks stand: a side may
// castle where its king and that rook are on their initial squares; a king
// that may castle on neither side is taken to have castled on its wing.
void castling_from_squares(int32_t* castling, const int32_t* square);
// The same for the board's own castling states.
void castling_from_squares(SetupBoard& b);
// The common last step of the set-ups: installs the board, resets the
// per-game state, forgets the counted positions and lists the moves of the
// side to move. Returns 0, or ILLEGAL (the position installed as over) when
// a king is missing or the side not to move is in check.
int32_t finish_setup(Game& game, const SetupBoard& loaded, int32_t side);
