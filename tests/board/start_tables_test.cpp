/*
 * Checks the precomputed tables for piece and pawn moves, lines, distances, pawn files, square
 * sets and hash numbers. The move tables are read through small helpers that turn a list ending in
 * -1 into a vector, keeping its order, which the tests compare as well. The lists then serve as
 * the reference for the bit sets, whose rays are also walked a second time through the direction
 * table. The hash numbers are drawn again from a fresh generator.
 */
#include "board/start_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "board/position.h"

namespace {

// Squares run from a1 = 0 to h8 = 63: e4 is 3 * 8 + 4 = 28. The name must be a small letter and a
// digit, as nothing is checked.
constexpr int32_t sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Skip is how many entries to move on when the target is blocked, which leads to the start of the
// next direction.
std::vector<std::pair<int32_t, int32_t>> piece_list(int32_t type, int32_t square) {
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (const PieceMoveEntry& e : piece_move_table[type][square]) {
    if (e.target == -1) break;
    entries.emplace_back(e.target, e.skip);
  }
  return entries;
}

// From a2 the skip is 7: entry 0 + 7 is b1, the first square to the right. The last square of a
// ray has skip 1.
TEST(PieceMoveTable, RookOnA1) {
  std::vector<std::pair<int32_t, int32_t>> expected;
  for (int32_t i = 1; i <= 7; ++i) expected.emplace_back(sq("a1") + 8 * i, 8 - i);  // up
  for (int32_t i = 1; i <= 7; ++i) expected.emplace_back(sq("a1") + i, 8 - i);      // right
  EXPECT_EQ(piece_list(ROOK, sq("a1")), expected);
}

// The steps +15 and +6 stay on the board. +17 and +10 would land on a4 and b3, round the edge. A
// knight's move blocks nothing behind it, so each skip is 1.
TEST(PieceMoveTable, KnightOnH1OnlyReachesG3AndF2) {
  const std::vector<std::pair<int32_t, int32_t>> expected = {{sq("g3"), 1}, {sq("f2"), 1}};
  EXPECT_EQ(piece_list(KNIGHT, sq("h1")), expected);
}

TEST(PieceMoveTable, StepsNeverWrapRoundTheBoard) {
  // From h4 the step +1 would land on a5.
  for (const auto& [target, skip] : piece_list(KING, sq("h4"))) EXPECT_NE(target, sq("a5"));
  // A wrapped knight step would show as a distance far above 2. For the other pieces 7 is the
  // whole width of the board, so there the direction, which is 0 for squares not on one line, does
  // the real checking.
  for (int32_t type = KING; type <= KNIGHT; ++type)
    for (int32_t s = 0; s < 64; ++s)
      for (const auto& [target, skip] : piece_list(type, s)) {
        EXPECT_LE(distance_table[s][target], type == KNIGHT ? 2 : 7);
        EXPECT_NE(direction_table[s][target], 0) << type << " " << s << " " << target;
      }
}

// The queen on d4 has 14 rook squares and 13 bishop squares, 27 together; in the corner it is 14 +
// 7 = 21.
TEST(PieceMoveTable, ListLengthsOnAnEmptyBoard) {
  EXPECT_EQ(piece_list(QUEEN, sq("d4")).size(), 27u);
  EXPECT_EQ(piece_list(QUEEN, sq("a1")).size(), 21u);
  EXPECT_EQ(piece_list(BISHOP, sq("e5")).size(), 13u);
  EXPECT_EQ(piece_list(KING, sq("e1")).size(), 5u);
  EXPECT_EQ(piece_list(KNIGHT, sq("d4")).size(), 8u);
}

// Following the skips jumps from ray to ray: entry 0 (d5) + 4 gives entry 4 (d3), and + 3 gives
// entry 7 (e4).
TEST(PieceMoveTable, QueenRaysComeInDirectionOrderWithSkips) {
  // From d4: up (d5..d8), down (d3..d1), right (e4..h4), left (c4..a4), ...
  const auto list = piece_list(QUEEN, sq("d4"));
  ASSERT_GE(list.size(), 8u);
  EXPECT_EQ(list[0], std::make_pair(sq("d5"), 4));
  EXPECT_EQ(list[3], std::make_pair(sq("d8"), 1));
  EXPECT_EQ(list[4], std::make_pair(sq("d3"), 3));
  EXPECT_EQ(list[7], std::make_pair(sq("e4"), 4));
}

struct PawnEntry {
  int32_t target, skip, flags;
  bool operator==(const PawnEntry&) const = default;
};

// In the expected lists, flag 1 marks a straight push and flag 2 a move to the last rank, so a
// promoting push has 3 and a plain capture 0.
std::vector<PawnEntry> pawn_list(int32_t colour, int32_t square) {
  std::vector<PawnEntry> entries;
  for (const PawnMoveEntry& e : pawn_move_table[colour][square]) {
    if (e.target == -1) break;
    entries.push_back({e.target, e.skip, e.flags});
  }
  return entries;
}

TEST(PawnMoveTable, Lists) {
  EXPECT_EQ(pawn_list(WHITE, sq("e7")),
            (std::vector<PawnEntry>{{sq("e8"), 1, 3}, {sq("d8"), 1, 2}, {sq("f8"), 1, 2}}));
  // The single step has skip 2: if a3 is blocked, a4 is passed over too and b3 comes next. An
  // a-pawn has just the one capture.
  EXPECT_EQ(pawn_list(WHITE, sq("a2")),
            (std::vector<PawnEntry>{{sq("a3"), 2, 1}, {sq("a4"), 1, 1}, {sq("b3"), 1, 0}}));
  EXPECT_EQ(pawn_list(WHITE, sq("h5")),
            (std::vector<PawnEntry>{{sq("h6"), 1, 1}, {sq("g6"), 1, 0}}));
  EXPECT_EQ(pawn_list(BLACK, sq("d7")), (std::vector<PawnEntry>{{sq("d6"), 2, 1},
                                                                {sq("d5"), 1, 1},
                                                                {sq("c6"), 1, 0},
                                                                {sq("e6"), 1, 0}}));
  EXPECT_EQ(pawn_list(BLACK, sq("b2")),
            (std::vector<PawnEntry>{{sq("b1"), 1, 3}, {sq("a1"), 1, 2}, {sq("c1"), 1, 2}}));
}

// The value is the single step that leads from the first square towards the second: a1 to h8 is 63
// = 7 * 9, so 9. Knight moves give their whole difference, such as 17 for a1 to b3, and squares
// joined by neither give 0.
TEST(DirectionTable, Values) {
  EXPECT_EQ(direction_table[sq("a1")][sq("h8")], 9);
  EXPECT_EQ(direction_table[sq("h8")][sq("a1")], -9);
  EXPECT_EQ(direction_table[sq("a1")][sq("b3")], 17);
  EXPECT_EQ(direction_table[sq("a1")][sq("c2")], 10);
  EXPECT_EQ(direction_table[sq("a1")][sq("b4")], 0);
  EXPECT_EQ(direction_table[sq("h1")][sq("a1")], -1);
  EXPECT_EQ(direction_table[sq("e4")][sq("e8")], 8);
  EXPECT_EQ(direction_table[sq("h1")][sq("a8")], 7);
  EXPECT_EQ(direction_table[sq("e4")][sq("e4")], 0);
  EXPECT_EQ(direction_table[sq("h3")][sq("a4")], 0);  // a wrapping +7 is no line
}

// The index is the step without its sign, and 17, the longest knight step, is the last one.
TEST(DirectionKind, ByAbsoluteStep) {
  for (int32_t step = 0; step < 18; ++step) {
    const int32_t expected = (step == 1 || step == 8)   ? DIRECTION_ORTHOGONAL
                             : (step == 7 || step == 9) ? DIRECTION_DIAGONAL
                             : (step == 6 || step == 10 || step == 15 || step == 17)
                                 ? DIRECTION_KNIGHT
                                 : 0;
    EXPECT_EQ(direction_kind[step], expected) << step;
  }
}

// The distance is the larger of the file and the rank difference: e4 to f6 is 1 and 2, so 2.
TEST(DistanceTable, KingSteps) {
  EXPECT_EQ(distance_table[sq("a1")][sq("h8")], 7);
  EXPECT_EQ(distance_table[sq("e4")][sq("f6")], 2);
  EXPECT_EQ(distance_table[sq("c3")][sq("c3")], 0);
}

// The indices are sets of files with a pawn, White's first, bit 0 being the a-file. One lone
// a-pawn costs 2: minus 2 for a single, plus 1 for the file, minus 1 for the island. Pawns on a
// and h (129) double that to -4.
TEST(PawnFileTable, Examples) {
  EXPECT_EQ(pawn_file_table[0][0], 0);
  EXPECT_EQ(pawn_file_table[1][0], -2);
  EXPECT_EQ(pawn_file_table[129][0], -4);
  EXPECT_EQ(pawn_file_table[0][1], 2);
  EXPECT_EQ(pawn_file_table[255][255], 0);
  // Files c, d, e for White (one island, no singles) against a lone h-file.
  EXPECT_EQ(pawn_file_table[0x1C][0x80], 2 * (1 - 0) + (3 - 1) + (1 - 1));
  for (int32_t w = 0; w < 256; ++w)
    for (int32_t b = 0; b < 256; ++b) {
      // The limit is reached when one side has pawns on a, c, e and g (4 - 4 - 8 = -8) and the
      // other on all eight files (8 - 1 = 7). Exchanging the sides must only change the sign.
      ASSERT_GE(pawn_file_table[w][b], -15);
      ASSERT_LE(pawn_file_table[w][b], 15);
      ASSERT_EQ(pawn_file_table[w][b], -pawn_file_table[b][w]);
    }
}

TEST(MoveSets, HoldTheSquaresOfTheMoveLists) {
  for (int32_t s = 0; s < 64; ++s) {
    uint64_t king = 0;
    uint64_t knight = 0;
    for (const auto& [target, skip] : piece_list(KING, s)) king |= uint64_t{1} << target;
    for (const auto& [target, skip] : piece_list(KNIGHT, s)) knight |= uint64_t{1} << target;
    EXPECT_EQ(move_sets.king[s], king) << s;
    EXPECT_EQ(move_sets.knight[s], knight) << s;
    EXPECT_EQ(move_sets.king_count[s], static_cast<int32_t>(piece_list(KING, s).size())) << s;
    EXPECT_EQ(move_sets.knight_count[s], static_cast<int32_t>(piece_list(KNIGHT, s).size())) << s;
    // Each ray, walked step by step from the square, until the list's ray
    // ends; the rook's and the bishop's lists are the queen's rays split.
    for (int32_t type : {QUEEN, ROOK, BISHOP}) {
      uint64_t from_rays = 0;
      // The rook's rays are numbered before the bishop's. The queen starts at the rook's first ray
      // and runs to the end, so it covers both groups.
      const int32_t first = type == BISHOP ? FIRST_BISHOP_RAY : FIRST_ROOK_RAY;
      const int32_t last = type == ROOK ? FIRST_BISHOP_RAY : RAY_COUNT;
      for (int32_t ray = first; ray < last; ++ray) from_rays |= move_sets.ray[s][ray];
      uint64_t listed = 0;
      for (const auto& [target, skip] : piece_list(type, s)) listed |= uint64_t{1} << target;
      EXPECT_EQ(from_rays, listed) << type << " " << s;
    }
    EXPECT_EQ(move_sets.rook_count[s], static_cast<int32_t>(piece_list(ROOK, s).size())) << s;
    EXPECT_EQ(move_sets.bishop_count[s], static_cast<int32_t>(piece_list(BISHOP, s).size())) << s;
    for (int32_t ray = 0; ray < RAY_COUNT; ++ray) {
      uint64_t walked = 0;
      int32_t length = 0;
      // A step that wraps round an edge is not on a line with its origin.
      const int32_t step = RAY_STEPS[ray];
      // The range is tested first so that the table is not indexed outside the board. The
      // direction test then stops at an edge: from h4 (31) a step of +1 gives 32, which is a5, and
      // the table has no +1 there.
      for (int32_t at = s; at + step >= 0 && at + step < 64 && direction_table[at][at + step] == step; at += step) {
        walked |= uint64_t{1} << (at + step);
        ++length;
      }
      EXPECT_EQ(move_sets.ray[s][ray], walked) << s << " ray " << ray;
      EXPECT_EQ(move_sets.ray_length[s][ray], length) << s << " ray " << ray;
    }
  }
  // From d4 the ray up is d5-d8, the ray to the lower left c3-a1.
  EXPECT_EQ(move_sets.ray[sq("d4")][0], (uint64_t{1} << sq("d5")) | (uint64_t{1} << sq("d6")) |
                                            (uint64_t{1} << sq("d7")) | (uint64_t{1} << sq("d8")));
  EXPECT_EQ(move_sets.ray_length[sq("d4")][7], 3);
}

// One generator fills both tables, so the order matters: drawing the high table first would give
// other numbers in both.
TEST(Zobrist, FilledFromTheGeneratorLowTableFirst) {
  LaggedFibonacci generator;
  for (uint32_t v : zobrist_low) ASSERT_EQ(v, generator.next());
  for (uint32_t v : zobrist_high) ASSERT_EQ(v, generator.next());
}

TEST(Zobrist, GeneratorStep) {
  // The first value is X[54] + X[23] of the seed table.
  LaggedFibonacci generator;
  EXPECT_EQ(generator.next(), LAGGED_FIBONACCI_SEED[54] + LAGGED_FIBONACCI_SEED[23]);
  EXPECT_EQ(generator.next(), LAGGED_FIBONACCI_SEED[53] + LAGGED_FIBONACCI_SEED[22]);
}

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. After
// sorting, equal keys would stand side by side.
TEST(Zobrist, KeysAreDistinct) {
  std::vector<uint64_t> keys;
  for (int32_t i = 0; i < 1024; ++i)
    keys.push_back((uint64_t{zobrist_high[i]} << 32) | zobrist_low[i]);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

}  // namespace
