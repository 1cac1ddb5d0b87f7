// Sets of squares as 64-bit words (bit n for square n) and the operations
// on them that the move listing, the attack tests and the evaluation share.
// The Position itself stays slot and board arrays; sets are views of it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/position.h"

using SquareSet = uint64_t;

constexpr SquareSet square_bit(int32_t sq) { return SquareSet{1} << sq; }

// The set of one square, indexed by the square + 1; entry 0, for a slot off
// the board (square -1), is empty.
inline constexpr std::array<SquareSet, 65> SQUARE_OR_NONE = [] {
  std::array<SquareSet, 65> sets{};
  for (int32_t sq = 0; sq < 64; ++sq) sets[sq + 1] = SquareSet{1} << sq;
  return sets;
}();
// (Read through a pointer to entry 1, so that the index needs no addition.)
inline SquareSet square_or_none(int64_t sq) { return (SQUARE_OR_NONE.data() + 1)[sq]; }

constexpr SquareSet FILE_A_SQUARES = 0x0101010101010101ull;
constexpr SquareSet FILE_H_SQUARES = 0x8080808080808080ull;

// The number of squares in the set: the popcount instruction where the
// target has it, else written out rather than left to std::popcount, which
// without the instruction becomes a library call.
constexpr int32_t count_squares(SquareSet s) {
#if defined(__POPCNT__)
  return std::popcount(s);
#else
  s = s - ((s >> 1) & 0x5555555555555555ull);
  s = (s & 0x3333333333333333ull) + ((s >> 2) & 0x3333333333333333ull);
  s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int32_t>((s * 0x0101010101010101ull) >> 56);
#endif
}

// The same for a set of a few squares: without the popcount instruction a
// loop over them costs less than the count written out.
inline int32_t count_few_squares(SquareSet s) {
#if defined(__POPCNT__)
  return std::popcount(s);
#else
  int32_t n = 0;
  for (; s != 0; s &= s - 1) ++n;
  return n;
#endif
}

// The lowest and the highest square of a set that is not empty.
constexpr int32_t lowest_square(SquareSet s) { return std::countr_zero(s); }
// (63 ^ n is 63 - n for n in 0-63, and reads as the bit scan itself.)
constexpr int32_t highest_square(SquareSet s) { return 63 ^ std::countl_zero(s); }
// The same for a set with at most one square on each rank (squares of one
// file or one diagonal): the byte swap reverses the ranks and leaves each
// square's file, so the highest square becomes the lowest, which the
// trailing-zero count finds at a fraction of the cost of the leading-bit
// scan that highest_square needs where the target lacks a leading-zero
// count.
constexpr int32_t highest_square_one_per_rank(SquareSet s) { return lowest_square(__builtin_bswap64(s)) ^ 56; }
// The highest square met along a ray of square sets (RAY_STEPS of
// start_tables: 8, -8, 1, -1, 7, -7, 9, -9); only the ray along the rank,
// -1, holds more than one square of a rank.
template <int32_t Step>
constexpr int32_t highest_square_on_line(SquareSet s) {
  return Step == -1 ? highest_square(s) : highest_square_one_per_rank(s);
}
