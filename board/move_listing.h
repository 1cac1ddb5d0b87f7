// Listing the pseudo-legal moves of one side, slot by slot, then en passant
// and castling. Moves into or through check are listed too: whoever applies
// a move tests the king afterwards. Shared by move application and the
// search's full generation, so both see the same moves in the same order.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/side_traits.h"
#include "eval/start_tables.h"

// Appends a pawn's move, as four words (queen, rook, bishop, knight) when it
// reaches the last rank.
inline Move* add_pawn_move(Move* out, int32_t from, int32_t to, int32_t flags) {
  const Move move = make_move(from, to);
  if (flags & PAWN_LAST_RANK) {
    *out++ = move | PROMOTE_QUEEN;
    *out++ = move | PROMOTE_ROOK;
    *out++ = move | PROMOTE_BISHOP;
    *out++ = move | PROMOTE_KNIGHT;
  } else {
    *out++ = move;
  }
  return out;
}

// Lists the en passant captures of side Us in p into out and returns the
// end: only right after the opponent's double push (`incoming`), the pawn on
// the lower file first.
template <int32_t Us>
Move* list_en_passant(const Position& p, Move incoming, Move* out) {
  using Own = SideTraits<Us>;
  using Them = SideTraits<Us ^ 1>;
  if (incoming == 0) return out;
  const int32_t from = move_from(incoming);
  const int32_t to = move_to(incoming);
  if (p.type[p.board[to]] == Them::PAWN && rank_of(from) == Them::DOUBLE_PUSH_FROM_RANK &&
      rank_of(to) == Them::DOUBLE_PUSH_TO_RANK) {
    const int32_t passed = to - Them::FORWARD;
    if (file_of(to) != 0 && p.type[p.board[to - 1]] == Own::PAWN) *out++ = make_move(to - 1, passed, EN_PASSANT);
    if (file_of(to) != 7 && p.type[p.board[to + 1]] == Own::PAWN) *out++ = make_move(to + 1, passed, EN_PASSANT);
  }
  return out;
}

// Lists the moves of side Us in p into out and returns the end; `incoming`
// is the opponent's last move (0 for none), which decides en passant. At
// most MAX_LISTED_MOVES words are written; no terminating 0.
template <int32_t Us>
Move* list_pseudo_legal_moves(const Position& p, Move incoming, Move* out) {
  using Own = SideTraits<Us>;
  using Them = SideTraits<Us ^ 1>;
  for (int32_t g = Own::FIRST_SLOT; g <= Own::LAST_SLOT; ++g) {
    const int32_t sq = p.square[g];
    if (sq < 0) continue;
    const int32_t kind = p.type[g];
    if (kind == Own::PAWN) {
      // A blocked push skips by its skip, so a blocked single push drops the
      // double push as well.
      const PawnMoveEntry* e = pawn_move_table[Us][sq].data();
      while (e->target >= 0) {
        const int32_t occupant = p.board[e->target];
        if (e->flags & PAWN_PUSH) {
          if (occupant == EMPTY) {
            out = add_pawn_move(out, sq, e->target, e->flags);
            ++e;
          } else {
            e += e->skip;
          }
        } else {
          if (slot_class(occupant) == Them::CLASS) out = add_pawn_move(out, sq, e->target, e->flags);
          ++e;
        }
      }
    } else {
      // Along a ray: empty squares are listed, the first occupied one ends
      // the ray and is listed when it holds an enemy man.
      const PieceMoveEntry* e = piece_move_table[kind][sq].data();
      while (e->target >= 0) {
        const int32_t occupant_class = slot_class(p.board[e->target]);
        if (occupant_class == EMPTY_CLASS) {
          *out++ = make_move(sq, e->target);
          ++e;
        } else {
          if (occupant_class == Them::CLASS) *out++ = make_move(sq, e->target);
          e += e->skip;
        }
      }
    }
  }

  out = list_en_passant<Us>(p, incoming, out);

  // Castling: the squares between king and rook must be empty; whether the
  // king passes through an attack is left to the legality test.
  constexpr int32_t back = Own::BACK_RANK;
  if (p.castling[Own::KING_SIDE_STATE] == CASTLING_ALLOWED && p.board[back + 5] == EMPTY &&
      p.board[back + 6] == EMPTY)
    *out++ = Own::CASTLE_KING_SIDE_MOVE;
  if (p.castling[Own::QUEEN_SIDE_STATE] == CASTLING_ALLOWED && p.board[back + 3] == EMPTY &&
      p.board[back + 2] == EMPTY && p.board[back + 1] == EMPTY)
    *out++ = Own::CASTLE_QUEEN_SIDE_MOVE;
  return out;
}
