// Read-only tables shared by move application, the search and the
// evaluation: per-square move lists grouped by ray, pawn move lists, the step
// and the king distance between two squares, the pawn-file shape scores and
// the position key values. Every rule here is pure, so the tables are built
// by the compiler (the builders below stand in for a start-up init_tables
// call) and exist before main runs.
#pragma once

#include <array>
#include <cstdint>

// One entry of a piece's move list: the target square and the number of
// entries from this one to the first entry of the next ray (1 for king and
// knight steps). A target of -1 ends the list.
struct PieceMoveEntry {
  int32_t target;
  int32_t skip;
};

// One entry of a pawn's move list. Flag bit 0 marks a push (the target must
// be empty), bit 1 a move onto the last rank (a promotion).
struct PawnMoveEntry {
  int32_t target;
  int32_t skip;
  int32_t flags;
};
constexpr int32_t PAWN_PUSH = 1;
constexpr int32_t PAWN_LAST_RANK = 2;

constexpr int32_t PIECE_LIST_LENGTH = 28;  // up to 27 targets and the end mark
constexpr int32_t PAWN_LIST_LENGTH = 5;    // up to 4 targets and the end mark

// Indexed by piece type (KING ... KNIGHT) and square.
using PieceMoveTable = std::array<std::array<std::array<PieceMoveEntry, PIECE_LIST_LENGTH>, 64>, 5>;
// Indexed by the pawn's colour (0 White, 1 Black) and square.
using PawnMoveTable = std::array<std::array<std::array<PawnMoveEntry, PAWN_LIST_LENGTH>, 64>, 2>;
using SquarePairTable = std::array<std::array<int32_t, 64>, 64>;
using PawnFileTable = std::array<std::array<int8_t, 256>, 256>;
using ZobristTable = std::array<uint32_t, 1024>;

extern const PieceMoveTable piece_move_table;
extern const PawnMoveTable pawn_move_table;
// Step from one square towards another: +-1/+-8 on a rank or file, +-7/+-9 on
// a diagonal, the difference itself for a knight jump, 0 otherwise.
extern const SquarePairTable direction_table;
// By absolute step: 1 orthogonal (1, 8), 2 diagonal (7, 9), 3 knight
// (6, 10, 15, 17), 0 for every other index.
inline constexpr std::array<int32_t, 18> direction_kind = {0, 1, 0, 0, 0, 0, 3, 2, 1,
                                                           2, 3, 0, 0, 0, 0, 3, 0, 3};
constexpr int32_t DIRECTION_ORTHOGONAL = 1;
constexpr int32_t DIRECTION_DIAGONAL = 2;
constexpr int32_t DIRECTION_KNIGHT = 3;
// King steps between two squares.
extern const SquarePairTable distance_table;
// Score of a pair of pawn-file masks [white][black], White's point of view.
extern const PawnFileTable pawn_file_table;

// The move lists as sets of squares (bit n for square n), for the
// evaluation's walks. A slider's rays are kept one by one, in the order of
// the queen's list: up (+8), down (-8), right (+1), left (-1), +7, -7, +9,
// -9; the rook's are rays 0-3, the bishop's rays 4-7. Along an even-numbered
// ray the squares grow, so the nearest occupied square is the lowest bit;
// along an odd-numbered one it is the highest.
struct MoveSets {
  std::array<std::array<uint64_t, 8>, 64> ray{};        // [square][ray]
  std::array<std::array<int32_t, 8>, 64> ray_length{};  // squares on the ray
  std::array<uint64_t, 64> king{};
  std::array<uint64_t, 64> knight{};
  std::array<int32_t, 64> king_count{};    // squares in king[square]
  std::array<int32_t, 64> knight_count{};  // squares in knight[square]
  std::array<int32_t, 64> rook_count{};    // squares on rays 0-3
  std::array<int32_t, 64> bishop_count{};  // squares on rays 4-7
};
constexpr int32_t RAY_COUNT = 8;
inline constexpr std::array<int32_t, RAY_COUNT> RAY_STEPS = {8, -8, 1, -1, 7, -7, 9, -9};
constexpr int32_t FIRST_ROOK_RAY = 0;
constexpr int32_t FIRST_BISHOP_RAY = 4;
extern const MoveSets move_sets;

// Key values, filled from the lagged Fibonacci generator: the value of
// (colour, type, square) is at colour * 512 + type * 64 + square; type 7
// holds the castling-rights values of a colour at "square" 0 to 3.
extern const ZobristTable zobrist_low;
extern const ZobristTable zobrist_high;
constexpr int32_t zobrist_index(int32_t colour, int32_t type, int32_t square) {
  return colour * 512 + type * 64 + square;
}
constexpr int32_t CASTLING_KEY_TYPE = 7;

// The lagged Fibonacci generator behind the key tables: 55 words of state,
// X[k] += X[j] per call, j and k starting at 23 and 54 and counting down.
class LaggedFibonacci {
 public:
  constexpr LaggedFibonacci();
  constexpr uint32_t next() {
    state_[k_] += state_[j_];
    const uint32_t result = state_[k_];
    j_ = j_ == 0 ? 54 : j_ - 1;
    k_ = k_ == 0 ? 54 : k_ - 1;
    return result;
  }

 private:
  std::array<uint32_t, 55> state_;
  int32_t j_ = 23;
  int32_t k_ = 54;
};

inline constexpr std::array<uint32_t, 55> LAGGED_FIBONACCI_SEED = {
    0x7E702BD3u, 0xEAF87963u, 0x309021ADu, 0x174D1EEDu, 0x847AE8AFu, 0x370A0745u, 0x7A3806D6u,
    0x851CD0E7u, 0x8BA901B9u, 0x26EFE80Bu, 0xA49567D3u, 0x625DA021u, 0x18758A1Du, 0xD862699Eu,
    0xA9A50186u, 0x2A316487u, 0x571A0B95u, 0xD22312D3u, 0xFD7C52ABu, 0x9B05B220u, 0xC6074968u,
    0x29BE1266u, 0xA87C27F0u, 0x7AEC2104u, 0x3B1C7EE9u, 0xB2C80925u, 0x17E329CDu, 0xD730E1A5u,
    0x0BAB2507u, 0x6DE1BBFDu, 0xCD5CE40Eu, 0x195CBE97u, 0x3AEA0377u, 0x9D6B7A95u, 0x2CE5EC62u,
    0xEEE88450u, 0x1E22649Cu, 0xBBAF335Au, 0xFBD00739u, 0xD1AFC919u, 0x281AF5B6u, 0xA7FEF253u,
    0xC133F1FDu, 0xA5DB1949u, 0xF79B6459u, 0x79E734B3u, 0xD519C95Du, 0xDF0C6B7Cu, 0xBF41ACA2u,
    0xE3FBA960u, 0x518765FFu, 0xD99813ABu, 0xDDE3D655u, 0x44957242u, 0xBE494952u};

constexpr LaggedFibonacci::LaggedFibonacci() : state_(LAGGED_FIBONACCI_SEED) {}
