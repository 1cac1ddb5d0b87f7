// Sets of squares as 64-bit words (bit n for square n) and the few
// operations the evaluation needs on them. They are views built from the
// Position for one evaluation; the Position itself stays slot and board
// arrays.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/position.h"

using SquareSet = uint64_t;

constexpr SquareSet square_bit(int32_t sq) { return SquareSet{1} << sq; }

// The set of one square, indexed by the square + 1; entry 0, for a slot off
// the board (square -1), is empty.
inline constexpr std::array<SquareSet, 65> SQUARE_OR_NONE = [] {
  std::array<SquareSet, 65> sets{};
  for (int32_t sq = 0; sq < 64; ++sq) sets[sq + 1] = SquareSet{1} << sq;
  return sets;
}();
inline SquareSet square_or_none(int32_t sq) { return SQUARE_OR_NONE[sq + 1]; }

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

// The pawns of the pawn slots as sets of squares: the slots 8-15 (White)
// and 24-31 (Black) on the board whose type is still a pawn of their
// colour, and how many there are.
struct PawnSets {
  SquareSet white = 0;
  SquareSet black = 0;
  int32_t white_pawns = 0;
  int32_t black_pawns = 0;
};

inline PawnSets pawn_sets_of(const Position& p) {
  PawnSets s;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t w = p.square[SLOT_FIRST_PAWN + i];
    if (w >= 0 && p.type[SLOT_FIRST_PAWN + i] == WHITE_PAWN) {
      s.white |= square_bit(w);
      ++s.white_pawns;
    }
    const int32_t b = p.square[SLOT_FIRST_PAWN + BLACK_SLOT_OFFSET + i];
    if (b >= 0 && p.type[SLOT_FIRST_PAWN + BLACK_SLOT_OFFSET + i] == BLACK_PAWN) {
      s.black |= square_bit(b);
      ++s.black_pawns;
    }
  }
  return s;
}

// The men of the Position as sets: all of each colour, and the pawns (any
// slot whose type is a pawn of the colour) of each colour; besides, the
// slots of each colour on the board that are not pawns (bit n for slot
// first + n), the number of pawns, and the pawns of the pawn slots alone.
struct Occupancy {
  SquareSet men[2] = {0, 0};
  SquareSet pawns[2] = {0, 0};
  uint32_t pieces[2] = {0, 0};
  int32_t pawn_count[2] = {0, 0};
  PawnSets pawn_slots;
  SquareSet all() const { return men[WHITE] | men[BLACK]; }
};

template <int32_t Colour>
inline void add_colour(Occupancy& o, const Position& p) {
  constexpr int32_t first = Colour * BLACK_SLOT_OFFSET;
  constexpr int32_t pawn_type = Colour == WHITE ? WHITE_PAWN : BLACK_PAWN;
  SquareSet men = 0;
  uint32_t pieces = 0;
  // Pawns in the slots of the pieces (never, in a game) and in the pawn
  // slots, apart.
  SquareSet low_pawns = 0;
  int32_t low_count = 0;
  SquareSet slot_pawns = 0;
  int32_t slot_count = 0;
  for (int32_t i = 0; i < 16; ++i) {
    const int32_t sq = p.square[first + i];
    if (sq < 0) continue;
    const SquareSet bit = square_bit(sq);
    men |= bit;
    if (p.type[first + i] != pawn_type) {
      pieces |= 1u << i;
    } else if (i < SLOT_FIRST_PAWN) {
      low_pawns |= bit;
      ++low_count;
    } else {
      slot_pawns |= bit;
      ++slot_count;
    }
  }
  o.men[Colour] = men;
  o.pawns[Colour] = low_pawns | slot_pawns;
  o.pieces[Colour] = pieces;
  o.pawn_count[Colour] = low_count + slot_count;
  (Colour == WHITE ? o.pawn_slots.white : o.pawn_slots.black) = slot_pawns;
  (Colour == WHITE ? o.pawn_slots.white_pawns : o.pawn_slots.black_pawns) = slot_count;
}

inline Occupancy occupancy_of(const Position& p) {
  Occupancy o;
  add_colour<WHITE>(o, p);
  add_colour<BLACK>(o, p);
  return o;
}
