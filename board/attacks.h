// Attack tests: whether a square is attacked by one side's men, and whether
// a move left the mover's king attacked (the legality test). They come in
// two forms that give the same answers:
// - on the slot and board arrays, for move application: each attacking slot
//   is looked at once, and the direction tables reject every slot not on a
//   line or a knight's jump with the square before any ray is walked. The
//   record may be a Position or anything with its square and board arrays;
//   types are passed apart.
// - on BoardSets, the men as sets of squares, for the search, which keeps
//   those sets beside each node's Position: from the square outwards, a
//   knight's jumps, the two pawn squares, and along each line that holds an
//   attacker of its kind, the first man met.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "board/castling.h"
#include "board/position.h"
#include "board/side_traits.h"
#include "board/square_sets.h"
#include "board/start_tables.h"

// The men of a Position as sets of squares: each colour's men, and each
// colour's men of each type (a colour's pawns under its own pawn type). The
// last entry of each colour's row belongs to no type; it keeps a board entry
// without a man (type -1, masked to 7) from touching the others.
struct BoardSets {
  SquareSet men[2];
  SquareSet of_type[2][8];
  SquareSet occupied() const { return men[WHITE] | men[BLACK]; }
};
constexpr int32_t TYPE_ROW_MASK = 7;

inline BoardSets board_sets_of(const Position& p) {
  BoardSets s{};
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t sq = p.square[slot];
    if (sq < 0) continue;
    const int32_t colour = is_white_slot(slot) ? WHITE : BLACK;
    s.men[colour] |= square_bit(sq);
    s.of_type[colour][p.type[slot] & TYPE_ROW_MASK] |= square_bit(sq);
  }
  return s;
}

inline bool operator==(const BoardSets& a, const BoardSets& b) {
  for (int32_t c = WHITE; c <= BLACK; ++c) {
    if (a.men[c] != b.men[c]) return false;
    for (int32_t t = 0; t <= TYPE_ROW_MASK; ++t)
      if (a.of_type[c][t] != b.of_type[c][t]) return false;
  }
  return true;
}

namespace attack_tables {

constexpr bool on_board(int32_t file, int32_t rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The squares a pawn of each colour on each square attacks.
constexpr std::array<std::array<SquareSet, 64>, 2> build_pawn_attacks() {
  std::array<std::array<SquareSet, 64>, 2> sets{};
  for (int32_t sq = 0; sq < 64; ++sq)
    for (int32_t colour = WHITE; colour <= BLACK; ++colour) {
      const int32_t rank = rank_of(sq) + (colour == WHITE ? 1 : -1);
      for (int32_t file : {file_of(sq) - 1, file_of(sq) + 1})
        if (on_board(file, rank)) sets[colour][sq] |= square_bit(rank * 8 + file);
    }
  return sets;
}

// The squares of the four orthogonal or the four diagonal lines from each
// square, on an empty board.
constexpr std::array<SquareSet, 64> build_lines(bool diagonal) {
  std::array<SquareSet, 64> sets{};
  for (int32_t sq = 0; sq < 64; ++sq)
    for (int32_t dir = 0; dir < 4; ++dir) {
      const int32_t df = diagonal ? (dir & 1 ? 1 : -1) : (dir == 0 ? 1 : dir == 1 ? -1 : 0);
      const int32_t dr = diagonal ? (dir & 2 ? 1 : -1) : (dir == 2 ? 1 : dir == 3 ? -1 : 0);
      for (int32_t f = file_of(sq) + df, r = rank_of(sq) + dr; on_board(f, r); f += df, r += dr)
        sets[sq] |= square_bit(r * 8 + f);
    }
  return sets;
}

}  // namespace attack_tables

inline constexpr std::array<std::array<SquareSet, 64>, 2> PAWN_ATTACKS = attack_tables::build_pawn_attacks();
inline constexpr std::array<SquareSet, 64> ORTHOGONAL_LINES = attack_tables::build_lines(false);
inline constexpr std::array<SquareSet, 64> DIAGONAL_LINES = attack_tables::build_lines(true);

// The nearest square of a set along ray `ray` of move_sets (rays of even
// number run towards higher squares).
template <int32_t Ray>
inline int32_t nearest_on_ray(SquareSet met) {
  return Ray % 2 == 0 ? lowest_square(met) : highest_square_on_line<RAY_STEPS[Ray]>(met);
}

// Whether one of `sliders` is the first man met from t along one of the
// rays First..Last.
template <int32_t Ray, int32_t Last>
inline bool slider_meets(int32_t t, SquareSet occupied, SquareSet sliders) {
  const SquareSet line = move_sets.ray[t][Ray];
  if ((line & sliders) != 0 && (sliders & square_bit(nearest_on_ray<Ray>(line & occupied))) != 0) return true;
  if constexpr (Ray < Last) return slider_meets<Ray + 1, Last>(t, occupied, sliders);
  return false;
}

// Whether a man of side A attacks square t; with KingToo false A's king is
// left out (no king gives check).
template <int32_t A, bool KingToo = true>
inline bool square_attacked(const BoardSets& s, int32_t t) {
  const SquareSet* a = s.of_type[A];
  // A's pawns that attack t stand where a pawn of the other colour on t
  // would attack.
  const SquareSet steppers = (move_sets.knight[t] & a[KNIGHT]) | (PAWN_ATTACKS[A ^ 1][t] & a[SideTraits<A>::PAWN]) |
                             (KingToo ? move_sets.king[t] & a[KING] : 0);
  if (steppers != 0) return true;
  const SquareSet occupied = s.occupied();
  const SquareSet straight = a[QUEEN] | a[ROOK];
  if ((ORTHOGONAL_LINES[t] & straight) != 0 && slider_meets<FIRST_ROOK_RAY, FIRST_BISHOP_RAY - 1>(t, occupied, straight))
    return true;
  const SquareSet diagonal = a[QUEEN] | a[BISHOP];
  return (DIAGONAL_LINES[t] & diagonal) != 0 && slider_meets<FIRST_BISHOP_RAY, RAY_COUNT - 1>(t, occupied, diagonal);
}

// Whether side Mover's castling `move` starts in check or passes over an
// attacked square, in the position before it (`before`): its king's start
// square, also where the king stays on it, and every square between that
// and its end square. The end square itself is tested after the move, as
// every king's square is: the rook may shield it there, or may have
// shielded it before.
template <int32_t Mover>
inline bool castling_passes_attack(const BoardSets& before, Move move) {
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  // The start square even where the king stays on it: its rook may come
  // between it and a checking man.
  if (square_attacked<Mover ^ 1>(before, from)) return true;
  const int32_t step = to > from ? 1 : -1;
  for (int32_t sq = from + step; from != to && sq != to; sq += step)
    if (square_attacked<Mover ^ 1>(before, sq)) return true;
  return false;
}

// Whether `move`, just made by side Mover, whose king now stands on `king`,
// left that king attacked in the position of `s`; a castling king must also
// not have started in check or passed over an attacked square in the
// position before the move, `before`.
template <int32_t Mover>
inline bool king_exposed(const BoardSets& s, int32_t king, Move move, const BoardSets& before) {
  constexpr int32_t THEM = Mover ^ 1;
  if (square_attacked<THEM>(s, king)) return true;
  if (is_castling(move)) [[unlikely]]
    return castling_passes_attack<Mover>(before, move);
  return false;
}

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

// Whether `move`, just made by side Mover, left Mover's king attacked (in
// the record `after`); a castling king must also not have started in check
// or passed over an attacked square in the record before the move,
// `before` (the start square first, the square next to the end square
// last). The opponent's types are the same in both.
template <int32_t Mover, class After, class Before>
bool king_left_attacked(const After& after, const int32_t* type, Move move, const Before& before) {
  constexpr int32_t THEM = Mover ^ 1;
  const int32_t king = after.square[SideTraits<Mover>::KING_SLOT];
  if (attacks_square<THEM>(after, type, king)) return true;
  if (is_castling(move)) {
    const int32_t from = move_from(move);
    if (attacks_square<THEM>(before, type, from)) return true;
    const int32_t step = king > from ? 1 : -1;
    for (int32_t sq = from + step; from != king && sq != king; sq += step)
      if (attacks_square<THEM>(before, type, sq)) return true;
  }
  return false;
}
