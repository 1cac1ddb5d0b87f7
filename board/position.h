// The board record shared by every layer: the Position, the Move word, move
// lists, piece slots and types, and the start position.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

// Squares: a1 = 0 ... h1 = 7, a2 = 8 ... h8 = 63.
constexpr int32_t file_of(int32_t sq) { return sq & 7; }
constexpr int32_t rank_of(int32_t sq) { return sq >> 3; }

// Colours and sides: 0 White, 1 Black, everywhere.
constexpr int32_t WHITE = 0;
constexpr int32_t BLACK = 1;

// Piece types.
constexpr int32_t KING = 0;
constexpr int32_t QUEEN = 1;
constexpr int32_t ROOK = 2;
constexpr int32_t BISHOP = 3;
constexpr int32_t KNIGHT = 4;
constexpr int32_t WHITE_PAWN = 5;
constexpr int32_t BLACK_PAWN = 6;
constexpr bool is_pawn_type(int32_t t) { return t > KNIGHT; }

// The board value of a square without a piece. Bits 4 and 5 of a board entry
// give its class at once: 0x00 a White slot, 0x10 a Black slot, 0x20 EMPTY.
constexpr int32_t EMPTY = 32;
constexpr int32_t SLOT_CLASS_MASK = 0x30;
constexpr int32_t WHITE_CLASS = 0x00;
constexpr int32_t BLACK_CLASS = 0x10;

// Piece slots. Every piece owns one slot for the whole game; slots 0-15 are
// White's and 16-31 Black's, in the order king, queen, queen's rook, king's
// rook, queen's bishop, king's bishop, queen's knight, king's knight, then
// the pawns of the a- to h-file. Black's slot is White's plus 16.
constexpr int32_t SLOT_KING = 0;
constexpr int32_t SLOT_QUEEN = 1;
constexpr int32_t SLOT_QUEEN_ROOK = 2;
constexpr int32_t SLOT_KING_ROOK = 3;
constexpr int32_t SLOT_QUEEN_BISHOP = 4;
constexpr int32_t SLOT_KING_BISHOP = 5;
constexpr int32_t SLOT_QUEEN_KNIGHT = 6;
constexpr int32_t SLOT_KING_KNIGHT = 7;
constexpr int32_t SLOT_FIRST_PAWN = 8;
constexpr int32_t BLACK_SLOT_OFFSET = 16;
constexpr int32_t WHITE_KING_SLOT = 0;
constexpr int32_t BLACK_KING_SLOT = 16;
constexpr bool is_white_slot(int32_t slot) { return slot < 16; }

// Letters indexed by piece type.
inline constexpr char ENGLISH_PIECE_LETTERS[] = "KQRBNPP";
inline constexpr char FRENCH_PIECE_LETTERS[] = "RDTFCPP";

// Slot values that a new game and the start position copy into the slots, by
// slot number within a colour (0-15). The root preparation of each search
// rewrites them by type.
inline constexpr std::array<int32_t, 16> START_SLOT_VALUES = {
    4400, 4400, 2200, 2200, 1300, 1300, 1200, 1200,
    400,  400,  400,  400,  400,  400,  400,  400};

// Castling state indexes, in the record's order, and the meaning of a state.
constexpr int32_t WHITE_KING_SIDE = 0;
constexpr int32_t BLACK_KING_SIDE = 1;
constexpr int32_t WHITE_QUEEN_SIDE = 2;
constexpr int32_t BLACK_QUEEN_SIDE = 3;
constexpr int32_t CASTLING_ALLOWED = 0;
constexpr int32_t CASTLING_LOST = -1;
constexpr int32_t CASTLING_DONE = 1;

// The Position: a plain record of 32-bit integers, copied by value. Every
// search node copies its parent's and updates the copy; positions are never
// unmade. The field order is part of the design and must not change.
struct Position {
  int32_t square[32];      // square of each slot; -1 when off the board
  int32_t board[64];       // slot on each square; EMPTY when none
  int32_t type[33];        // type of each slot; type[EMPTY] is always -1
  int32_t castling[4];     // WK, BK, WQ, BQ: 0 allowed, -1 lost, 1 castled
  int32_t value[32];       // value of each slot in score units
  int32_t piece_count[2];  // queens, rooks, bishops and knights on the board
  int32_t pawn_count[2];
  uint32_t hash_key[2];    // low word (table index), high word (verification)
  uint32_t pawn_key[2];    // key of the pawns alone, low then high word
  int32_t phase;           // 0-5, written by the evaluation
  int32_t material;        // White minus Black, kings excluded
  int32_t piece_square;    // piece-square balance, White minus Black
  int32_t ply;             // distance from the search root
  int32_t last_move;       // (captured slot << 16) | (move & 0xffff)
  int32_t halfmove_clock;  // plies since the last irreversible move
  int32_t pawn_files[2];   // bit f set when that colour has a pawn on file f
  int32_t piece_material[2];
  int32_t deficit_start_ply;
  int32_t white_deficit_plies;
  int32_t black_deficit_plies;
};
static_assert(std::is_trivially_copyable_v<Position>);
static_assert(std::is_standard_layout_v<Position>);
static_assert(sizeof(Position) == 186 * 4);

// The Move word.
//   bits 0-5 from, 6-11 to, 12-14 kind, 15 ILLEGAL,
//   16-31 a signed 16-bit score, or in last_move the captured slot.
using Move = uint32_t;

constexpr Move NORMAL = 0x0000;
constexpr Move CASTLE_KING_SIDE = 0x1000;
constexpr Move CASTLE_QUEEN_SIDE = 0x2000;
constexpr Move EN_PASSANT = 0x3000;
constexpr Move PROMOTE_QUEEN = 0x4000;
constexpr Move PROMOTE_ROOK = 0x5000;
constexpr Move PROMOTE_BISHOP = 0x6000;
constexpr Move PROMOTE_KNIGHT = 0x7000;
constexpr Move KIND_MASK = 0x7000;
constexpr Move PROMOTION_BIT = 0x4000;
constexpr Move FROM_TO_MASK = 0x0FFF;
constexpr Move MOVE_MASK = 0xFFFF;

// Result flags of applying a move.
constexpr Move ILLEGAL = 0x8000;
constexpr Move MATE = 0x10000;
constexpr Move STALEMATE = 0x20000;
constexpr Move DEAD_DRAW = 0x40000;

// Castling is written as the king's move.
constexpr Move WHITE_CASTLE_KING_SIDE = 0x1184;   // e1g1
constexpr Move WHITE_CASTLE_QUEEN_SIDE = 0x2084;  // e1c1
constexpr Move BLACK_CASTLE_KING_SIDE = 0x1FBC;   // e8g8
constexpr Move BLACK_CASTLE_QUEEN_SIDE = 0x2EBC;  // e8c8

constexpr int32_t move_from(Move m) { return static_cast<int32_t>(m & 0x3F); }
constexpr int32_t move_to(Move m) { return static_cast<int32_t>((m >> 6) & 0x3F); }
constexpr Move move_kind(Move m) { return m & KIND_MASK; }
constexpr bool is_promotion(Move m) { return (m & PROMOTION_BIT) != 0; }
constexpr Move make_move(int32_t from, int32_t to, Move kind = NORMAL) {
  return static_cast<Move>(from) | (static_cast<Move>(to) << 6) | kind;
}
// The signed score in the upper half of a Move word.
constexpr int32_t move_score(Move m) { return static_cast<int16_t>(m >> 16); }
constexpr Move with_score(Move m, int32_t score) {
  return (m & MOVE_MASK) | (static_cast<Move>(static_cast<uint16_t>(score)) << 16);
}

// A move list is a run of Move words ended by a 0 word. A side never has more
// than 417 pseudo-legal moves (king 8 + 2 castlings, at most 15 other men
// with at most 27 targets each, 2 en passant captures), so a list of 418
// words holds any position, including ones with many promoted queens.
constexpr int32_t MAX_LISTED_MOVES = 10 + 15 * 27 + 2;
constexpr int32_t MOVE_LIST_CAPACITY = MAX_LISTED_MOVES + 1;
using MoveList = std::array<Move, MOVE_LIST_CAPACITY>;

// Builds the start position: slots on their initial squares with their
// initial types and values, all castling states allowed. The counters and
// keys are not part of it; every other field is zeroed.
void set_start_board(Position& p);
