// Attack tests: whether a square is attacked by one side's men, and whether
// a move left the mover's king attacked (the legality test of move
// application and of the search). Each attacking slot is looked at once;
// the direction tables reject every slot not on a line or a knight's jump
// with the square before any ray is walked. The record may be a Position
// or anything with its square and board arrays; types are passed apart.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "board/position.h"
#include "board/side_traits.h"
#include "eval/start_tables.h"

// Walks from u along d while the squares are empty; true when t is reached.
inline bool ray_reaches(const int32_t* board, int32_t u, int32_t d, int32_t t) {
  do {
    u += d;
    if (u == t) return true;
  } while (board[u] == EMPTY);
  return false;
}

// Whether a man of side A in slots first_slot .. (A's last slot) attacks
// square t.
template <int32_t A, class Record>
bool attacks_square(const Record& r, const int32_t* type, int32_t t, int32_t first_slot = SideTraits<A>::FIRST_SLOT) {
  using Side = SideTraits<A>;
  for (int32_t g = first_slot; g <= Side::LAST_SLOT; ++g) {
    const int32_t u = r.square[g];
    if (u < 0) continue;
    const int32_t d = direction_table[u][t];
    if (d == 0) continue;
    const int32_t kind = type[g];
    switch (direction_kind[std::abs(d)]) {
      case DIRECTION_ORTHOGONAL:
        if (kind == QUEEN || kind == ROOK) {
          if (ray_reaches(r.board, u, d, t)) return true;
        } else if (kind == KING && u + d == t) {
          return true;
        }
        break;
      case DIRECTION_DIAGONAL:
        if (kind == QUEEN || kind == BISHOP) {
          if (ray_reaches(r.board, u, d, t)) return true;
        } else if (kind == Side::PAWN) {
          // A pawn takes one diagonal step forward.
          if (u + d == t && (d > 0) == Side::IS_WHITE) return true;
        } else if (kind == KING && u + d == t) {
          return true;
        }
        break;
      case DIRECTION_KNIGHT:
        if (kind == KNIGHT) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Whether `move`, just made by side Mover, left Mover's king attacked; a
// castling king must also not have passed over or left an attacked square
// (king square first, then the square passed over, then the start square).
template <int32_t Mover, class Record>
bool king_left_attacked(const Record& r, const int32_t* type, Move move) {
  constexpr int32_t THEM = Mover ^ 1;
  const int32_t king = r.square[SideTraits<Mover>::KING_SLOT];
  if (attacks_square<THEM>(r, type, king)) return true;
  const Move kind = move_kind(move);
  if (kind == CASTLE_KING_SIDE) return attacks_square<THEM>(r, type, king - 1) || attacks_square<THEM>(r, type, king - 2);
  if (kind == CASTLE_QUEEN_SIDE) return attacks_square<THEM>(r, type, king + 1) || attacks_square<THEM>(r, type, king + 2);
  return false;
}
