// Builders of the start tables. Each runs at compile time.
#include "board/start_tables.h"

#include <bit>
#include <cstdlib>

#include "board/position.h"

namespace {

constexpr int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

// A step is valid when it stays on the board and does not wrap round an edge
// (the two files differ by at most 2).
constexpr bool step_is_valid(int32_t from, int32_t step) {
  const int32_t to = from + step;
  return to >= 0 && to <= 63 && abs32(file_of(to) - file_of(from)) <= 2;
}

constexpr int32_t KING_STEPS[] = {8, -8, 1, -1, 7, -7, 9, -9};
constexpr int32_t ROOK_RAYS[] = {8, -8, 1, -1};
constexpr int32_t BISHOP_RAYS[] = {7, -7, 9, -9};
constexpr int32_t KNIGHT_STEPS[] = {10, -10, 17, -17, 15, -15, 6, -6};

struct PieceList {
  std::array<PieceMoveEntry, PIECE_LIST_LENGTH> e{};
  int32_t n = 0;
  constexpr void add(int32_t target, int32_t skip) { e[n++] = {target, skip}; }
};

constexpr void add_single_steps(PieceList& list, int32_t sq, const int32_t* steps, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (step_is_valid(sq, steps[i])) list.add(sq + steps[i], 1);
}

constexpr void add_rays(PieceList& list, int32_t sq, const int32_t* rays, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t first = list.n;
    for (int32_t at = sq; step_is_valid(at, rays[i]); at += rays[i]) list.add(at + rays[i], 0);
    // Each entry's skip leads past the end of its ray.
    for (int32_t k = first; k < list.n; ++k) list.e[k].skip = list.n - k;
  }
}

constexpr PieceMoveTable build_piece_move_table() {
  PieceMoveTable table{};
  for (int32_t sq = 0; sq < 64; ++sq) {
    PieceList lists[5];
    add_single_steps(lists[KING], sq, KING_STEPS, 8);
    add_rays(lists[QUEEN], sq, KING_STEPS, 8);
    add_rays(lists[ROOK], sq, ROOK_RAYS, 4);
    add_rays(lists[BISHOP], sq, BISHOP_RAYS, 4);
    add_single_steps(lists[KNIGHT], sq, KNIGHT_STEPS, 8);
    for (int32_t t = KING; t <= KNIGHT; ++t) {
      lists[t].add(-1, 0);
      table[t][sq] = lists[t].e;
    }
  }
  return table;
}

constexpr PawnMoveTable build_pawn_move_table() {
  PawnMoveTable table{};
  for (int32_t colour = 0; colour < 2; ++colour) {
    // Black's pawn moves mirror White's: forward is -8, the captures towards
    // the a-file and the h-file are -9 and -7.
    const int32_t up = colour == WHITE ? 8 : -8;
    const int32_t capture_left = colour == WHITE ? 7 : -9;
    const int32_t capture_right = colour == WHITE ? 9 : -7;
    const int32_t start_rank = colour == WHITE ? 1 : 6;
    const int32_t last_but_one = colour == WHITE ? 6 : 1;
    for (int32_t sq = 0; sq < 64; ++sq) {
      auto& list = table[colour][sq];
      int32_t n = 0;
      const bool double_push = rank_of(sq) == start_rank;
      const bool promotes = rank_of(sq) == last_but_one;
      list[n++] = {sq + up, double_push ? 2 : 1, promotes ? PAWN_PUSH | PAWN_LAST_RANK : PAWN_PUSH};
      if (double_push) list[n++] = {sq + 2 * up, 1, PAWN_PUSH};
      const int32_t capture_flags = promotes ? PAWN_LAST_RANK : 0;
      if (file_of(sq) != 0) list[n++] = {sq + capture_left, 1, capture_flags};
      if (file_of(sq) != 7) list[n++] = {sq + capture_right, 1, capture_flags};
      list[n] = {-1, 0, 0};
    }
  }
  return table;
}

constexpr SquarePairTable build_direction_table() {
  SquarePairTable table{};
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 64; ++j) {
      if (i == j) continue;
      const int32_t e = abs32(file_of(i) - file_of(j));
      const int32_t f = abs32(rank_of(i) - rank_of(j));
      const int32_t d = j - i;
      if (e == 0)
        table[i][j] = d / f;
      else if (f == 0 || e == f)
        table[i][j] = d / e;
      else if ((e == 1 && f == 2) || (e == 2 && f == 1))
        table[i][j] = d;
    }
  return table;
}

constexpr SquarePairTable build_distance_table() {
  SquarePairTable table{};
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 64; ++j) {
      const int32_t e = abs32(file_of(i) - file_of(j));
      const int32_t f = abs32(rank_of(i) - rank_of(j));
      table[i][j] = e > f ? e : f;
    }
  return table;
}

// An island is a maximal run of adjacent files with pawns; a single is an
// island of one file.
constexpr int32_t islands(uint32_t mask) { return std::popcount(mask & ~(mask << 1)); }
constexpr int32_t singles(uint32_t mask) {
  return std::popcount(mask & ~(mask << 1) & ~(mask >> 1) & 0xFFu);
}

constexpr PawnFileTable build_pawn_file_table() {
  PawnFileTable table{};
  for (uint32_t w = 0; w < 256; ++w)
    for (uint32_t b = 0; b < 256; ++b) {
      const int32_t value = 2 * (singles(b) - singles(w)) +
                            (std::popcount(w & ~b & 0xFFu) - std::popcount(b & ~w & 0xFFu)) +
                            (islands(b) - islands(w));
      table[w][b] = static_cast<int8_t>(value);
    }
  return table;
}

// The sets of the same move lists: the king's and the knight's targets, and
// each of the queen's rays (which are the rook's and the bishop's too).
constexpr MoveSets build_move_sets(const PieceMoveTable& moves) {
  MoveSets sets{};
  for (int32_t sq = 0; sq < 64; ++sq) {
    for (const PieceMoveEntry& e : moves[KING][sq]) {
      if (e.target < 0) break;
      sets.king[sq] |= uint64_t{1} << e.target;
      ++sets.king_count[sq];
    }
    for (const PieceMoveEntry& e : moves[KNIGHT][sq]) {
      if (e.target < 0) break;
      sets.knight[sq] |= uint64_t{1} << e.target;
      ++sets.knight_count[sq];
    }
    // The queen's list holds its rays in RAY_STEPS order; a ray that has no
    // square at all is not in the list.
    const auto& list = moves[QUEEN][sq];
    int32_t i = 0;
    for (int32_t ray = 0; ray < RAY_COUNT; ++ray) {
      if (list[i].target < 0 || list[i].target - sq != RAY_STEPS[ray]) continue;
      const int32_t length = list[i].skip;
      sets.ray_length[sq][ray] = length;
      (ray < FIRST_BISHOP_RAY ? sets.rook_count : sets.bishop_count)[sq] += length;
      for (int32_t k = 0; k < length; ++k) sets.ray[sq][ray] |= uint64_t{1} << list[i + k].target;
      i += length;
    }
  }
  return sets;
}

struct ZobristPair {
  ZobristTable low{};
  ZobristTable high{};
};

constexpr ZobristPair build_zobrist() {
  ZobristPair keys;
  LaggedFibonacci generator;
  for (uint32_t& v : keys.low) v = generator.next();
  for (uint32_t& v : keys.high) v = generator.next();
  return keys;
}

constexpr ZobristPair ZOBRIST = build_zobrist();

constexpr PieceMoveTable PIECE_MOVES = build_piece_move_table();

}  // namespace

constinit const PieceMoveTable piece_move_table = PIECE_MOVES;
constinit const MoveSets move_sets = build_move_sets(PIECE_MOVES);
constinit const PawnMoveTable pawn_move_table = build_pawn_move_table();
constinit const SquarePairTable direction_table = build_direction_table();
constinit const SquarePairTable distance_table = build_distance_table();
constinit const PawnFileTable pawn_file_table = build_pawn_file_table();
constinit const ZobristTable zobrist_low = ZOBRIST.low;
constinit const ZobristTable zobrist_high = ZOBRIST.high;
