// What differs between the two colours, as compile-time data: every
// mirror-image twin (move application, the search node, copy-make, the
// generators and orderings) is written once as a template on the colour
// and reads everything that flips from here.
#pragma once

#include <cstdint>

#include "board/position.h"

template <int32_t Us>
struct SideTraits {
  static constexpr int32_t THEM = Us ^ 1;
  static constexpr bool IS_WHITE = Us == WHITE;
  static constexpr int32_t FIRST_SLOT = IS_WHITE ? 0 : BLACK_SLOT_OFFSET;
  static constexpr int32_t LAST_SLOT = FIRST_SLOT + 15;
  static constexpr int32_t KING_SLOT = FIRST_SLOT + SLOT_KING;
  static constexpr int32_t QUEEN_ROOK_SLOT = FIRST_SLOT + SLOT_QUEEN_ROOK;
  static constexpr int32_t KING_ROOK_SLOT = FIRST_SLOT + SLOT_KING_ROOK;
  static constexpr int32_t CLASS = IS_WHITE ? WHITE_CLASS : BLACK_CLASS;
  static constexpr int32_t PAWN = IS_WHITE ? WHITE_PAWN : BLACK_PAWN;
  // material is White minus Black.
  static constexpr int32_t MATERIAL_SIGN = IS_WHITE ? 1 : -1;
  // One step forward for a pawn of this colour.
  static constexpr int32_t FORWARD = IS_WHITE ? 8 : -8;
  static constexpr int32_t KING_SIDE_STATE = IS_WHITE ? WHITE_KING_SIDE : BLACK_KING_SIDE;
  static constexpr int32_t QUEEN_SIDE_STATE = IS_WHITE ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE;
  static constexpr int32_t BACK_RANK = IS_WHITE ? 0 : 56;  // the a-file corner of the home rank
  static constexpr Move CASTLE_KING_SIDE_MOVE = IS_WHITE ? WHITE_CASTLE_KING_SIDE : BLACK_CASTLE_KING_SIDE;
  static constexpr Move CASTLE_QUEEN_SIDE_MOVE = IS_WHITE ? WHITE_CASTLE_QUEEN_SIDE : BLACK_CASTLE_QUEEN_SIDE;
  // Rank indexes (0 = first rank) seen from this colour.
  static constexpr int32_t relative_rank(int32_t r) { return IS_WHITE ? r : 7 - r; }
  static constexpr int32_t SEVENTH_RANK = relative_rank(6);
  static constexpr int32_t LAST_RANK = relative_rank(7);
  static constexpr int32_t DOUBLE_PUSH_FROM_RANK = relative_rank(1);
  static constexpr int32_t DOUBLE_PUSH_TO_RANK = relative_rank(3);
};

constexpr int32_t slot_class(int32_t board_entry) { return board_entry & SLOT_CLASS_MASK; }
constexpr int32_t EMPTY_CLASS = EMPTY & SLOT_CLASS_MASK;

// A value in whole pawns, as the search compares material: the value in
// sixteenths shifted down, then divided by 25, truncating toward zero.
constexpr int32_t whole_pawns(int32_t value) { return (value >> 4) / 25; }
