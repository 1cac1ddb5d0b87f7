// The squares a rook or a bishop reaches, as one set, from the men as a set:
// along each line every empty square up to the first man, and that man.
// Each of the four lines through a square is turned into a six-bit index
// (its inner squares, the ends never stop a slider before it gets there)
// and looked up in a small table:
// - a rank is shifted down to the low byte;
// - a diagonal has one square on each file, so multiplying it by the
//   b-file gathers its files into the top byte as if it were a rank;
// - a file is shifted onto the a-file and multiplied by the long diagonal,
//   which lays its ranks out, reversed, along the top byte.
// No two of the products' partial terms land on one bit, so no carry mixes
// them. Two lookups to a line, where walking the rays takes four tests and
// bit scans to a rook; the tables take 8 KiB.
#pragma once

#include <array>
#include <cstdint>

#include "eval/bitboards.h"

namespace slider_tables {

constexpr SquareSet B_FILE = 0x0202020202020202ull;
constexpr SquareSet LONG_DIAGONAL = 0x8040201008040201ull;  // a1-h8

// For a slider on `file` of a rank whose files b-g hold men where the six
// bits of `inner` say (bit 0 the b-file), the files it reaches, as a byte
// repeated on every rank: masked with a rank or a diagonal it gives the
// squares of that line.
constexpr std::array<std::array<SquareSet, 64>, 8> build_rank_reach() {
  std::array<std::array<SquareSet, 64>, 8> table{};
  for (int32_t file = 0; file < 8; ++file)
    for (uint32_t inner = 0; inner < 64; ++inner) {
      const uint32_t men = inner << 1;
      uint32_t reach = 0;
      for (int32_t f = file + 1; f < 8; ++f) {
        reach |= 1u << f;
        if ((men >> f) & 1u) break;
      }
      for (int32_t f = file - 1; f >= 0; --f) {
        reach |= 1u << f;
        if ((men >> f) & 1u) break;
      }
      table[file][inner] = reach * FILE_A_SQUARES;
    }
  return table;
}

// For a slider on `rank` of the a-file whose ranks 2-7 hold men where the
// bits of `inner` say (bit 0 the seventh rank, bit 5 the second), the
// squares of the a-file it reaches.
constexpr std::array<std::array<SquareSet, 64>, 8> build_a_file_reach() {
  std::array<std::array<SquareSet, 64>, 8> table{};
  for (int32_t rank = 0; rank < 8; ++rank)
    for (uint32_t inner = 0; inner < 64; ++inner) {
      const auto occupied = [inner](int32_t r) { return r >= 1 && r <= 6 && ((inner >> (6 - r)) & 1u) != 0; };
      SquareSet reach = 0;
      for (int32_t r = rank + 1; r < 8; ++r) {
        reach |= square_bit(r * 8);
        if (occupied(r)) break;
      }
      for (int32_t r = rank - 1; r >= 0; --r) {
        reach |= square_bit(r * 8);
        if (occupied(r)) break;
      }
      table[rank][inner] = reach;
    }
  return table;
}

// The squares of the line through each square with file step 1 and rank
// step `rank_step` (0 the rank, 1 the a1-h8 diagonal, -1 the a8-h1 one),
// the square itself included.
constexpr std::array<SquareSet, 64> build_line_masks(int32_t rank_step) {
  std::array<SquareSet, 64> masks{};
  for (int32_t sq = 0; sq < 64; ++sq)
    for (int32_t f = 0; f < 8; ++f) {
      const int32_t r = sq / 8 + (f - sq % 8) * rank_step;
      if (r >= 0 && r < 8) masks[sq] |= square_bit(r * 8 + f);
    }
  return masks;
}

inline constexpr std::array<std::array<SquareSet, 64>, 8> RANK_REACH = build_rank_reach();
inline constexpr std::array<std::array<SquareSet, 64>, 8> A_FILE_REACH = build_a_file_reach();
inline constexpr std::array<SquareSet, 64> RANK_MASK = build_line_masks(0);
inline constexpr std::array<SquareSet, 64> DIAGONAL_MASK = build_line_masks(1);
inline constexpr std::array<SquareSet, 64> ANTI_DIAGONAL_MASK = build_line_masks(-1);

// A rank or a diagonal through sq: its six inner files from the product
// with the b-file, and the reach masked back onto the line. (The slider's
// own square may be in `occupied`: the reach never depends on its file.)
inline SquareSet line_reach(int32_t sq, SquareSet mask, SquareSet occupied) {
  const uint64_t inner = ((mask & occupied) * B_FILE) >> 58;
  return RANK_REACH[sq & 7][inner] & mask;
}

}  // namespace slider_tables

inline SquareSet rank_reach(int32_t sq, SquareSet occupied) {
  using namespace slider_tables;
  // The rank's inner files are bits 1-6 of its byte.
  const uint64_t inner = (occupied >> ((sq & ~7) + 1)) & 63;
  return RANK_REACH[sq & 7][inner] & RANK_MASK[sq];
}

inline SquareSet file_reach(int32_t sq, SquareSet occupied) {
  using namespace slider_tables;
  const int32_t file = sq & 7;
  const uint64_t inner = (((occupied >> file) & FILE_A_SQUARES) * LONG_DIAGONAL >> 57) & 63;
  return A_FILE_REACH[sq >> 3][inner] << file;
}

inline SquareSet rook_reach(int32_t sq, SquareSet occupied) { return rank_reach(sq, occupied) | file_reach(sq, occupied); }

inline SquareSet bishop_reach(int32_t sq, SquareSet occupied) {
  using namespace slider_tables;
  return line_reach(sq, DIAGONAL_MASK[sq], occupied) | line_reach(sq, ANTI_DIAGONAL_MASK[sq], occupied);
}
