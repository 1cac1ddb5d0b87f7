// Allocation, clearing and ageing of the transposition table.
#include <gtest/gtest.h>

#include "board/position.h"
#include "eval/pawn_hash.h"
#include "search/keys.h"
#include "search/repetition.h"
#include "search/transposition.h"

namespace {

class TranspositionTable : public ::testing::Test {
 protected:
  // The test runner keeps tables of the default size for every suite.
  void TearDown() override {
    tt_free();
    ASSERT_EQ(tt_allocate(0), 21);
  }
};

TEST_F(TranspositionTable, ExponentIsBoundedAndSizesThePawnHash) {
  struct Case {
    int32_t asked;
    int32_t used;
  };
  // 0 stands for no setting; a huge exponent is cut to 2^24 entries.
  const Case cases[] = {{0, 21}, {18, 21}, {19, 19}, {30, 24}};
  for (const Case& c : cases) {
    ASSERT_EQ(tt_allocate(c.asked), c.used) << c.asked;
    ASSERT_NE(tt_table, nullptr);
    EXPECT_EQ(tt_mask, (1u << c.used) - 1) << c.asked;
    ASSERT_NE(pawn_hash_table, nullptr);
    EXPECT_EQ(pawn_hash_mask, (1u << c.used) / 8 - 1) << c.asked;
    // Both ends of the table are zero and writable.
    EXPECT_EQ(tt_table[0].flags, 0u);
    EXPECT_EQ(tt_table[tt_mask].key, 0u);
    tt_table[tt_mask].key = 7;
  }
}

TEST_F(TranspositionTable, ReallocationClearsTablesButKeepsTheRepetitionTables) {
  ASSERT_EQ(tt_allocate(19), 19);
  RepEntry* const game_table = game_rep_table;
  RepEntry* const search_table = search_rep_table;
  ASSERT_NE(game_table, nullptr);
  ASSERT_NE(search_table, nullptr);
  tt_table[5].key = 99;
  tt_age = 7;
  game_rep_table[3] = RepEntry{42, 2, 0};
  pawn_hash_table[1].key = 11;

  ASSERT_EQ(tt_allocate(20), 20);
  EXPECT_EQ(game_rep_table, game_table);
  EXPECT_EQ(search_rep_table, search_table);
  EXPECT_EQ(tt_table[5].key, 0u);
  EXPECT_EQ(tt_age, 0);
  EXPECT_EQ(game_rep_table[3].count, 0);
  EXPECT_EQ(game_rep_table[3].ply, 255);
  EXPECT_EQ(pawn_hash_table[1].key, 0u);

  tt_free();
  EXPECT_EQ(tt_table, nullptr);
  EXPECT_EQ(game_rep_table, nullptr);
  EXPECT_EQ(search_rep_table, nullptr);
  EXPECT_EQ(pawn_hash_table, nullptr);
}

TEST_F(TranspositionTable, ClearZeroesEveryEntryAndTheAge) {
  ASSERT_EQ(tt_allocate(19), 19);
  for (uint32_t i = 0; i <= tt_mask; i += 4097) tt_table[i] = TtEntry{1, 2, 3, 4, 5, 6};
  tt_table[tt_mask].age = 9;
  tt_age = 200;
  tt_clear();
  EXPECT_EQ(tt_age, 0);
  for (uint32_t i = 0; i <= tt_mask; ++i) {
    const TtEntry& e = tt_table[i];
    ASSERT_TRUE(e.key == 0 && e.check == 0 && e.score == 0 && e.move == 0 && e.flags == 0 && e.age == 0) << i;
  }
}

TEST_F(TranspositionTable, AgeSkipsZeroWhenItWraps) {
  tt_age = 0;
  tt_new_search();
  EXPECT_EQ(tt_age, 1);
  tt_age = 254;
  tt_new_search();
  EXPECT_EQ(tt_age, 255);
  tt_new_search();
  EXPECT_EQ(tt_age, 1);
}

TEST_F(TranspositionTable, TheTwoSidesToMoveUseAdjacentEntries) {
  ASSERT_EQ(tt_allocate(19), 19);
  Position p;
  set_start_board(p);
  for (uint32_t low : {0x12345678u, 0x12345679u, 0xFFFFFFFFu}) {
    p.hash_key[0] = low;
    const uint32_t white = tt_index(p, WHITE);
    const uint32_t black = tt_index(p, BLACK);
    EXPECT_EQ(white % 2, 0u);
    EXPECT_EQ(black, white + 1);
    EXPECT_LE(black, tt_mask);
    EXPECT_EQ(white >> 1, (low & tt_mask) >> 1);
  }
}

}  // namespace
