#include "search/move_generation.h"

#include <cstdlib>

#include "board/move_listing.h"
#include "board/side_traits.h"
#include "eval/start_tables.h"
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
// so they stand one rank "forward" of t, seen from side Us.
template <int32_t Us>
bool attacked_by_enemy_pawn(const Position& p, int32_t t) {
  using Own = SideTraits<Us>;
  using Them = SideTraits<Us ^ 1>;
  if (Own::relative_rank(rank_of(t)) == 7) return false;
  const int32_t ahead = t + Own::FORWARD;
  if (file_of(t) != 0 && p.type[p.board[ahead - 1]] == Them::PAWN) return true;
  if (file_of(t) != 7 && p.type[p.board[ahead + 1]] == Them::PAWN) return true;
  return false;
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

}  // namespace

template <int32_t Us>
Move* generate_moves(const Position& p, Move incoming, Move* list) {
  Move* end = list_pseudo_legal_moves<Us>(p, incoming, list);
  *end = 0;
  return end;
}

template <int32_t Us>
Move* generate_captures(const Position& p, Move* list) {
  using Own = SideTraits<Us>;
  using Them = SideTraits<Us ^ 1>;
  Move* out = list;
  for (int32_t g = Own::FIRST_SLOT; g <= Own::LAST_SLOT; ++g) {
    const int32_t sq = p.square[g];
    if (sq < 0) continue;
    const int32_t kind = p.type[g];
    if (kind == Own::PAWN) {
      // Pushes count only onto the last rank; every capture counts.
      for (const PawnMoveEntry* e = pawn_move_table[Us][sq].data(); e->target >= 0; ++e) {
        const int32_t occupant = p.board[e->target];
        if (e->flags & PAWN_PUSH) {
          if ((e->flags & PAWN_LAST_RANK) && occupant == EMPTY)
            *out++ = scored(make_move(sq, e->target, PROMOTE_QUEEN), QUIESCENCE_PROMOTION);
        } else if (slot_class(occupant) == Them::CLASS) {
          if (e->flags & PAWN_LAST_RANK)
            *out++ = scored(make_move(sq, e->target, PROMOTE_QUEEN), QUIESCENCE_PROMOTION);
          else
            *out++ = scored(make_move(sq, e->target),
                            static_cast<uint32_t>(whole_pawns(p.value[occupant] - p.value[g]) + QUIESCENCE_CAPTURE_BASE));
        }
      }
    } else {
      const PieceMoveEntry* e = piece_move_table[kind][sq].data();
      while (e->target >= 0) {
        const int32_t occupant = p.board[e->target];
        if (occupant == EMPTY) {
          ++e;
          continue;
        }
        if (slot_class(occupant) == Them::CLASS)
          *out++ = scored(make_move(sq, e->target),
                          static_cast<uint32_t>(whole_pawns(p.value[occupant] - p.value[g]) + QUIESCENCE_CAPTURE_BASE));
        e += e->skip;
      }
    }
  }
  *out = 0;
  return out;
}

template <int32_t Us>
Move* select_frontier_moves(Move* list, Move hash_move, Move incoming, bool quiet_allowed, const Position& p) {
  using Them = SideTraits<Us ^ 1>;
  Move preferred = hash_move & MOVE_MASK;
  if (preferred == 0 && incoming != 0) preferred = countermove_table[Us][incoming & FROM_TO_MASK];
  const uint32_t killers = killer_moves[Us][p.ply];
  if (preferred == 0) preferred = killers & MOVE_MASK;
  if (preferred == 0) preferred = killers >> 16;

  const int32_t enemy_king = p.square[Them::KING_SLOT];
  Move* out = list;
  for (const Move* in = list; *in != 0; ++in) {
    const Move m = *in & MOVE_MASK;
    const Move kind = move_kind(m);
    const int32_t victim = p.board[move_to(m)];
    uint32_t score;
    if (kind == PROMOTE_QUEEN) {
      score = FRONTIER_QUEEN_PROMOTION;
    } else if (victim != EMPTY) {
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
void order_moves(Move* list, Move hash_move, Move incoming, const Position& p) {
  history_shift = significant_bits(history_max[Us] >> HISTORY_SCORE_BITS);
  const Move hash = hash_move & MOVE_MASK;
  const Move counter = countermove_table[Us][incoming & FROM_TO_MASK];
  const uint32_t killers = killer_moves[Us][p.ply];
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
    } else if (victim != EMPTY) {
      const int32_t gain = whole_pawns(p.value[victim] - p.value[mover]);
      score = gain < 0 && attacked_by_enemy_pawn<Us>(p, to) ? ORDER_SHUNNED
                                                            : static_cast<uint32_t>(ORDER_CAPTURE_BASE + gain);
    } else if (p.value[mover] > PAWN_SHY_VALUE && attacked_by_enemy_pawn<Us>(p, to)) {
      score = ORDER_SHUNNED;
    } else if (m == counter) {
      score = ORDER_COUNTERMOVE;
    } else if (m == first_killer) {
      score = ORDER_FIRST_KILLER;
    } else if (m == second_killer) {
      score = ORDER_SECOND_KILLER;
    } else {
      score = history_table[Us][m & FROM_TO_MASK] >> history_shift;
    }
    *at = scored(m, score);
  }
}

template Move* generate_moves<WHITE>(const Position&, Move, Move*);
template Move* generate_moves<BLACK>(const Position&, Move, Move*);
template Move* generate_captures<WHITE>(const Position&, Move*);
template Move* generate_captures<BLACK>(const Position&, Move*);
template Move* select_frontier_moves<WHITE>(Move*, Move, Move, bool, const Position&);
template Move* select_frontier_moves<BLACK>(Move*, Move, Move, bool, const Position&);
template void order_moves<WHITE>(Move*, Move, Move, const Position&);
template void order_moves<BLACK>(Move*, Move, Move, const Position&);
