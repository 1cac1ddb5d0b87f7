// Mobility, attacks and guards.
#include "eval/mobility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "board/start_tables.h"
#include "tests/eval/eval_fixture.h"

namespace {

using namespace eval_test;

struct MobilityCase {
  const char* name;
  Position position;
  int32_t expected;
};

TEST(EvaluateMobility, HandCountedPositions) {
  EvalEnvironment env;
  // Kings on h1 and h8 reach three empty squares each and cancel.
  const std::vector<MobilityCase> cases = {
      // The rook on d1 reaches 12 empty squares, attacks the queen on d8
      // (4400 - 2200, one more mobility) and guards its king (120). The queen
      // reaches 19 empty squares; the rook, worth less than the queen, and
      // its own king count as guards (40 each). att = 2200 + 120 - 80,
      // mob = 13 - 19.
      {"rook attacks queen", place({{0, H1}, {2, D1}, {16, H8}, {17, D8}}), 2240 / 20 + 4 * (13 - 19)},
      // The knight on a1 only reaches its own pawns on b3 and c2 (guards of
      // 180 each): no empty target, 12 mobility lost. The c2 pawn guards b3
      // (200); each pawn's pushes count one. att = 560, mob = 1 + 1 - 12.
      {"cornered knight", place({{0, H1}, {6, A1}, {9, B3}, {10, C2}, {16, H8}}), 560 / 20 + 4 * (1 + 1 - 12)},
      // A knight that came from a promotion is walked as a knight but never
      // counts as immobile.
      {"cornered promoted knight", place({{0, H1}, {12, A1, KNIGHT}, {9, B3}, {10, C2}, {16, H8}}),
       560 / 20 + 4 * (1 + 1)},
      // The pawn on e4 is blocked by the knight on e5 and still counts one for
      // its push; the knight reaches all eight squares.
      {"blocked pawn", place({{0, H1}, {12, E4}, {16, H8}, {22, E5}}), 4 * (1 - 8)},
      // A queen that sees the enemy king only guards it (4400 is not above
      // 4400): 40 and no mobility. Queen d1: 6 squares up to the king on d8,
      // 3 to the right up to its own king on h1 (another guard of 40), 3 to
      // the left, 3 and 4 on the diagonals. King h1 reaches 3, king d8 5.
      {"queen sees the king", place({{0, H1}, {1, D1}, {16, D8}}),
       (40 + 40) / 20 + 4 * (3 + (6 + 3 + 3 + 3 + 4) - 5)},
  };
  for (const MobilityCase& c : cases) {
    const Position p = prepare_root(c.position, WHITE);
    EXPECT_EQ(evaluate_mobility(p, 0, 0), c.expected) << c.name;
  }
}

TEST(EvaluateMobility, StartPositionIsBalanced) {
  Position p;
  set_start_board(p);
  prepare_evaluation(p);
  EXPECT_EQ(evaluate_mobility(p, 0, 0), 0);
}

TEST(EvaluateMobility, RookLineAddsAGuardAlongTheLineOnly) {
  EvalEnvironment env;
  // Rooks a1 and h1 see each other along the first rank: each guards the
  // other, and with the rook line 1 earns 120 more, 240 together.
  const Position p = prepare_root(place({{0, E3}, {2, A1}, {3, H1}, {16, E6}}), WHITE);
  const int32_t plain = evaluate_mobility(p, 0, 0);
  EXPECT_EQ(evaluate_mobility(p, 1, 0) - plain, 240 / 20);
  EXPECT_EQ(evaluate_mobility(p, 8, 0), plain);  // not their line
  // The same rooks as Black's, through Black's line.
  const Position q = prepare_root(place({{0, E3}, {18, A8}, {19, H8}, {16, E6}}), WHITE);
  EXPECT_EQ(evaluate_mobility(q, 0, 1) - evaluate_mobility(q, 0, 0), -240 / 20);
}

// The walk as the move lists describe it, entry by entry, to hold the
// evaluation's walk over square sets against.
int32_t listed_walk(const Position& p, int32_t white_rook_line, int32_t black_rook_line) {
  constexpr int32_t protect_bonus[] = {0, 20, 40, 120, 180, 180, 200, 200};
  int32_t mob = 0;
  int32_t att = 0;
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t from = p.square[slot];
    if (from < 0) continue;
    const int32_t colour = slot < 16 ? WHITE : BLACK;
    const int32_t sign = colour == WHITE ? 1 : -1;
    const int32_t enemy_class = colour == WHITE ? BLACK_CLASS : WHITE_CLASS;
    const int32_t t = p.type[slot];
    if (t == (colour == WHITE ? WHITE_PAWN : BLACK_PAWN)) {
      const auto& list = pawn_move_table[colour][from];
      int32_t i = 0;
      if ((list[0].flags & PAWN_PUSH) != 0) {
        mob += sign;
        i += list[0].skip;
      }
      for (; list[i].target != -1; ++i) {
        const int32_t target = list[i].target;
        if (target < 0 || target > 63 || p.board[target] == EMPTY) continue;
        if ((p.board[target] & SLOT_CLASS_MASK) == enemy_class) {
          mob += sign;
          att += sign * (p.value[p.board[target]] - 400);
        } else {
          att += sign * protect_bonus[t + 1];
        }
      }
      continue;
    }
    const int32_t line = colour == WHITE ? white_rook_line : black_rook_line;
    const bool rook_slot = (slot & 15) == SLOT_QUEEN_ROOK || (slot & 15) == SLOT_KING_ROOK;
    const auto& list = piece_move_table[t][from];
    bool reached_empty = false;
    for (int32_t i = 0; list[i].target != -1;) {
      const int32_t target = list[i].target;
      const int32_t other = p.board[target];
      if (other == EMPTY) {
        mob += sign;
        reached_empty = true;
        ++i;
        continue;
      }
      if ((other & SLOT_CLASS_MASK) == enemy_class && p.value[other] > p.value[slot]) {
        att += sign * (p.value[other] - p.value[slot]);
        mob += sign;
      } else {
        att += sign * protect_bonus[t + 1];
        if (rook_slot && line != 0 && std::abs(direction_table[from][target]) == line) att += sign * 120;
      }
      i += list[i].skip;
    }
    if ((slot & 15) >= 1 && (slot & 15) <= 7 && !reached_empty) mob -= sign * 12;
  }
  return att / 20 + 4 * mob;
}

TEST(EvaluateMobility, AgreesWithTheListedWalkOverPlayedGames) {
  EvalEnvironment env;
  const std::vector<PlayedPosition> positions = played_positions(0x6D6F62u, 1500);
  int32_t promoted = 0;
  for (const PlayedPosition& played : positions) {
    const Position& p = played.position;
    for (int32_t slot = 8; slot < 32; ++slot)
      if ((slot & 15) >= 8 && p.square[slot] >= 0 && p.type[slot] <= KNIGHT) ++promoted;
    for (int32_t white_line : {0, 1, 8})
      for (int32_t black_line : {0, 1, 8})
        ASSERT_EQ(evaluate_mobility(p, white_line, black_line), listed_walk(p, white_line, black_line))
            << white_line << " " << black_line;
  }
  EXPECT_GT(promoted, 0);  // promoted pieces walked too
}

TEST(EvaluateMobility, AgreesWithTheListedWalkWhateverTheSlotsHold) {
  EvalEnvironment env;
  // Men in slots that no game gives them: a knight in the queen's slot, a
  // bishop in a rook's, a pawn in a knight's, a rook in a pawn slot.
  const std::vector<Position> positions = {
      place({{0, E1}, {1, D4, KNIGHT}, {2, A1}, {3, C6, BISHOP}, {16, E8}, {17, D8}, {22, F3, BLACK_PAWN}}),
      place({{0, G1}, {6, E4, WHITE_PAWN}, {12, E5, ROOK}, {2, A5}, {16, G8}, {19, E7}, {27, D5}}),
  };
  for (const Position& position : positions) {
    const Position p = prepare_root(position, WHITE);
    for (int32_t white_line : {0, 1, 8})
      for (int32_t black_line : {0, 1, 8})
        EXPECT_EQ(evaluate_mobility(p, white_line, black_line), listed_walk(p, white_line, black_line))
            << white_line << " " << black_line;
  }
}

}  // namespace
