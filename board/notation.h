// Move notation: coordinate text in and out, and standard algebraic notation
// (without check marks) for the game log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/position.h"

// The piece letters of notation output, indexed by piece type. They start as
// the French letters; start-up switches them to the English ones before any
// move is written.
extern const char* piece_letters;
void use_english_piece_letters();

// Upper-cases text in place and reads a move from its start: coordinate
// squares with an optional promotion letter (English or French, with or
// without '='), an "EP" mark, or castling as O-O / O-O-O (letters or zeros)
// for the given side. Returns 0 when the text is not a move. The move is not
// checked against any position.
Move parse_move(std::string& text, int32_t side);

// Coordinate text of a move: at most five characters and a terminating zero.
constexpr int32_t MOVE_TEXT_SIZE = 6;
void format_move(Move move, char* buffer);
std::string format_move(Move move);

// The long algebraic form of UCI: the two squares and, for a promotion, the
// new piece's lower-case letter (e7e8q); castling is the king's move (e1g1),
// in Chess960 the king taking its rook (e1h1); en passant is the pawn's
// move. No castling words, no upper case, no marks.
// parse_uci_move returns 0 when the text is not of that form; the move is
// not checked against any position (its kind is NORMAL or a promotion: the
// listed move of a position supplies castling and en passant).
Move parse_uci_move(std::string_view text);
// How castling is written: the king's move, or in Chess960 the king taking
// its own rook, whose start square rook_square holds by castling state index
// (the Game's castling_rook).
struct UciCastling {
  bool king_takes_rook = false;
  int32_t rook_square[4] = {7, 63, 0, 56};
};
std::string format_uci_move(Move move, const UciCastling& castling = UciCastling{});

// Appends the algebraic notation of move and one blank. list holds the moves
// of position, the position before the move. Appends nothing when the move
// is not among them.
void append_san(std::string& buffer, Move move, const MoveList& list, const Position& position);
