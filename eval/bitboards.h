// The men of a Position as sets of squares, as the evaluation reads them:
// views built from the Position for one evaluation.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/position.h"
#include "board/square_sets.h"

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
  // Of those, the slots 0-7 whose man is of the type the slot starts the
  // game with (king, queen, rook, rook, bishop, bishop, knight, knight), as
  // in every game.
  uint32_t own_type_pieces[2] = {0, 0};
  int32_t pawn_count[2] = {0, 0};
  PawnSets pawn_slots;
  SquareSet all() const { return men[WHITE] | men[BLACK]; }
};

// The number of bits in a byte.
inline constexpr std::array<uint8_t, 256> BYTE_COUNT = [] {
  std::array<uint8_t, 256> counts{};
  for (uint32_t m = 0; m < 256; ++m) counts[m] = static_cast<uint8_t>(std::popcount(m));
  return counts;
}();

// Slot by slot, for any assignment of types to slots.
template <int32_t Colour>
inline void add_colour_slot_by_slot(Occupancy& o, const Position& p) {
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

// The value, kept in a general register. A run of table lookups indexed by
// such values stays one load and one or each: left to itself, the compiler
// turns it into vector code that gathers the entries at several times the
// cost.
inline int64_t scalar(int32_t value) {
  int64_t wide = value;
#if defined(__GNUC__)
  asm("" : "+r"(wide));
#endif
  return wide;
}

// A colour's sixteen slots as bit masks (bit i for slot first + i): those
// off the board, and those whose type is the one the slot starts the game
// with (the piece's for the slots 0-7, the colour's pawn for the pawn slots).
struct SlotMasks {
  uint32_t off_board;
  uint32_t start_type;
};

// The types the slots of a colour start the game with.
template <int32_t Colour>
inline constexpr int32_t START_SLOT_TYPES[16] = {
    KING, QUEEN, ROOK, ROOK, BISHOP, BISHOP, KNIGHT, KNIGHT,
    Colour == WHITE ? WHITE_PAWN : BLACK_PAWN, Colour == WHITE ? WHITE_PAWN : BLACK_PAWN,
    Colour == WHITE ? WHITE_PAWN : BLACK_PAWN, Colour == WHITE ? WHITE_PAWN : BLACK_PAWN,
    Colour == WHITE ? WHITE_PAWN : BLACK_PAWN, Colour == WHITE ? WHITE_PAWN : BLACK_PAWN,
    Colour == WHITE ? WHITE_PAWN : BLACK_PAWN, Colour == WHITE ? WHITE_PAWN : BLACK_PAWN};

template <int32_t Colour>
inline SlotMasks slot_masks(const Position& p) {
  constexpr int32_t first = Colour * BLACK_SLOT_OFFSET;
  const int32_t* start = START_SLOT_TYPES<Colour>;
#if defined(__SSE2__)
  // Four slots to a vector. Packing with saturation keeps each word's sign,
  // so the byte mask has the sign of every square (-1 off the board) and of
  // every type comparison.
  const auto load = [](const int32_t* words) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words)); };
  const auto signs = [](__m128i a, __m128i b, __m128i c, __m128i d) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d))));
  };
  const int32_t* sq = p.square + first;
  const int32_t* ty = p.type + first;
  const auto same = [&](int32_t i) { return _mm_cmpeq_epi32(load(ty + i), load(start + i)); };
  return {signs(load(sq), load(sq + 4), load(sq + 8), load(sq + 12)), signs(same(0), same(4), same(8), same(12))};
#else
  SlotMasks m{0, 0};
  for (int32_t i = 0; i < 16; ++i) {
    m.off_board |= static_cast<uint32_t>(p.square[first + i] < 0) << i;
    m.start_type |= static_cast<uint32_t>(p.type[first + i] == start[i]) << i;
  }
  return m;
#endif
}

// The sets of a colour as in every game: each man of the slots 0-7 of its
// slot's type. Then the pawns are the men of the pawn slots of the pawn
// type (the others came from promotions) and the pieces all other men, and
// the masks of the slots say which is which.
template <int32_t Colour>
inline void add_colour_as_in_game(Occupancy& o, const SlotMasks& m, SquareSet men, SquareSet pawns) {
  const uint32_t on_board = ~m.off_board & 0xFFFFu;
  const uint32_t pawn_slots = on_board & m.start_type & 0xFF00u;
  const int32_t pawn_count = BYTE_COUNT[pawn_slots >> SLOT_FIRST_PAWN];
  o.men[Colour] = men;
  o.pawns[Colour] = pawns;
  o.pieces[Colour] = on_board & ~pawn_slots;
  o.own_type_pieces[Colour] = on_board & 0xFFu;
  o.pawn_count[Colour] = pawn_count;
  (Colour == WHITE ? o.pawn_slots.white : o.pawn_slots.black) = pawns;
  (Colour == WHITE ? o.pawn_slots.white_pawns : o.pawn_slots.black_pawns) = pawn_count;
}

// Any man of the slots 0-7 of another type than its slot's: slot by slot.
inline bool piece_slots_changed(const SlotMasks& m) { return (~m.off_board & ~m.start_type & 0xFFu) != 0; }

template <int32_t Colour>
inline void add_colour_slot_by_slot_with_masks(Occupancy& o, const Position& p, const SlotMasks& m) {
  add_colour_slot_by_slot<Colour>(o, p);
  o.own_type_pieces[Colour] = o.pieces[Colour] & m.start_type & 0xFFu;
}

// The squares read from the slots.
template <int32_t Colour>
inline void add_colour(Occupancy& o, const Position& p) {
  constexpr int32_t first = Colour * BLACK_SLOT_OFFSET;
  const SlotMasks m = slot_masks<Colour>(p);
  if (piece_slots_changed(m)) return add_colour_slot_by_slot_with_masks<Colour>(o, p, m);
  SquareSet pieces = 0;
  SquareSet pawns = 0;
  for (int32_t i = 0; i < SLOT_FIRST_PAWN; ++i) {
    pieces |= square_or_none(scalar(p.square[first + i]));
    pawns |= square_or_none(scalar(p.square[first + SLOT_FIRST_PAWN + i]));
  }
  // Promoted pieces in the pawn slots.
  const uint32_t promoted_slots = ~m.off_board & ~m.start_type & 0xFFFFu;
  for (uint32_t promoted = promoted_slots; promoted != 0; promoted &= promoted - 1) {
    const SquareSet bit = square_bit(p.square[first + std::countr_zero(promoted)]);
    pawns &= ~bit;
    pieces |= bit;
  }
  add_colour_as_in_game<Colour>(o, m, pieces | pawns, pawns);
}

// The men of the Position as sets. Out of line, so that the evaluation that
// calls it keeps its own registers for its terms.
Occupancy occupancy_of(const Position& p);

// The same where the men are known as sets already (the search keeps them
// beside each node's Position): only the masks of the slots are read from
// the Position.
struct BoardSets;
Occupancy occupancy_of(const Position& p, const BoardSets& sets);
