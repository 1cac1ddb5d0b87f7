// Counting the positions of the game.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_engine.h"
#include "board/apply.h"
#include "board/position.h"
#include "board/keys.h"
#include "board/repetition.h"
#include "search/search_worker.h"

namespace {

constexpr int32_t sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }
Move mv(const char* from, const char* to) { return make_move(sq(from), sq(to)); }

class Repetition : public ::testing::Test {
 protected:
  void SetUp() override {
    table.assign(REP_TABLE_SIZE, RepEntry{});
    game_rep_clear(table.data());
    set_start_board(position);
  }

  // Plays a move as the game record does and returns the update's answer.
  int32_t play(Move m, int32_t irreversible = 0) {
    const Move result = side == WHITE ? apply_white_move(&list, m, position) : apply_black_move(&list, m, position);
    EXPECT_EQ(result & ILLEGAL, 0u);
    side ^= 1;
    return game_rep_update(table.data(), side, irreversible, position);
  }

  Position position;
  MoveList list;
  int32_t side = WHITE;
  std::vector<RepEntry> table;
};

TEST_F(Repetition, ThirdOccurrenceCountsThree) {
  // The knights go out and back twice; the start position itself was never
  // recorded, so the position after the first g1f3 reaches 3 only on the
  // ninth half-move.
  const std::vector<Move> tour = {mv("g1", "f3"), mv("g8", "f6"), mv("f3", "g1"), mv("f6", "g8")};
  const int32_t expected[] = {1, 1, 1, 1, 2, 2, 2, 2, 3};
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(play(tour[i % 4]), expected[i]) << i;
  EXPECT_EQ(position.halfmove_clock, 9);
}

TEST_F(Repetition, SameKeyWithTheOtherSideToMoveIsAnotherPosition) {
  EXPECT_EQ(play(mv("g1", "f3")), 1);
  const uint32_t black_index = rep_index(position, BLACK);
  EXPECT_EQ(rep_index(position, WHITE) + 1, black_index);
  EXPECT_EQ(table[black_index].count, 1);
  EXPECT_EQ(table[black_index].ply, 0);
  EXPECT_EQ(table[black_index - 1].count, 0);
}

TEST_F(Repetition, AnotherKeyAtTheSameIndexStartsAgainAtOne) {
  EXPECT_EQ(play(mv("g1", "f3")), 1);
  const uint32_t index = rep_index(position, BLACK);
  EXPECT_EQ(play(mv("g8", "f6")), 1);
  EXPECT_EQ(play(mv("f3", "g1")), 1);
  // Another position has taken the entry meanwhile.
  table[index] = RepEntry{position.hash_key[1] ^ 0x5555u, 2, 0};
  EXPECT_EQ(play(mv("f6", "g8")), 1);
  EXPECT_EQ(play(mv("g1", "f3")), 1);
  EXPECT_EQ(table[index].key, position.hash_key[1]);
}

TEST_F(Repetition, IrreversibleMoveClearsTheTableAndTheClock) {
  EXPECT_EQ(play(mv("g1", "f3")), 1);
  EXPECT_EQ(play(mv("g8", "f6")), 1);
  EXPECT_EQ(play(mv("e2", "e4"), 1), 1);
  EXPECT_EQ(position.halfmove_clock, 0);
  // Only the position after e2e4 is left.
  int32_t used = 0;
  for (int32_t i = 0; i < REP_TABLE_SIZE; ++i) used += table[i].count != 0;
  EXPECT_EQ(used, 1);
}

TEST_F(Repetition, HundredthReversibleHalfMoveAnswers100) {
  position.halfmove_clock = 98;
  EXPECT_EQ(play(mv("g1", "f3")), 1);
  EXPECT_EQ(play(mv("g8", "f6")), 100);
  EXPECT_EQ(play(mv("f3", "g1")), 1);
}

TEST_F(Repetition, CopyGivesTheSearchTheGamesTable) {
  EXPECT_EQ(play(mv("g1", "f3")), 1);
  const uint32_t index = rep_index(position, BLACK);
  // An entry that an aborted search left claimed.
  const uint32_t stale = (index + 2) & REP_INDEX_MASK;
  SearchShared shared;
  SearchWorker worker(shared, 0);
  worker.repetitions[stale] = RepEntry{1, 1, 3};
  worker.copy_repetitions(table.data());
  EXPECT_EQ(worker.repetitions[index].key, position.hash_key[1]);
  EXPECT_EQ(worker.repetitions[index].count, 1);
  EXPECT_EQ(worker.repetitions[stale].count, 0);
  EXPECT_EQ(worker.repetitions[stale].ply, 255);
}

}  // namespace
