// The polyglot key of a position: the 64-bit key by which books in the
// polyglot format, which most interfaces and many engines read, find a
// position. It is the exclusive or of the format's published random numbers
// for each man on its square, for each castling right still held, for the
// file of a pawn just pushed two squares when a pawn of the side to move
// stands beside it (whether or not the capture would be legal), and one for
// White to move. The Game's en passant square follows that same rule, so it
// gives the file.
#pragma once

#include <array>
#include <cstdint>

#include "board/game.h"
#include "board/position.h"

// The format's 781 numbers: 768 for a man on a square (64 x its kind: black
// pawn 0, white pawn 1, black knight 2, white knight 3, ... white king 11,
// + 8 x rank + file), then the castling rights (White king side, White
// queen side, Black king side, Black queen side), the en passant files a to
// h, and White to move.
constexpr int32_t POLYGLOT_CASTLING_OFFSET = 768;
constexpr int32_t POLYGLOT_EN_PASSANT_OFFSET = 772;
constexpr int32_t POLYGLOT_TURN_OFFSET = 780;
extern const std::array<uint64_t, 781> POLYGLOT_RANDOM;

// The key of the men on `board` (slots, typed by `type`), the castling
// states, the side to move and the en passant square (0 for none, else the
// square a capture there would reach).
uint64_t polyglot_key(const int32_t board[64], const int32_t type[33], const int32_t castling[4], int32_t side,
                      int32_t ep_square);
// The Game's position.
uint64_t polyglot_key(const Game& game);
// A Position with the given side to move and en passant square.
uint64_t polyglot_key(const Position& position, int32_t side, int32_t ep_square);
