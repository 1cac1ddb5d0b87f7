// Mobility and attacks: every man on the board walks its move list. Empty
// targets count as mobility; an occupied target ends its ray and is either an
// attack on a more valuable enemy piece (scored by the difference in value)
// or a guard, which also covers enemy pieces worth no more than the walker.
#include "eval/mobility.h"

#include <array>
#include <cstdlib>

#include "eval/start_tables.h"

namespace {

// Indexed by piece type + 1, so that a guard of an empty square (type -1)
// would read 0.
constexpr std::array<int32_t, 8> protect_bonus = {0, 20, 40, 120, 180, 180, 200, 200};
constexpr int32_t guard_bonus(int32_t type) { return protect_bonus[type + 1]; }
// A pawn's attacks are measured against its own worth.
constexpr int32_t ATTACKING_PAWN_VALUE = 400;
// A queen, rook, bishop or knight of the initial set that cannot move.
constexpr int32_t IMMOBILE_PENALTY = 12;
constexpr int32_t MOBILITY_WEIGHT = 4;
constexpr int32_t ATTACK_DIVISOR = 20;

struct SideScore {
  int32_t mob = 0;
  int32_t att = 0;
};

// One colour's walk, counted positive for that colour.
template <int32_t Us>
SideScore walk_side(const Position& p, int32_t rook_line) {
  constexpr int32_t first_slot = Us == WHITE ? 0 : BLACK_SLOT_OFFSET;
  constexpr int32_t pawn_type = Us == WHITE ? WHITE_PAWN : BLACK_PAWN;
  constexpr int32_t enemy_class = Us == WHITE ? BLACK_CLASS : WHITE_CLASS;
  constexpr int32_t queen_rook = first_slot + SLOT_QUEEN_ROOK;
  constexpr int32_t king_rook = first_slot + SLOT_KING_ROOK;
  constexpr int32_t first_immobile = first_slot + SLOT_QUEEN;
  constexpr int32_t last_immobile = first_slot + SLOT_KING_KNIGHT;

  SideScore score;
  for (int32_t slot = first_slot; slot < first_slot + 16; ++slot) {
    const int32_t from = p.square[slot];
    if (from < 0) continue;
    const int32_t t = p.type[slot];

    if (t == pawn_type) {
      const auto& list = pawn_move_table[Us][from];
      // The pushes come first and count once, blocked or not.
      int32_t i = 0;
      if ((list[0].flags & PAWN_PUSH) != 0) {
        ++score.mob;
        i += list[0].skip;
      }
      for (; list[i].target != -1; ++i) {
        const int32_t target = list[i].target;
        // A pawn on its last rank (a hand-made board) has captures off the board.
        if (target < 0 || target > 63) continue;
        const int32_t victim = p.board[target];
        if (victim == EMPTY) continue;
        if ((victim & SLOT_CLASS_MASK) == enemy_class) {
          ++score.mob;
          score.att += p.value[victim] - ATTACKING_PAWN_VALUE;
        } else {
          score.att += guard_bonus(pawn_type);
        }
      }
      continue;
    }

    const auto& list = piece_move_table[t][from];
    const bool is_rook_slot = slot == queen_rook || slot == king_rook;
    bool reached_empty = false;
    for (int32_t i = 0; list[i].target != -1;) {
      const int32_t target = list[i].target;
      const int32_t other = p.board[target];
      if (other == EMPTY) {
        ++score.mob;
        reached_empty = true;
        ++i;
        continue;
      }
      if ((other & SLOT_CLASS_MASK) == enemy_class && p.value[other] > p.value[slot]) {
        score.att += p.value[other] - p.value[slot];
        ++score.mob;
      } else {
        score.att += guard_bonus(t);
        // Connected rooks also guard along their shared line.
        if (is_rook_slot && rook_line != 0 && std::abs(direction_table[from][target]) == rook_line)
          score.att += guard_bonus(ROOK);
      }
      i += list[i].skip;
    }
    if (slot >= first_immobile && slot <= last_immobile && !reached_empty) score.mob -= IMMOBILE_PENALTY;
  }
  return score;
}

}  // namespace

int32_t evaluate_mobility(const Position& p, int32_t white_rook_line, int32_t black_rook_line) {
  const SideScore white = walk_side<WHITE>(p, white_rook_line);
  const SideScore black = walk_side<BLACK>(p, black_rook_line);
  const int32_t att = white.att - black.att;
  const int32_t mob = white.mob - black.mob;
  return att / ATTACK_DIVISOR + MOBILITY_WEIGHT * mob;
}
