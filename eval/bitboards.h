// Sets of squares as 64-bit words (bit n for square n) and the few
// operations the evaluation needs on them. They are views built from the
// Position for one evaluation; the Position itself stays slot and board
// arrays.
#pragma once

#include <bit>
#include <cstdint>

#include "board/position.h"

using SquareSet = uint64_t;

constexpr SquareSet square_bit(int32_t sq) { return SquareSet{1} << sq; }

constexpr SquareSet FILE_A_SQUARES = 0x0101010101010101ull;
constexpr SquareSet FILE_H_SQUARES = 0x8080808080808080ull;

// The number of squares in the set. Written out rather than left to
// std::popcount, which without a popcount instruction in the target becomes
// a library call.
constexpr int32_t count_squares(SquareSet s) {
  s = s - ((s >> 1) & 0x5555555555555555ull);
  s = (s & 0x3333333333333333ull) + ((s >> 2) & 0x3333333333333333ull);
  s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int32_t>((s * 0x0101010101010101ull) >> 56);
}

// The lowest and the highest square of a set that is not empty.
constexpr int32_t lowest_square(SquareSet s) { return std::countr_zero(s); }
constexpr int32_t highest_square(SquareSet s) { return 63 - std::countl_zero(s); }

// The men of the Position as sets: all of each colour, and the pawns (slots
// whose type is still a pawn) of each colour.
struct Occupancy {
  SquareSet men[2] = {0, 0};
  SquareSet pawns[2] = {0, 0};
  SquareSet all() const { return men[WHITE] | men[BLACK]; }
};

inline Occupancy occupancy_of(const Position& p) {
  Occupancy o;
  for (int32_t colour = WHITE; colour <= BLACK; ++colour) {
    const int32_t first = colour * BLACK_SLOT_OFFSET;
    const int32_t pawn_type = colour == WHITE ? WHITE_PAWN : BLACK_PAWN;
    SquareSet men = 0;
    SquareSet pawns = 0;
    for (int32_t slot = first; slot < first + 16; ++slot) {
      const int32_t sq = p.square[slot];
      // Off the board (-1): no bit.
      const SquareSet bit = static_cast<SquareSet>(sq >= 0) << (sq & 63);
      men |= bit;
      if (p.type[slot] == pawn_type) pawns |= bit;
    }
    o.men[colour] = men;
    o.pawns[colour] = pawns;
  }
  return o;
}
