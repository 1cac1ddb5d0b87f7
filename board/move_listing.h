// Listing the pseudo-legal moves of one side, slot by slot (each man's moves
// in the order of his move list), then en passant and castling. Moves into
// or through check are listed too: whoever applies a move tests the king
// afterwards. Shared by move application and the search's full generation,
// so both see the same moves in the same order. The walks along the rays
// find the first man met from the men as sets of squares.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/position.h"
#include "board/side_traits.h"
#include "board/square_sets.h"
#include "board/start_tables.h"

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

// The moves of a slider on `from` along its rays Ray..Last, in the order of
// its move list: on each ray the empty squares nearest first, then the
// first man met when he is an enemy.
template <int32_t Ray, int32_t Last>
[[gnu::always_inline]] inline Move* slider_moves(Move* out, int32_t from, SquareSet occupied, SquareSet enemy) {
  constexpr int32_t STEP = RAY_STEPS[Ray];
  const SquareSet met = move_sets.ray[from][Ray] & occupied;
  int32_t count = move_sets.ray_length[from][Ray];
  if (met != 0) {
    const int32_t first = nearest_on_ray<Ray>(met);
    count = (first - from) / STEP - 1 + static_cast<int32_t>((enemy >> first) & 1);
  }
  Move word = make_move(from, from);
  for (int32_t k = 0; k < count; ++k) {
    word += static_cast<Move>(STEP * 64);
    *out++ = word;
  }
  if constexpr (Ray < Last) return slider_moves<Ray + 1, Last>(out, from, occupied, enemy);
  return out;
}

// The moves of the man of side Us in slot g on sq, whose type is Kind (a
// pawn of side Us for any type above KNIGHT).
template <int32_t Us, int32_t Kind>
[[gnu::always_inline]] inline Move* typed_moves(Move* out, const Position& p, int32_t sq, SquareSet own,
                                                SquareSet occupied) {
  using Them = SideTraits<Us ^ 1>;
  const SquareSet enemy = occupied & ~own;
  if constexpr (Kind == QUEEN) {
    return slider_moves<0, RAY_COUNT - 1>(out, sq, occupied, enemy);
  } else if constexpr (Kind == ROOK) {
    return slider_moves<FIRST_ROOK_RAY, FIRST_BISHOP_RAY - 1>(out, sq, occupied, enemy);
  } else if constexpr (Kind == BISHOP) {
    return slider_moves<FIRST_BISHOP_RAY, RAY_COUNT - 1>(out, sq, occupied, enemy);
  } else if constexpr (Kind == KING || Kind == KNIGHT) {
    // Every target that holds none of our men, in list order. The word is
    // written before it is known to count: the list always has room for
    // one more word.
    for (const PieceMoveEntry* e = piece_move_table[Kind][sq].data(); e->target >= 0; ++e) {
      *out = make_move(sq, e->target);
      out += static_cast<int32_t>(((own >> e->target) & 1) ^ 1);
    }
    return out;
  } else {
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
    return out;
  }
}

// The same for a man of any type.
template <int32_t Us>
inline Move* man_moves(Move* out, const Position& p, int32_t g, int32_t sq, SquareSet own, SquareSet occupied) {
  switch (p.type[g]) {
    case KING:
      return typed_moves<Us, KING>(out, p, sq, own, occupied);
    case QUEEN:
      return typed_moves<Us, QUEEN>(out, p, sq, own, occupied);
    case ROOK:
      return typed_moves<Us, ROOK>(out, p, sq, own, occupied);
    case BISHOP:
      return typed_moves<Us, BISHOP>(out, p, sq, own, occupied);
    case KNIGHT:
      return typed_moves<Us, KNIGHT>(out, p, sq, own, occupied);
    default:
      return typed_moves<Us, WHITE_PAWN>(out, p, sq, own, occupied);
  }
}

// Appends side Us's castling on one side when its right stands and the
// squares its king and rook pass are empty.
template <int32_t Us, bool KingSide>
[[gnu::always_inline]] inline Move* castling_move(const Position& p, SquareSet occupied, Move* out) {
  using Side = CastlingSide<Us, KingSide>;
  if (p.castling[Side::STATE] != CASTLING_ALLOWED) return out;
  const int32_t king = p.square[SideTraits<Us>::KING_SLOT];
  if ((occupied & Side::path(king, p.square[Side::ROOK_SLOT])) != 0) return out;
  *out++ = make_move(king, Side::KING_TO, Side::KIND);
  return out;
}

// The types that the slots 0-7 of a side are given, which they keep: only a
// pawn changes its type.
inline constexpr int32_t HOME_SLOT_TYPES[SLOT_FIRST_PAWN] = {KING, QUEEN, ROOK, ROOK, BISHOP, BISHOP, KNIGHT, KNIGHT};

// The moves of the men of slots Slot..7 of side Us that are on the board.
template <int32_t Us, int32_t Slot>
[[gnu::always_inline]] inline Move* home_slot_moves(Move* out, const Position& p, SquareSet own, SquareSet occupied) {
  constexpr int32_t g = SideTraits<Us>::FIRST_SLOT + Slot;
  const int32_t sq = p.square[g];
  if (sq >= 0) {
    if (p.type[g] == HOME_SLOT_TYPES[Slot]) [[likely]]
      out = typed_moves<Us, HOME_SLOT_TYPES[Slot]>(out, p, sq, own, occupied);
    else
      out = man_moves<Us>(out, p, g, sq, own, occupied);
  }
  if constexpr (Slot + 1 < SLOT_FIRST_PAWN) return home_slot_moves<Us, Slot + 1>(out, p, own, occupied);
  return out;
}

// Lists the moves of side Us in p into out and returns the end; `sets` are
// the men of p as sets of squares, `incoming` is the opponent's last move
// (0 for none), which decides en passant. At most MAX_LISTED_MOVES words are
// listed, and no terminating 0; the word after the last may be written.
template <int32_t Us>
Move* list_pseudo_legal_moves(const Position& p, const BoardSets& sets, Move incoming, Move* out) {
  using Own = SideTraits<Us>;
  const SquareSet own = sets.men[Us];
  const SquareSet occupied = sets.occupied();
  out = home_slot_moves<Us, 0>(out, p, own, occupied);
  for (int32_t g = Own::FIRST_SLOT + SLOT_FIRST_PAWN; g <= Own::LAST_SLOT; ++g) {
    const int32_t sq = p.square[g];
    if (sq < 0) continue;
    if (p.type[g] == Own::PAWN) [[likely]]
      out = typed_moves<Us, WHITE_PAWN>(out, p, sq, own, occupied);
    else
      out = man_moves<Us>(out, p, g, sq, own, occupied);
  }

  out = list_en_passant<Us>(p, incoming, out);

  // Castling: the squares the king and the rook pass must be empty; whether
  // the king passes through an attack is left to the legality test.
  out = castling_move<Us, true>(p, occupied, out);
  return castling_move<Us, false>(p, occupied, out);
}
