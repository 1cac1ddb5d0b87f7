// Position keys: what they hold and what they leave out.
#include <gtest/gtest.h>

#include <initializer_list>

#include "board/apply.h"
#include "board/position.h"
#include "board/start_tables.h"
#include "board/keys.h"

namespace {

constexpr int32_t sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }
Move mv(const char* from, const char* to, Move kind = NORMAL) { return make_move(sq(from), sq(to), kind); }

// Plays the moves from the start position, White first, and returns the
// position with its keys.
Position after(std::initializer_list<Move> moves) {
  Position p;
  set_start_board(p);
  MoveList list;
  int32_t side = WHITE;
  for (Move m : moves) {
    const Move result = side == WHITE ? apply_white_move(&list, m, p) : apply_black_move(&list, m, p);
    EXPECT_EQ(result & ILLEGAL, 0u) << std::hex << m;
    side ^= 1;
  }
  compute_keys(p);
  return p;
}

uint64_t key(const Position& p) { return (uint64_t{p.hash_key[1]} << 32) | p.hash_key[0]; }
uint64_t pawn_key(const Position& p) { return (uint64_t{p.pawn_key[1]} << 32) | p.pawn_key[0]; }

TEST(Keys, TranspositionsMeetAndDifferentPlacementsDiffer) {
  const Position a = after({mv("g1", "f3"), mv("g8", "f6"), mv("b1", "c3")});
  const Position b = after({mv("b1", "c3"), mv("g8", "f6"), mv("g1", "f3")});
  const Position c = after({mv("b1", "c3"), mv("b8", "c6"), mv("g1", "f3")});
  EXPECT_EQ(key(a), key(b));
  EXPECT_NE(key(a), key(c));
  // Knight moves leave the pawns alone.
  EXPECT_EQ(pawn_key(a), pawn_key(c));
  EXPECT_EQ(pawn_key(a), pawn_key(after({})));
  EXPECT_NE(pawn_key(after({mv("e2", "e4")})), pawn_key(after({})));
}

TEST(Keys, CastlingRightsAreInTheKeyButNotInThePawnKey) {
  // The knights' tour back home leaves the same placement with the same rights.
  const Position start = after({});
  const Position back = after({mv("g1", "f3"), mv("g8", "f6"), mv("f3", "g1"), mv("f6", "g8")});
  EXPECT_EQ(key(start), key(back));
  // The rook's tour leaves the same placement without king-side castling.
  const Position rook = after({mv("g1", "f3"), mv("g8", "f6"), mv("h1", "g1"), mv("f6", "g8"), mv("g1", "h1"),
                               mv("g8", "f6"), mv("f3", "g1"), mv("f6", "g8")});
  ASSERT_EQ(rook.castling[WHITE_KING_SIDE], CASTLING_LOST);
  EXPECT_NE(key(start), key(rook));
  EXPECT_EQ(pawn_key(start), pawn_key(rook));
}

TEST(Keys, PromotedPawnLeavesThePawnKey) {
  Position p;
  set_start_board(p);
  for (int32_t slot = 0; slot < 32; ++slot) {
    if (slot == WHITE_KING_SLOT || slot == BLACK_KING_SLOT || slot == SLOT_FIRST_PAWN || slot == SLOT_FIRST_PAWN + 4)
      continue;
    p.board[p.square[slot]] = EMPTY;
    p.square[slot] = -1;
  }
  // The e-pawn stands on e7, the a-pawn stays on a2; the black king moves
  // out of the way to h8.
  const int32_t e_pawn = SLOT_FIRST_PAWN + 4;
  p.board[p.square[e_pawn]] = EMPTY;
  p.square[e_pawn] = sq("e7");
  p.board[sq("e7")] = e_pawn;
  p.board[sq("e8")] = EMPTY;
  p.square[BLACK_KING_SLOT] = sq("h8");
  p.board[sq("h8")] = BLACK_KING_SLOT;

  // The pawn key of the a-pawn alone.
  Position a_pawn_only = p;
  a_pawn_only.board[sq("e7")] = EMPTY;
  a_pawn_only.square[e_pawn] = -1;
  compute_keys(a_pawn_only);

  compute_keys(p);
  const uint64_t before = pawn_key(p);
  MoveList list;
  ASSERT_EQ(apply_white_move(&list, mv("e7", "e8", PROMOTE_QUEEN), p) & ILLEGAL, 0u);
  compute_keys(p);
  EXPECT_NE(pawn_key(p), before);
  EXPECT_EQ(pawn_key(p), pawn_key(a_pawn_only));
  EXPECT_NE(pawn_key(p), 0u);
}

}  // namespace

namespace {

TEST(KeyPairs, HoldBothWordsOfEveryKeyValue) {
  for (std::size_t i = 0; i < zobrist_pairs.size(); ++i) {
    EXPECT_EQ(static_cast<uint32_t>(zobrist_pairs[i]), zobrist_low[i]) << i;
    EXPECT_EQ(static_cast<uint32_t>(zobrist_pairs[i] >> 32), zobrist_high[i]) << i;
  }
}

}  // namespace
