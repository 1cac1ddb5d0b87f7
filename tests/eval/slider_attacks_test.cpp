// The table lookups of the sliders' reach agree with walking each ray square
// by square, from every square and over many sets of men.
#include "eval/slider_attacks.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "board/start_tables.h"

namespace {

// Square by square along the rays First..Last of move_sets' order, up to
// and including the first man.
SquareSet walked_reach(int32_t from, SquareSet occupied, int32_t first_ray, int32_t last_ray) {
  SquareSet reach = 0;
  for (int32_t ray = first_ray; ray <= last_ray; ++ray) {
    const int32_t step = RAY_STEPS[ray];
    for (int32_t sq = from;;) {
      const int32_t file = sq % 8;
      const int32_t file_step = step == 8 || step == -8 ? 0 : (step == 1 || step == 9 || step == -7 ? 1 : -1);
      if (sq + step < 0 || sq + step > 63 || file + file_step < 0 || file + file_step > 7) break;
      sq += step;
      reach |= square_bit(sq);
      if ((occupied & square_bit(sq)) != 0) break;
    }
  }
  return reach;
}

TEST(SliderReach, AgreesWithTheRayWalkFromEverySquare) {
  // Sparse and dense boards from a fixed-seed generator; the slider's own
  // square may be among the men or not.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int32_t round = 0; round < 400; ++round) {
    const SquareSet a = next();
    const SquareSet occupied = round % 4 == 0 ? 0 : round % 4 == 1 ? a & next() & next() : round % 4 == 2 ? a & next() : a;
    for (int32_t sq = 0; sq < 64; ++sq) {
      EXPECT_EQ(rook_reach(sq, occupied), walked_reach(sq, occupied, 0, 3)) << "rook on " << sq << " men " << occupied;
      EXPECT_EQ(bishop_reach(sq, occupied), walked_reach(sq, occupied, 4, 7)) << "bishop on " << sq << " men " << occupied;
      EXPECT_EQ(rook_reach(sq, occupied | square_bit(sq)), rook_reach(sq, occupied & ~square_bit(sq)));
      EXPECT_EQ(bishop_reach(sq, occupied | square_bit(sq)), bishop_reach(sq, occupied & ~square_bit(sq)));
    }
  }
}

TEST(SliderReach, HandCountedSquares) {
  // A rook on d4 with men on d6, b4 and g4: d5 d6, d3 d2 d1, c4 b4, e4 f4 g4.
  constexpr int32_t D4 = 27;
  const SquareSet men = square_bit(43) | square_bit(25) | square_bit(30);
  EXPECT_EQ(rook_reach(D4, men), square_bit(35) | square_bit(43) | square_bit(19) | square_bit(11) | square_bit(3) |
                                     square_bit(26) | square_bit(25) | square_bit(28) | square_bit(29) | square_bit(30));
  // A bishop in the corner on an empty board sees the long diagonal.
  EXPECT_EQ(bishop_reach(0, 0), slider_tables::LONG_DIAGONAL & ~square_bit(0));
}

}  // namespace
