// Castling on any arrangement of the home rank. Standard chess has the king
// on the e-file and the rooks in the corners; Chess960 stands the king
// anywhere between its two rooks. Castling ends the same in both: the king
// on the g- or c-file, the rook beside it on the f- or d-file. Either man
// may already stand where it ends.
//
// While a castling right is held, its king and its rook have not moved: the
// king's slot and the castling rook's slot (the king's rook for the king
// side, the queen's rook for the queen side) stand on their start squares,
// so the Position itself says where castling starts. The castling move is
// written as the king's move, from its square to the g- or c-file, with the
// castling kind: every standard castling word is the one it always was.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"
#include "board/side_traits.h"
#include "board/square_sets.h"

constexpr bool is_castling(Move m) {
  const Move kind = move_kind(m);
  return kind == CASTLE_KING_SIDE || kind == CASTLE_QUEEN_SIDE;
}

// Where castling ends, by side (0 king side, 1 queen side): files.
constexpr int32_t CASTLED_KING_FILE[2] = {6, 2};
constexpr int32_t CASTLED_ROOK_FILE[2] = {5, 3};

namespace castling_tables {

constexpr uint32_t files_between(int32_t a, int32_t b) {
  uint32_t files = 0;
  for (int32_t f = a < b ? a : b; f <= (a < b ? b : a); ++f) files |= 1u << f;
  return files;
}

// The files of the home rank that must be empty to castle on each side with
// the king on one file and the rook on another: every square the king or
// the rook passes or ends on, but those two men's own.
constexpr std::array<std::array<std::array<uint8_t, 8>, 8>, 2> build_paths() {
  std::array<std::array<std::array<uint8_t, 8>, 8>, 2> paths{};
  for (int32_t side = 0; side < 2; ++side)
    for (int32_t king = 0; king < 8; ++king)
      for (int32_t rook = 0; rook < 8; ++rook) {
        const uint32_t files = files_between(king, CASTLED_KING_FILE[side]) | files_between(rook, CASTLED_ROOK_FILE[side]);
        paths[side][king][rook] = static_cast<uint8_t>(files & ~((1u << king) | (1u << rook)));
      }
  return paths;
}

}  // namespace castling_tables

inline constexpr std::array<std::array<std::array<uint8_t, 8>, 8>, 2> CASTLING_PATH_FILES =
    castling_tables::build_paths();

// One side of castling for the colour Us: its state, its rook's slot, where
// king and rook end, and the squares that must be empty.
template <int32_t Us, bool KingSide>
struct CastlingSide {
  using Own = SideTraits<Us>;
  static constexpr int32_t SIDE = KingSide ? 0 : 1;
  static constexpr int32_t STATE = KingSide ? Own::KING_SIDE_STATE : Own::QUEEN_SIDE_STATE;
  static constexpr int32_t ROOK_SLOT = KingSide ? Own::KING_ROOK_SLOT : Own::QUEEN_ROOK_SLOT;
  static constexpr int32_t KING_TO = Own::BACK_RANK + CASTLED_KING_FILE[SIDE];
  static constexpr int32_t ROOK_TO = Own::BACK_RANK + CASTLED_ROOK_FILE[SIDE];
  static constexpr Move KIND = KingSide ? CASTLE_KING_SIDE : CASTLE_QUEEN_SIDE;
  // king and rook: their squares on the home rank.
  static SquareSet path(int32_t king, int32_t rook) {
    return SquareSet{CASTLING_PATH_FILES[SIDE][file_of(king)][file_of(rook)]} << Own::BACK_RANK;
  }
};

// The castling state index of a castling move: its colour by the rank of
// the king's square, its side by its kind.
constexpr int32_t castling_state_of(Move castle) {
  const bool white = move_from(castle) < 8;
  if (move_kind(castle) == CASTLE_KING_SIDE) return white ? WHITE_KING_SIDE : BLACK_KING_SIDE;
  return white ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE;
}

// The slot of the rook that castles under a castling state index.
constexpr int32_t castling_rook_slot(int32_t state) {
  const int32_t base = state == BLACK_KING_SIDE || state == BLACK_QUEEN_SIDE ? BLACK_SLOT_OFFSET : 0;
  return base + (state == WHITE_KING_SIDE || state == BLACK_KING_SIDE ? SLOT_KING_ROOK : SLOT_QUEEN_ROOK);
}

// The start squares of the castling rooks of the standard arrangement, by
// castling state index.
inline constexpr int32_t STANDARD_CASTLING_ROOKS[4] = {7, 63, 0, 56};
