// Mobility and attacks: every man on the board walks its move list. Empty
// targets count as mobility; an occupied target ends its ray and is either an
// attack on a more valuable enemy piece (scored by the difference in value)
// or a guard, which also covers enemy pieces worth no more than the walker.
#include "eval/mobility.h"

#include <array>
#include <cstdlib>

#include "eval/bitboards.h"
#include "eval/start_tables.h"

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
  void meet(int32_t target, int32_t step) {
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
  void steps(SquareSet targets, int32_t count) {
    const SquareSet met = targets & occupied;
    if constexpr (OnRookLine) {
      empty_targets = count;
      for (SquareSet m = met; m != 0; m &= m - 1) {
        const int32_t target = lowest_square(m);
        --empty_targets;
        meet(target, std::abs(direction_table[from][target]));
      }
    } else {
      int32_t guards = count_squares(met);
      empty_targets = count - guards;
      for (SquareSet m = met & enemies; m != 0; m &= m - 1) {
        const int32_t other = p.board[lowest_square(m)];
        if (p.value[other] > own_value) {
          score.att += p.value[other] - own_value;
          ++score.mob;
          --guards;
        }
      }
      score.att += guard_bonus(Type) * guards;
    }
  }

  // A ray ended by a man: its squares from that man onward are not reached.
  template <int32_t Ray>
  void ray() {
    constexpr int32_t step = RAY_STEPS[Ray] < 0 ? -RAY_STEPS[Ray] : RAY_STEPS[Ray];
    const SquareSet met = move_sets.ray[from][Ray] & occupied;
    if (met == 0) return;
    // Along a growing ray the nearest man is the lowest square.
    const int32_t target = RAY_STEPS[Ray] > 0 ? lowest_square(met) : highest_square(met);
    empty_targets -= move_sets.ray_length[target][Ray] + 1;
    meet(target, step);
  }

  template <int32_t... Rays>
  void rays() {
    (ray<Rays>(), ...);
  }

  // Returns the number of empty squares reached.
  int32_t walk() {
    if constexpr (Type == KING)
      steps(move_sets.king[from], move_sets.king_count[from]);
    else if constexpr (Type == KNIGHT)
      steps(move_sets.knight[from], move_sets.knight_count[from]);
    else if constexpr (Type == QUEEN) {
      // Every square of the empty board's rays, less those behind the men.
      empty_targets = move_sets.rook_count[from] + move_sets.bishop_count[from];
      rays<0, 1, 2, 3, 4, 5, 6, 7>();
    } else if constexpr (Type == ROOK) {
      empty_targets = move_sets.rook_count[from];
      rays<0, 1, 2, 3>();
    } else {
      empty_targets = move_sets.bishop_count[from];
      rays<4, 5, 6, 7>();
    }
    return empty_targets;
  }
};

template <int32_t Us, int32_t Type>
int32_t walk_piece(const Position& p, const Occupancy& occupancy, int32_t from, int32_t own_value, int32_t rook_line,
                   SideScore& score) {
  const SquareSet occupied = occupancy.all();
  const SquareSet enemies = occupancy.men[Us ^ 1];
  if (rook_line != 0)
    return PieceWalk<Us, Type, true>{p, occupied, enemies, from, own_value, rook_line, score}.walk();
  return PieceWalk<Us, Type, false>{p, occupied, enemies, from, own_value, 0, score}.walk();
}

// One colour's walk, counted positive for that colour.
template <int32_t Us>
SideScore walk_side(const Position& p, const Occupancy& occupancy, int32_t rook_line) {
  constexpr int32_t them = Us ^ 1;
  constexpr int32_t first_slot = Us == WHITE ? 0 : BLACK_SLOT_OFFSET;
  constexpr int32_t pawn_type = Us == WHITE ? WHITE_PAWN : BLACK_PAWN;
  constexpr int32_t queen_rook = first_slot + SLOT_QUEEN_ROOK;
  constexpr int32_t king_rook = first_slot + SLOT_KING_ROOK;
  SideScore score;
  // The men that are not pawns, slot by slot.
  for (uint32_t men = occupancy.pieces[Us]; men != 0; men &= men - 1) {
    const int32_t i = std::countr_zero(men);  // the slot within the colour
    const int32_t slot = first_slot + i;
    const int32_t from = p.square[slot];
    const int32_t v = p.value[slot];
    // Only the two rooks of the initial set guard along their line.
    const int32_t line = slot == queen_rook || slot == king_rook ? rook_line : 0;
    int32_t empty_targets;
    switch (p.type[slot]) {
      case KING:
        empty_targets = walk_piece<Us, KING>(p, occupancy, from, v, line, score);
        break;
      case QUEEN:
        empty_targets = walk_piece<Us, QUEEN>(p, occupancy, from, v, line, score);
        break;
      case ROOK:
        empty_targets = walk_piece<Us, ROOK>(p, occupancy, from, v, line, score);
        break;
      case BISHOP:
        empty_targets = walk_piece<Us, BISHOP>(p, occupancy, from, v, line, score);
        break;
      default:  // KNIGHT
        empty_targets = walk_piece<Us, KNIGHT>(p, occupancy, from, v, line, score);
        break;
    }
    score.mob += empty_targets;
    if (empty_targets == 0 && ((IMMOBILE_SLOTS >> i) & 1u) != 0) score.mob -= IMMOBILE_PENALTY;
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
  for (const SquareSet targets : {towards_a, towards_h}) {
    for (SquareSet v = targets & occupancy.men[them]; v != 0; v &= v - 1) {
      score.att += p.value[p.board[lowest_square(v)]] - ATTACKING_PAWN_VALUE;
      ++score.mob;
    }
    for (SquareSet g = targets & occupancy.men[Us]; g != 0; g &= g - 1) score.att += guard_bonus(pawn_type);
  }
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
