// Mobility and attacks: every man on the board walks its move list. Empty
// targets count as mobility; an occupied target ends its ray and is either an
// attack on a more valuable enemy piece (scored by the difference in value)
// or a guard, which also covers enemy pieces worth no more than the walker.
#include "eval/mobility.h"

#include <array>
#include <cstdlib>

#include "eval/bitboards.h"
#include "eval/slider_attacks.h"
#include "board/start_tables.h"

namespace {

// Indexed by piece type + 1, so that a guard of an empty square (type -1)
// would read 0.
constexpr std::array<int32_t, 8> protect_bonus = {0, 20, 40, 120, 180, 180, 200, 200};
constexpr int32_t guard_bonus(int32_t type) { return protect_bonus[type + 1]; }
// A pawn's attacks are measured against its own worth.
constexpr int32_t ATTACKING_PAWN_VALUE = 400;
// A queen, rook, bishop or knight of the initial set that cannot move: the
// slots 1-7 of a colour.
constexpr int32_t IMMOBILE_PENALTY = 12;
constexpr uint32_t IMMOBILE_SLOTS = 0xFEu;
constexpr int32_t MOBILITY_WEIGHT = 4;
constexpr int32_t ATTACK_DIVISOR = 20;

struct SideScore {
  int32_t mob = 0;
  int32_t att = 0;
};

// The walk of one piece of type Type. The move lists are walked as sets:
// along each ray the empty squares up to the first occupied one count as
// mobility, and that occupied square is an attack or a guard. OnRookLine:
// a rook of the initial set whose partner it sees along rook_line.
template <int32_t Us, int32_t Type, bool OnRookLine>
struct PieceWalk {
  const Position& p;
  SquareSet occupied;
  SquareSet enemies;  // the enemy's men
  int32_t from;
  int32_t own_value;
  int32_t rook_line;
  SideScore& score;
  int32_t empty_targets = 0;

  // The occupied square that ends a ray: a more valuable enemy piece is
  // attacked, anything else guarded. step: the absolute step from the piece
  // to the target.
  [[gnu::always_inline]] void meet(int32_t target, int32_t step) {
    if (((enemies >> target) & 1u) != 0 && p.value[p.board[target]] > own_value) {
      score.att += p.value[p.board[target]] - own_value;
      ++score.mob;
    } else {
      score.att += guard_bonus(Type);
      // Connected rooks also guard along their shared line.
      if (OnRookLine && step == rook_line) score.att += guard_bonus(ROOK);
    }
  }

  // King and knight: every target is its own ray. The men met are guards,
  // but for the more valuable enemy pieces among them.
  [[gnu::always_inline]] void steps(SquareSet targets, int32_t count) {
    const SquareSet met = targets & occupied;
    if constexpr (OnRookLine) {
      empty_targets = count;
      for (SquareSet m = met; m != 0; m &= m - 1) {
        const int32_t target = lowest_square(m);
        --empty_targets;
        meet(target, std::abs(direction_table[from][target]));
      }
    } else {
      int32_t guards = count_few_squares(met);
      empty_targets = count - guards;
      for (SquareSet m = met & enemies; m != 0; m &= m - 1) {
        const int32_t gain = p.value[p.board[lowest_square(m)]] - own_value;
        const bool attacked = gain > 0;
        score.att += attacked ? gain : 0;
        score.mob += attacked;
        guards -= attacked;
      }
      score.att += guard_bonus(Type) * guards;
    }
  }

  // A slider: the squares it reaches, as a set. The empty ones are its
  // mobility; each man among them ends one of its rays and is met.
  [[gnu::always_inline]] void slides(SquareSet reach) {
    const SquareSet met = reach & occupied;
    empty_targets = count_squares(reach & ~occupied);
    SquareSet guarded = met;
    // Without branches: whether a man met is worth more than the walker
    // follows no pattern the processor could learn.
    for (SquareSet m = met & enemies; m != 0; m &= m - 1) {
      const int32_t gain = p.value[p.board[lowest_square(m)]] - own_value;
      const bool attacked = gain > 0;
      score.att += attacked ? gain : 0;
      score.mob += attacked;
      guarded ^= attacked ? m & (0 - m) : 0;
    }
    score.att += guard_bonus(Type) * count_few_squares(guarded);
    // Connected rooks also guard along their shared line.
    if constexpr (OnRookLine) {
      const SquareSet line = rook_line == 1 ? slider_tables::RANK_MASK[from] : FILE_A_SQUARES << (from & 7);
      score.att += guard_bonus(ROOK) * count_few_squares(guarded & line);
    }
  }

  // Returns the number of empty squares reached.
  [[gnu::always_inline]] int32_t walk() {
    if constexpr (Type == KING)
      steps(move_sets.king[from], move_sets.king_count[from]);
    else if constexpr (Type == KNIGHT)
      steps(move_sets.knight[from], move_sets.knight_count[from]);
    else if constexpr (Type == QUEEN)
      slides(rook_reach(from, occupied) | bishop_reach(from, occupied));
    else if constexpr (Type == ROOK)
      slides(rook_reach(from, occupied));
    else
      slides(bishop_reach(from, occupied));
    return empty_targets;
  }
};

// The men as the walks see them: all of them, and the enemy's.
struct MenSets {
  SquareSet occupied;
  SquareSet enemies;
};

template <int32_t Us, int32_t Type>
[[gnu::always_inline]] inline int32_t walk_piece(const Position& p, const MenSets& men, int32_t from, int32_t own_value,
                                                 int32_t rook_line, SideScore& score) {
  if (rook_line != 0)
    return PieceWalk<Us, Type, true>{p, men.occupied, men.enemies, from, own_value, rook_line, score}.walk();
  return PieceWalk<Us, Type, false>{p, men.occupied, men.enemies, from, own_value, 0, score}.walk();
}

// The walk of one man of type Type in slot `slot`, into the score: its
// empty targets count as mobility, and a queen, rook, bishop or knight of
// the initial set (the slots 1-7 of a colour) that cannot move loses some.
template <int32_t Us, int32_t Type>
[[gnu::always_inline]] inline void walk_man(const Position& p, const MenSets& men, int32_t slot, int32_t rook_line,
                                            SideScore& score) {
  const int32_t empty_targets = walk_piece<Us, Type>(p, men, p.square[slot], p.value[slot], rook_line, score);
  score.mob += empty_targets;
  if (empty_targets == 0 && ((IMMOBILE_SLOTS >> (slot & 15)) & 1u) != 0) score.mob -= IMMOBILE_PENALTY;
}

// A man of the slots 0-7 whose type is the one its slot starts with: the
// type and the slot known here.
template <int32_t Us, int32_t Slot, int32_t Type>
[[gnu::always_inline]] inline void walk_own_type(const Position& p, const MenSets& men, uint32_t slots,
                                                 int32_t rook_line, SideScore& score) {
  if (((slots >> Slot) & 1u) == 0) return;
  constexpr int32_t slot = Us * BLACK_SLOT_OFFSET + Slot;
  // Only the two rooks of the initial set guard along their line.
  constexpr bool rook_slot = Slot == SLOT_QUEEN_ROOK || Slot == SLOT_KING_ROOK;
  walk_man<Us, Type>(p, men, slot, rook_slot ? rook_line : 0, score);
}

// One colour's walk, counted positive for that colour.
template <int32_t Us>
[[gnu::always_inline]] inline SideScore walk_side(const Position& p, const Occupancy& occupancy, int32_t rook_line) {
  constexpr int32_t them = Us ^ 1;
  constexpr int32_t first_slot = Us == WHITE ? 0 : BLACK_SLOT_OFFSET;
  constexpr int32_t pawn_type = Us == WHITE ? WHITE_PAWN : BLACK_PAWN;
  constexpr int32_t queen_rook = first_slot + SLOT_QUEEN_ROOK;
  constexpr int32_t king_rook = first_slot + SLOT_KING_ROOK;
  SideScore score;
  const MenSets men{occupancy.all(), occupancy.men[them]};
  const uint32_t own_type = occupancy.own_type_pieces[Us];
  walk_own_type<Us, SLOT_KING, KING>(p, men, own_type, rook_line, score);
  walk_own_type<Us, SLOT_QUEEN, QUEEN>(p, men, own_type, rook_line, score);
  walk_own_type<Us, SLOT_QUEEN_ROOK, ROOK>(p, men, own_type, rook_line, score);
  walk_own_type<Us, SLOT_KING_ROOK, ROOK>(p, men, own_type, rook_line, score);
  walk_own_type<Us, SLOT_QUEEN_BISHOP, BISHOP>(p, men, own_type, rook_line, score);
  walk_own_type<Us, SLOT_KING_BISHOP, BISHOP>(p, men, own_type, rook_line, score);
  walk_own_type<Us, SLOT_QUEEN_KNIGHT, KNIGHT>(p, men, own_type, rook_line, score);
  walk_own_type<Us, SLOT_KING_KNIGHT, KNIGHT>(p, men, own_type, rook_line, score);
  // The other men that are not pawns, promoted ones above all, by their type.
  for (uint32_t others = occupancy.pieces[Us] & ~own_type; others != 0; others &= others - 1) {
    const int32_t slot = first_slot + std::countr_zero(others);
    const int32_t line = slot == queen_rook || slot == king_rook ? rook_line : 0;
    switch (p.type[slot]) {
      case KING:
        walk_man<Us, KING>(p, men, slot, line, score);
        break;
      case QUEEN:
        walk_man<Us, QUEEN>(p, men, slot, line, score);
        break;
      case ROOK:
        walk_man<Us, ROOK>(p, men, slot, line, score);
        break;
      case BISHOP:
        walk_man<Us, BISHOP>(p, men, slot, line, score);
        break;
      default:  // KNIGHT
        walk_man<Us, KNIGHT>(p, men, slot, line, score);
        break;
    }
  }

  // Every pawn's pushes count once, blocked or not.
  score.mob += occupancy.pawn_count[Us];

  // Pawn captures, towards the a-file and towards the h-file: each pawn's
  // target lands in its own set, so two pawns on one target count twice.
  // Targets beyond the last rank fall off the board.
  const SquareSet own_pawns = occupancy.pawns[Us];
  const SquareSet towards_a =
      Us == WHITE ? (own_pawns & ~FILE_A_SQUARES) << 7 : (own_pawns & ~FILE_A_SQUARES) >> 9;
  const SquareSet towards_h =
      Us == WHITE ? (own_pawns & ~FILE_H_SQUARES) << 9 : (own_pawns & ~FILE_H_SQUARES) >> 7;
  for (SquareSet v = towards_a & occupancy.men[them]; v != 0; v &= v - 1) {
    score.att += p.value[p.board[lowest_square(v)]] - ATTACKING_PAWN_VALUE;
    ++score.mob;
  }
  for (SquareSet v = towards_h & occupancy.men[them]; v != 0; v &= v - 1) {
    score.att += p.value[p.board[lowest_square(v)]] - ATTACKING_PAWN_VALUE;
    ++score.mob;
  }
  const int32_t guards =
      count_few_squares(towards_a & occupancy.men[Us]) + count_few_squares(towards_h & occupancy.men[Us]);
  score.att += guard_bonus(pawn_type) * guards;
  return score;
}

}  // namespace

int32_t evaluate_mobility(const Position& p, int32_t white_rook_line, int32_t black_rook_line) {
  return mobility_of(p, occupancy_of(p), white_rook_line, black_rook_line);
}

int32_t mobility_of(const Position& p, const Occupancy& occupancy, int32_t white_rook_line, int32_t black_rook_line) {
  const SideScore white = walk_side<WHITE>(p, occupancy, white_rook_line);
  const SideScore black = walk_side<BLACK>(p, occupancy, black_rook_line);
  const int32_t att = white.att - black.att;
  const int32_t mob = white.mob - black.mob;
  return att / ATTACK_DIVISOR + MOBILITY_WEIGHT * mob;
}
