// The start position.
#include "board/position.h"

#include <cstring>

namespace {

// Initial square and type of each of a colour's 16 slots (White's squares).
constexpr int32_t INITIAL_SQUARE[16] = {4, 3, 0, 7, 2, 5, 1, 6, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int32_t INITIAL_TYPE[16] = {KING,   QUEEN,  ROOK,   ROOK,  BISHOP, BISHOP,
                                      KNIGHT, KNIGHT, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN,
                                      WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN};

}  // namespace

void set_start_board(Position& p) {
  std::memset(&p, 0, sizeof p);
  for (int32_t& b : p.board) b = EMPTY;
  for (int32_t i = 0; i < 16; ++i) {
    const int32_t white_sq = INITIAL_SQUARE[i];
    // Black's pieces stand on the mirrored square: rank 1 -> 8, rank 2 -> 7.
    const int32_t black_sq = (7 - rank_of(white_sq)) * 8 + file_of(white_sq);
    const int32_t black_type = INITIAL_TYPE[i] == WHITE_PAWN ? BLACK_PAWN : INITIAL_TYPE[i];
    p.square[i] = white_sq;
    p.square[i + BLACK_SLOT_OFFSET] = black_sq;
    p.type[i] = INITIAL_TYPE[i];
    p.type[i + BLACK_SLOT_OFFSET] = black_type;
    p.value[i] = START_SLOT_VALUES[i];
    p.value[i + BLACK_SLOT_OFFSET] = START_SLOT_VALUES[i];
    p.board[white_sq] = i;
    p.board[black_sq] = i + BLACK_SLOT_OFFSET;
  }
  p.type[EMPTY] = -1;
  for (int32_t& c : p.castling) c = CASTLING_ALLOWED;
}
