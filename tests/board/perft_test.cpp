// Move-tree counts against the published ones.
#include <gtest/gtest.h>

#include "board/apply.h"
#include "board/perft.h"
#include "board/position.h"

namespace {

TEST(Perft, StartPositionBuiltByHand) {
  Position p;
  set_start_board(p);
  MoveList moves;
  ASSERT_EQ(apply_black_move(&moves, 0, p), 0u);
  const uint64_t expected[] = {1, 20, 400, 8902, 197281};
  for (int32_t depth = 0; depth <= 4; ++depth) EXPECT_EQ(perft(p, moves, WHITE, depth), expected[depth]) << depth;
}

}  // namespace
