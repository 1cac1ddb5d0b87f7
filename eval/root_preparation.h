// Root preparation of the evaluation: once per search, on the root Position,
// the counters are rebuilt from the board, the slots get their search values,
// the game phase is found and the two piece-square tables of this search are
// built around the kings' root squares and the root's open files.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"
#include "eval/squares.h"

// Game phases, from the opening (development still under way) to the
// pawnless ending.
constexpr int32_t PHASE_OPENING = 0;
constexpr int32_t PHASE_MIDDLEGAME = 1;
constexpr int32_t PHASE_LATE_MIDDLEGAME = 2;  // pawns or pieces thinning out
constexpr int32_t PHASE_ENDGAME = 3;          // at most six pieces
constexpr int32_t PHASE_PAWN_ENDING = 4;      // kings and pawns only
constexpr int32_t PHASE_PAWNLESS = 5;         // no pawns, at most four pieces

// Search values of the slots by type: king, queen, rook, bishop, knight, the
// two pawns. The start position's 1300/1200 for the minor pieces are only a
// new game's values; every search root replaces them with these.
inline constexpr std::array<int32_t, 7> SEARCH_TYPE_VALUES = {4400, 4400, 2200, 1440,
                                                              1400, 400,  400};

// Indexes of root_counts.
constexpr int32_t ROOT_WHITE_PIECES = 0;
constexpr int32_t ROOT_BLACK_PIECES = 1;
constexpr int32_t ROOT_WHITE_PAWNS = 2;
constexpr int32_t ROOT_BLACK_PAWNS = 3;

using PieceSquareTable = std::array<std::array<int32_t, 64>, 7>;  // [type][square]

// What the root preparation of a search makes, read by the evaluation and
// the search's copy-make while the search runs. It is written once, before
// any search thread starts, and only read while they run.
struct RootTables {
  std::array<int32_t, 2> king_squares = {};  // White, Black
  std::array<int32_t, 4> counts = {};        // indexed by ROOT_WHITE_PIECES...
  int32_t material = 0;
  std::array<int32_t, 8> open_file_bonus = {};  // by file
  // Rows 0-4 king to knight and 5 (White) or 6 (Black) for the pawns; the
  // other colour's pawn row stays 0 and is never read.
  PieceSquareTable white_piece_square = {};
  PieceSquareTable black_piece_square = {};
  // Which preparation made these tables (never 0): a score remembered with
  // one epoch was made with those tables. (32 bits: a process makes far
  // fewer than 2^32 searches.)
  uint32_t epoch = 0;
};

namespace root_tables {

// How many rings a rank or file index lies from the four centre squares: the
// centre offset 3.5 truncated towards zero.
constexpr int32_t rings_from_centre(int32_t index) { return index < 4 ? 3 - index : index - 4; }

constexpr std::array<int32_t, 64> build_centre_bonus() {
  std::array<int32_t, 64> table{};
  for (int32_t s = 0; s < 64; ++s) {
    const int32_t by_rank = rings_from_centre(rank_of(s));
    const int32_t by_file = rings_from_centre(file_of(s));
    table[s] = 30 - 10 * (by_rank > by_file ? by_rank : by_file);
  }
  return table;
}

}  // namespace root_tables

// 30 on the four centre squares, then 20 and 10, and 0 on the edge ring.
inline constexpr std::array<int32_t, 64> centre_bonus = root_tables::build_centre_bonus();

// White's bonus by rank index; Black reads it from the other end (rank r uses
// entry 7 - r).
inline constexpr std::array<int32_t, 8> rank_bonus = {0, 0, 0, 0, 20, 40, 70, 70};

// White's pawn table by square, first rank first; Black's is its mirror
// across the middle of the board.
// clang-format off
inline constexpr std::array<int32_t, 64> pawn_advance_table = {
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   8,  20,  24,   8,   0,   0,
      8,   8,  16,  28,  32,  16,   8,   8,
     16,  16,  24,  36,  40,  24,  16,  16,
     32,  32,  40,  42,  56,  40,  32,  32,
    120, 120, 128, 140, 140, 128, 120, 120,
      0,   0,   0,   0,   0,   0,   0,   0};
// clang-format on

namespace phase_rules {

// The opening lasts while more than this much development is undone: two for
// every castling right still held, one for every minor piece at home.
constexpr int32_t OPENING_DEVELOPMENT_LIMIT = 4;
constexpr int32_t UNDONE_CASTLING_WEIGHT = 2;
struct HomeSquare {
  int32_t slot;
  int32_t square;
};
inline constexpr HomeSquare MINOR_PIECE_HOMES[] = {{23, squares::G8}, {22, squares::B8}, {21, squares::F8},
                                                   {20, squares::C8}, {7, squares::G1},  {6, squares::B1},
                                                   {5, squares::F1},  {4, squares::C1}};

// Below these the middlegame is thinning out.
constexpr int32_t MIDDLEGAME_MIN_PAWNS = 12;
constexpr int32_t MIDDLEGAME_MIN_PIECES = 10;
constexpr int32_t ENDGAME_MAX_PIECES = 6;
constexpr int32_t PAWNLESS_MAX_PIECES = 4;

inline int32_t undone_development(const Position& p) {
  int32_t count = 0;
  for (int32_t state : p.castling)
    if (state == CASTLING_ALLOWED) count += UNDONE_CASTLING_WEIGHT;
  for (const HomeSquare& home : MINOR_PIECE_HOMES)
    if (p.square[home.slot] == home.square) ++count;
  return count;
}

}  // namespace phase_rules

// The game phase of the Position, also stored in its phase field. Phase 0
// is kept only while the Position is still in it: once the opening is over
// it never comes back. (Inline: every evaluation starts with it.)
inline int32_t compute_phase(Position& p) {
  using namespace phase_rules;
  if (p.phase == PHASE_OPENING && undone_development(p) > OPENING_DEVELOPMENT_LIMIT) return PHASE_OPENING;
  const int32_t pawns = p.pawn_count[WHITE] + p.pawn_count[BLACK];
  const int32_t pieces = p.piece_count[WHITE] + p.piece_count[BLACK];
  int32_t phase = PHASE_MIDDLEGAME;
  if (pawns < MIDDLEGAME_MIN_PAWNS || pieces < MIDDLEGAME_MIN_PIECES) phase = PHASE_LATE_MIDDLEGAME;
  if (pieces == 0)
    phase = PHASE_PAWN_ENDING;
  else if (pieces <= ENDGAME_MAX_PIECES)
    phase = PHASE_ENDGAME;
  if (pawns == 0 && pieces <= PAWNLESS_MAX_PIECES) phase = PHASE_PAWNLESS;
  p.phase = phase;
  return phase;
}

// Prepares the root Position of a search and the tables of this search;
// returns the phase.
int32_t prepare_evaluation(Position& position, RootTables& tables);
