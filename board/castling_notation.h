// How the interfaces name castling in each variant. Standard chess writes it
// as the king's move (e1g1) or O-O / O-O-O; Chess960 as the king taking its
// own rook (UCI, and the coordinate move xboard sends: e1h1, b1a1) or
// O-O / O-O-O (xboard), since the king's move may be a one-step move, or no
// move at all.
#pragma once

#include "board/game.h"
#include "board/notation.h"
#include "board/position.h"

// The move that an interface's move names in the Game's position, given as
// the notation readers return it: in Chess960 the king of the side to move
// taking its own castling rook is castling on that rook's side, and the
// castling words of O-O and O-O-O (read as the standard king's move) become
// the castling of the king where it stands. Any other move, and every move
// in standard chess, is returned as it is.
Move castling_as_typed(const Game& game, Move typed);

// How UCI writes castling in the Game: the king taking its rook in Chess960.
UciCastling uci_castling_of(const Game& game);
