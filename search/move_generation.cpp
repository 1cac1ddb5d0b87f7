#include "search/move_generation.h"

#include <bit>
#include <cstdlib>

#include "board/attacks.h"
#include "board/move_listing.h"
#include "board/side_traits.h"
#include "board/start_tables.h"
#include "search/ordering_tables.h"

namespace {

// ---- Quiescence scores --------------------------------------------------
constexpr uint32_t QUIESCENCE_PROMOTION = 103;
constexpr int32_t QUIESCENCE_CAPTURE_BASE = 10;

// ---- Frontier scores ----------------------------------------------------
constexpr uint32_t FRONTIER_QUEEN_PROMOTION = 2996;
constexpr int32_t FRONTIER_CAPTURE_BASE = 900;
constexpr uint32_t FRONTIER_EN_PASSANT = 900;
constexpr uint32_t FRONTIER_PREFERRED_BONUS = 2000;
constexpr uint32_t FRONTIER_KING_STEP = 15;          // a king two steps from the enemy king
constexpr uint32_t FRONTIER_QUEEN_NEAR = 302;
constexpr uint32_t FRONTIER_QUEEN_LINE = 202;
constexpr uint32_t FRONTIER_ROOK_NEAR = 101;
constexpr uint32_t FRONTIER_ROOK_LINE = 201;
constexpr uint32_t FRONTIER_BISHOP_NEAR = 99;
constexpr uint32_t FRONTIER_BISHOP_LINE = 200;
constexpr uint32_t FRONTIER_KNIGHT_NEAR = 100;
constexpr uint32_t FRONTIER_PAWN_NEAR = 20;
constexpr uint32_t FRONTIER_PAWN_SEVENTH = 30;

// ---- Full ordering scores -----------------------------------------------
constexpr uint32_t ORDER_HASH_MOVE = 65535;
constexpr uint32_t ORDER_QUEEN_PROMOTION = 65526;  // rook 65525, bishop 65524, knight 65523
constexpr int32_t ORDER_CAPTURE_BASE = 65520;
constexpr uint32_t ORDER_COUNTERMOVE = 65511;
constexpr uint32_t ORDER_FIRST_KILLER = 65509;
constexpr uint32_t ORDER_SECOND_KILLER = 65508;
constexpr uint32_t ORDER_SHUNNED = 0;
// Pieces worth more than this avoid squares an enemy pawn attacks.
constexpr int32_t PAWN_SHY_VALUE = 512;
constexpr int32_t HISTORY_SCORE_BITS = 15;

constexpr Move scored(Move move, uint32_t score) { return (move & MOVE_MASK) | (score << 16); }

// Whether an enemy pawn attacks square t. Enemy pawns capture towards us,
// so they stand where a pawn of ours on t would capture.
template <int32_t Us>
bool attacked_by_enemy_pawn(const BoardSets& sets, int32_t t) {
  using Them = SideTraits<Us ^ 1>;
  return (PAWN_ATTACKS[Us][t] & sets.of_type[Us ^ 1][Them::PAWN]) != 0;
}

constexpr int32_t ALLOW_ORTHOGONAL = 1 << DIRECTION_ORTHOGONAL;
constexpr int32_t ALLOW_DIAGONAL = 1 << DIRECTION_DIAGONAL;

// A quiet move that lines a slider up on the enemy king K: the line from
// the target towards K is of an allowed kind, is not the line the piece
// moved along, and holds nothing up to K but at most one enemy man.
template <int32_t Us>
bool lines_up_on_king(const Position& p, int32_t from, int32_t to, int32_t k, int32_t allowed) {
  using Them = SideTraits<Us ^ 1>;
  const int32_t step = direction_table[to][k];
  if (step == 0) return false;
  const int32_t kind = direction_kind[std::abs(step)];
  if ((allowed & (1 << kind)) == 0) return false;
  if (std::abs(step) == std::abs(direction_table[from][to])) return false;
  bool passed_enemy = false;
  for (int32_t s = to + step; s != k; s += step) {
    const int32_t occupant = p.board[s];
    if (occupant == EMPTY) continue;
    if (slot_class(occupant) != Them::CLASS || passed_enemy) return false;
    passed_enemy = true;
  }
  return true;
}

// The frontier score of a quiet move, or 0 to drop it.
template <int32_t Us>
uint32_t frontier_quiet_score(const Position& p, Move m, int32_t k) {
  using Own = SideTraits<Us>;
  const int32_t from = move_from(m);
  const int32_t to = move_to(m);
  const int32_t d = distance_table[to][k];
  switch (p.type[p.board[from]]) {
    case KING:
      return d == 2 ? FRONTIER_KING_STEP : 0;
    case QUEEN:
      if (d < 2) return FRONTIER_QUEEN_NEAR;
      return lines_up_on_king<Us>(p, from, to, k, ALLOW_ORTHOGONAL | ALLOW_DIAGONAL) ? FRONTIER_QUEEN_LINE : 0;
    case ROOK:
      if (d < 2) return FRONTIER_ROOK_NEAR;
      return lines_up_on_king<Us>(p, from, to, k, ALLOW_ORTHOGONAL) ? FRONTIER_ROOK_LINE : 0;
    case BISHOP:
      if (d < 2) return FRONTIER_BISHOP_NEAR;
      return lines_up_on_king<Us>(p, from, to, k, ALLOW_DIAGONAL) ? FRONTIER_BISHOP_LINE : 0;
    case KNIGHT:
      return d < 3 ? FRONTIER_KNIGHT_NEAR : 0;
    default:  // a pawn
      if (d < 2) return FRONTIER_PAWN_NEAR;
      return rank_of(to) == Own::SEVENTH_RANK ? FRONTIER_PAWN_SEVENTH : 0;
  }
}

int32_t significant_bits(uint32_t v) {
  int32_t bits = 0;
  for (; v != 0; v >>= 1) ++bits;
  return bits;
}

// The capture lists of the quiescence search and of the frontier with one
// ply left are one walk: captures by every man in list order (slot by slot,
// each man's list in its order), with the queen promotions. The frontier's
// also keeps the under-promotions that capture and en passant, as the
// frontier selection of the full list does, and scores as it scores.
template <bool Frontier>
struct CaptureScores {
  static constexpr uint32_t QUEEN_PROMOTION = Frontier ? FRONTIER_QUEEN_PROMOTION : QUIESCENCE_PROMOTION;
  static constexpr int32_t CAPTURE_BASE = Frontier ? FRONTIER_CAPTURE_BASE : QUIESCENCE_CAPTURE_BASE;
  Move preferred = 0;  // the frontier's preferred move, which gains a bonus
  Move add(Move m, uint32_t score) const {
    if (Frontier && m == preferred) score += FRONTIER_PREFERRED_BONUS;
    return scored(m, score);
  }
  Move capture(int32_t from, int32_t to, int32_t victim_value, int32_t mover_value) const {
    return add(make_move(from, to), static_cast<uint32_t>(whole_pawns(victim_value - mover_value) + CAPTURE_BASE));
  }
};

// The captures of a slider on `from` along its rays Ray..Last, in the order
// of its move list: on each ray, the first man met when it is an enemy.
template <int32_t Ray, int32_t Last, class Scores>
inline Move* slider_captures(Move* out, const Scores& scores, const Position& p, int32_t from, int32_t mover_value,
                             SquareSet occupied, SquareSet enemy) {
  const SquareSet line = move_sets.ray[from][Ray];
  if ((line & enemy) != 0) {
    const int32_t met = nearest_on_ray<Ray>(line & occupied);
    if ((enemy & square_bit(met)) != 0) *out++ = scores.capture(from, met, p.value[p.board[met]], mover_value);
  }
  if constexpr (Ray < Last) return slider_captures<Ray + 1, Last>(out, scores, p, from, mover_value, occupied, enemy);
  return out;
}

// The captures (and queen promotions) of the man in slot g on sq, whose
// type is Kind (a pawn of side Us for any type above KNIGHT).
template <int32_t Us, bool Frontier, int32_t Kind>
[[gnu::always_inline]] inline Move* typed_captures(Move* out, const CaptureScores<Frontier>& scores, const Position& p,
                                                   int32_t g, int32_t sq, SquareSet occupied, SquareSet enemy) {
  using Them = SideTraits<Us ^ 1>;
  if constexpr (Kind == QUEEN) {
    if (((ORTHOGONAL_LINES[sq] | DIAGONAL_LINES[sq]) & enemy) != 0)
      out = slider_captures<0, RAY_COUNT - 1>(out, scores, p, sq, p.value[g], occupied, enemy);
  } else if constexpr (Kind == ROOK) {
    if ((ORTHOGONAL_LINES[sq] & enemy) != 0)
      out = slider_captures<FIRST_ROOK_RAY, FIRST_BISHOP_RAY - 1>(out, scores, p, sq, p.value[g], occupied, enemy);
  } else if constexpr (Kind == BISHOP) {
    if ((DIAGONAL_LINES[sq] & enemy) != 0)
      out = slider_captures<FIRST_BISHOP_RAY, RAY_COUNT - 1>(out, scores, p, sq, p.value[g], occupied, enemy);
  } else if constexpr (Kind == KING || Kind == KNIGHT) {
    // Its targets that hold enemies, in list order; a single one needs no
    // walk of the list.
    SquareSet targets = (Kind == KNIGHT ? move_sets.knight[sq] : move_sets.king[sq]) & enemy;
    if (targets == 0) return out;
    if ((targets & (targets - 1)) == 0) {
      const int32_t target = lowest_square(targets);
      *out++ = scores.capture(sq, target, p.value[p.board[target]], p.value[g]);
      return out;
    }
    for (const PieceMoveEntry* e = piece_move_table[Kind][sq].data(); targets != 0; ++e) {
      const SquareSet bit = square_bit(e->target);
      if ((targets & bit) == 0) continue;
      targets ^= bit;
      *out++ = scores.capture(sq, e->target, p.value[p.board[e->target]], p.value[g]);
    }
  } else {
    // A pawn: pushes count only onto the last rank; every capture counts.
    // Off the seventh rank only its captures, which its list holds towards
    // the a-file first: the lower square first.
    if (rank_of(sq) != SideTraits<Us>::SEVENTH_RANK) {
      for (SquareSet targets = PAWN_ATTACKS[Us][sq] & enemy; targets != 0; targets &= targets - 1) {
        const int32_t target = lowest_square(targets);
        *out++ = scores.capture(sq, target, p.value[p.board[target]], p.value[g]);
      }
      return out;
    }
    for (const PawnMoveEntry* e = pawn_move_table[Us][sq].data(); e->target >= 0; ++e) {
      const int32_t occupant = p.board[e->target];
      if (e->flags & PAWN_PUSH) {
        if ((e->flags & PAWN_LAST_RANK) && occupant == EMPTY)
          *out++ = scores.add(make_move(sq, e->target, PROMOTE_QUEEN), scores.QUEEN_PROMOTION);
      } else if (slot_class(occupant) == Them::CLASS) {
        if (e->flags & PAWN_LAST_RANK) {
          *out++ = scores.add(make_move(sq, e->target, PROMOTE_QUEEN), scores.QUEEN_PROMOTION);
          if (Frontier) {
            for (Move promotion : {PROMOTE_ROOK, PROMOTE_BISHOP, PROMOTE_KNIGHT})
              *out++ = scores.add(make_move(sq, e->target, promotion),
                                  static_cast<uint32_t>(whole_pawns(p.value[occupant] - p.value[g]) + scores.CAPTURE_BASE));
          }
        } else {
          *out++ = scores.capture(sq, e->target, p.value[occupant], p.value[g]);
        }
      }
    }
  }
  return out;
}

// The same for a man of any type.
template <int32_t Us, bool Frontier>
Move* man_captures(Move* out, const CaptureScores<Frontier>& scores, const Position& p, int32_t g, int32_t sq,
                   SquareSet occupied, SquareSet enemy) {
  switch (p.type[g]) {
    case KING:
      return typed_captures<Us, Frontier, KING>(out, scores, p, g, sq, occupied, enemy);
    case QUEEN:
      return typed_captures<Us, Frontier, QUEEN>(out, scores, p, g, sq, occupied, enemy);
    case ROOK:
      return typed_captures<Us, Frontier, ROOK>(out, scores, p, g, sq, occupied, enemy);
    case BISHOP:
      return typed_captures<Us, Frontier, BISHOP>(out, scores, p, g, sq, occupied, enemy);
    case KNIGHT:
      return typed_captures<Us, Frontier, KNIGHT>(out, scores, p, g, sq, occupied, enemy);
    default:
      return typed_captures<Us, Frontier, WHITE_PAWN>(out, scores, p, g, sq, occupied, enemy);
  }
}

// The captures of the man of slot Slot (0-7) of side Us, if on the board;
// counts the pieces seen.
template <int32_t Us, bool Frontier, int32_t Slot>
[[gnu::always_inline]] inline Move* home_slot_captures(Move* out, const CaptureScores<Frontier>& scores,
                                                       const Position& p, SquareSet occupied, SquareSet enemy,
                                                       int32_t& pieces_seen) {
  constexpr int32_t g = SideTraits<Us>::FIRST_SLOT + Slot;
  const int32_t sq = p.square[g];
  if (sq >= 0) {
    if (Slot != SLOT_KING) ++pieces_seen;
    if (p.type[g] == HOME_SLOT_TYPES[Slot]) [[likely]]
      out = typed_captures<Us, Frontier, HOME_SLOT_TYPES[Slot]>(out, scores, p, g, sq, occupied, enemy);
    else
      out = man_captures<Us, Frontier>(out, scores, p, g, sq, occupied, enemy);
  }
  if constexpr (Slot + 1 < SLOT_FIRST_PAWN)
    return home_slot_captures<Us, Frontier, Slot + 1>(out, scores, p, occupied, enemy, pieces_seen);
  return out;
}

// The squares of side Us's pawns that could take something in `enemy` or
// push onto the last rank.
template <int32_t Us>
inline SquareSet pawns_that_may_capture(SquareSet pawns, SquareSet enemy) {
  using Own = SideTraits<Us>;
  constexpr SquareSet SEVENTH_RANK_SQUARES = SquareSet{0xFF} << (8 * Own::SEVENTH_RANK);
  // A White pawn takes towards +7 off the a-file and +9 off the h-file; a
  // Black one towards -9 off the a-file and -7 off the h-file.
  const SquareSet takers = Own::IS_WHITE ? ((enemy >> 7) & ~FILE_A_SQUARES) | ((enemy >> 9) & ~FILE_H_SQUARES)
                                         : ((enemy << 9) & ~FILE_A_SQUARES) | ((enemy << 7) & ~FILE_H_SQUARES);
  return pawns & (takers | SEVENTH_RANK_SQUARES);
}

template <int32_t Us, bool Frontier>
Move* list_captures(const Position& p, const BoardSets& sets, Move incoming, const CaptureScores<Frontier>& scores,
                    Move* list) {
  using Own = SideTraits<Us>;
  const SquareSet enemy = sets.men[Us ^ 1];
  const SquareSet occupied = sets.occupied();
  Move* out = list;
  // The king and the pieces in their own slots.
  int32_t pieces_seen = 0;
  out = home_slot_captures<Us, Frontier, 0>(out, scores, p, occupied, enemy, pieces_seen);
  // The pawn slots. When none of them holds a piece (a promoted pawn), they
  // hold the side's pawns, and only those that may capture or promote are
  // looked at, still in slot order.
  if (p.piece_count[Us] == pieces_seen) {
    uint32_t slots = 0;
    for (SquareSet able = pawns_that_may_capture<Us>(sets.of_type[Us][Own::PAWN], enemy); able != 0; able &= able - 1)
      slots |= 1u << (p.board[lowest_square(able)] - Own::FIRST_SLOT);
    for (; slots != 0; slots &= slots - 1) {
      const int32_t g = Own::FIRST_SLOT + std::countr_zero(slots);
      out = typed_captures<Us, Frontier, WHITE_PAWN>(out, scores, p, g, p.square[g], occupied, enemy);
    }
  } else {
    for (int32_t g = Own::FIRST_SLOT + SLOT_FIRST_PAWN; g <= Own::LAST_SLOT; ++g) {
      const int32_t sq = p.square[g];
      if (sq >= 0) out = man_captures<Us, Frontier>(out, scores, p, g, sq, occupied, enemy);
    }
  }
  if (Frontier) {
    Move* const en_passant = list_en_passant<Us>(p, incoming, out);
    for (; out != en_passant; ++out) *out = scores.add(*out, FRONTIER_EN_PASSANT);
  }
  *out = 0;
  return out;
}

// The frontier's preferred move: the hash move, else the counter-move of
// the incoming move, else the first killer of this ply, else the second.
template <int32_t Us>
Move frontier_preferred(Move hash_move, Move incoming, const Position& p, const OrderingTables& ordering) {
  Move preferred = hash_move & MOVE_MASK;
  if (preferred == 0 && incoming != 0) preferred = ordering.countermove_table[Us][incoming & FROM_TO_MASK];
  const uint32_t killers = ordering.killer_moves[Us][p.ply];
  if (preferred == 0) preferred = killers & MOVE_MASK;
  if (preferred == 0) preferred = killers >> 16;
  return preferred;
}

}  // namespace

template <int32_t Us>
Move* generate_moves(const Position& p, const BoardSets& sets, Move incoming, Move* list) {
  Move* end = list_pseudo_legal_moves<Us>(p, sets, incoming, list);
  *end = 0;
  return end;
}

template <int32_t Us>
Move* generate_captures(const Position& p, const BoardSets& sets, Move* list) {
  return list_captures<Us, false>(p, sets, 0, CaptureScores<false>{}, list);
}

template <int32_t Us>
Move* generate_frontier_captures(const Position& p, const BoardSets& sets, Move hash_move, Move incoming, Move* list,
                                 const OrderingTables& ordering) {
  return list_captures<Us, true>(p, sets, incoming,
                                 CaptureScores<true>{frontier_preferred<Us>(hash_move, incoming, p, ordering)}, list);
}

template <int32_t Us>
Move* select_frontier_moves(Move* list, Move hash_move, Move incoming, bool quiet_allowed, const Position& p,
                            const OrderingTables& ordering) {
  using Them = SideTraits<Us ^ 1>;
  const Move preferred = frontier_preferred<Us>(hash_move, incoming, p, ordering);

  const int32_t enemy_king = p.square[Them::KING_SLOT];
  Move* out = list;
  for (const Move* in = list; *in != 0; ++in) {
    const Move m = *in & MOVE_MASK;
    const Move kind = move_kind(m);
    const int32_t victim = p.board[move_to(m)];
    uint32_t score;
    if (kind == PROMOTE_QUEEN) {
      score = FRONTIER_QUEEN_PROMOTION;
    } else if (slot_class(victim) == Them::CLASS) {  // (a Chess960 castling king may go to its rook's square)
      score = static_cast<uint32_t>(whole_pawns(p.value[victim] - p.value[p.board[move_from(m)]]) + FRONTIER_CAPTURE_BASE);
    } else if (kind == EN_PASSANT) {
      score = FRONTIER_EN_PASSANT;
    } else {
      if (!quiet_allowed) continue;
      score = frontier_quiet_score<Us>(p, m, enemy_king);
      if (score == 0) continue;
    }
    if (m == preferred) score += FRONTIER_PREFERRED_BONUS;
    *out++ = scored(m, score);
  }
  *out = 0;
  return out;
}

template <int32_t Us>
void order_moves(Move* list, Move hash_move, Move incoming, const Position& p, const BoardSets& sets,
                 OrderingTables& ordering) {
  const int32_t history_shift = significant_bits(ordering.history_max[Us] >> HISTORY_SCORE_BITS);
  ordering.history_shift = history_shift;
  const Move hash = hash_move & MOVE_MASK;
  const Move counter = ordering.countermove_table[Us][incoming & FROM_TO_MASK];
  const uint32_t killers = ordering.killer_moves[Us][p.ply];
  const Move first_killer = killers & MOVE_MASK;
  const Move second_killer = killers >> 16;
  for (Move* at = list; *at != 0; ++at) {
    const Move m = *at & MOVE_MASK;
    const int32_t to = move_to(m);
    const int32_t mover = p.board[move_from(m)];
    const int32_t victim = p.board[to];
    uint32_t score;
    if (m == hash) {
      score = ORDER_HASH_MOVE;
    } else if (is_promotion(m)) {
      score = ORDER_QUEEN_PROMOTION - ((move_kind(m) - PROMOTE_QUEEN) >> 12);
    } else if (slot_class(victim) == SideTraits<Us ^ 1>::CLASS) {  // (as above: not castling's rook)
      const int32_t gain = whole_pawns(p.value[victim] - p.value[mover]);
      score = gain < 0 && attacked_by_enemy_pawn<Us>(sets, to) ? ORDER_SHUNNED
                                                            : static_cast<uint32_t>(ORDER_CAPTURE_BASE + gain);
    } else if (p.value[mover] > PAWN_SHY_VALUE && attacked_by_enemy_pawn<Us>(sets, to)) {
      score = ORDER_SHUNNED;
    } else if (m == counter) {
      score = ORDER_COUNTERMOVE;
    } else if (m == first_killer) {
      score = ORDER_FIRST_KILLER;
    } else if (m == second_killer) {
      score = ORDER_SECOND_KILLER;
    } else {
      score = ordering.history_table[Us][m & FROM_TO_MASK] >> history_shift;
    }
    *at = scored(m, score);
  }
}

template Move* generate_moves<WHITE>(const Position&, const BoardSets&, Move, Move*);
template Move* generate_moves<BLACK>(const Position&, const BoardSets&, Move, Move*);
template Move* generate_captures<WHITE>(const Position&, const BoardSets&, Move*);
template Move* generate_captures<BLACK>(const Position&, const BoardSets&, Move*);
template Move* generate_frontier_captures<WHITE>(const Position&, const BoardSets&, Move, Move, Move*,
                                                  const OrderingTables&);
template Move* generate_frontier_captures<BLACK>(const Position&, const BoardSets&, Move, Move, Move*,
                                                  const OrderingTables&);
template Move* select_frontier_moves<WHITE>(Move*, Move, Move, bool, const Position&, const OrderingTables&);
template Move* select_frontier_moves<BLACK>(Move*, Move, Move, bool, const Position&, const OrderingTables&);
template void order_moves<WHITE>(Move*, Move, Move, const Position&, const BoardSets&, OrderingTables&);
template void order_moves<BLACK>(Move*, Move, Move, const Position&, const BoardSets&, OrderingTables&);
