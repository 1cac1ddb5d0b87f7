/*
 * Fixes the two encodings that board code builds on: piece slots and the packed move word. A
 * square leads to a slot through board, and the slot leads back to its square and on to its type
 * and value, so these arrays must agree.
 */
#include "board/position.h"

#include <gtest/gtest.h>

namespace {

TEST(StartPosition, SlotsSquaresAndTypes) {
  Position p;
  set_start_board(p);
  EXPECT_EQ(p.board[4], 0);
  EXPECT_EQ(p.board[60], 16);
  for (int32_t s = 8; s <= 15; ++s) EXPECT_EQ(p.board[s], s);
  for (int32_t s = 16; s <= 47; ++s) EXPECT_EQ(p.board[s], EMPTY);
  // Black pawns hold slots 24 to 31 on squares 48 to 55, hence the difference of 24.
  for (int32_t s = 48; s <= 55; ++s) EXPECT_EQ(p.board[s], s - 24);
  EXPECT_EQ(p.type[32], -1);
  // The empty marker has a type entry of its own, so a lookup through an empty square gives -1
  // without a prior test.
  EXPECT_EQ(p.type[p.board[30]], -1);  // the type through an empty square
  for (int32_t c : p.castling) EXPECT_EQ(c, 0);
  // Slots run king, queen, rooks, bishops, knights; Black's squares are White's plus 56.
  const int32_t expected_white[8] = {4, 3, 0, 7, 2, 5, 1, 6};
  const int32_t expected_type[8] = {KING, QUEEN, ROOK, ROOK, BISHOP, BISHOP, KNIGHT, KNIGHT};
  for (int32_t s = 0; s < 8; ++s) {
    EXPECT_EQ(p.square[s], expected_white[s]);
    EXPECT_EQ(p.square[s + 16], expected_white[s] + 56);
    EXPECT_EQ(p.type[s], expected_type[s]);
    EXPECT_EQ(p.type[s + 16], expected_type[s]);
  }
  EXPECT_EQ(p.type[8], WHITE_PAWN);
  EXPECT_EQ(p.type[24], BLACK_PAWN);
  EXPECT_EQ(p.value[1], 4400);
  EXPECT_EQ(p.value[20], 1300);
  EXPECT_EQ(p.value[23], 1200);
  EXPECT_EQ(p.value[31], 400);
  for (int32_t s = 0; s < 32; ++s)
    EXPECT_EQ(p.board[p.square[s]], s);
  // Bits 4 and 5 of a board entry give its class.
  EXPECT_EQ(p.board[4] & SLOT_CLASS_MASK, WHITE_CLASS);
  EXPECT_EQ(p.board[60] & SLOT_CLASS_MASK, BLACK_CLASS);
  EXPECT_EQ(p.board[30] & SLOT_CLASS_MASK, 0x20);
}

TEST(MoveWord, Encoding) {
  // e7e8 promoting to a rook.
  EXPECT_EQ(make_move(52, 60, PROMOTE_ROOK), 52u | (60u << 6) | 0x5000u);
  EXPECT_EQ(make_move(4, 6, CASTLE_KING_SIDE), WHITE_CASTLE_KING_SIDE);
  EXPECT_EQ(make_move(4, 2, CASTLE_QUEEN_SIDE), WHITE_CASTLE_QUEEN_SIDE);
  EXPECT_EQ(make_move(60, 62, CASTLE_KING_SIDE), BLACK_CASTLE_KING_SIDE);
  EXPECT_EQ(make_move(60, 58, CASTLE_QUEEN_SIDE), BLACK_CASTLE_QUEEN_SIDE);
  // A negative score must come back with its sign and leave both squares intact.
  const Move m = with_score(make_move(12, 28), -7);
  EXPECT_EQ(move_score(m), -7);
  EXPECT_EQ(move_from(m), 12);
  EXPECT_EQ(move_to(m), 28);
  EXPECT_TRUE(is_promotion(PROMOTE_KNIGHT));
  EXPECT_FALSE(is_promotion(EN_PASSANT));
}

TEST(LetterTables, EnglishAndFrench) {
  // P appears twice because white and black pawns are separate types. R is the rook in English but
  // the king in French.
  EXPECT_STREQ(ENGLISH_PIECE_LETTERS, "KQRBNPP");
  EXPECT_STREQ(FRENCH_PIECE_LETTERS, "RDTFCPP");
}

}  // namespace
