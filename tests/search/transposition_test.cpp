// Allocation, clearing and ageing of the transposition table.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "board/position.h"
#include "eval/pawn_hash.h"
#include "board/keys.h"
#include "board/repetition.h"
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

TEST_F(TranspositionTable, ReallocationClearsTablesButKeepsTheRepetitionTable) {
  ASSERT_EQ(tt_allocate(19), 19);
  RepEntry* const search_table = search_rep_table;
  ASSERT_NE(search_table, nullptr);
  tt_table[5].key = 99;
  tt_age = 7;
  pawn_hash_table[1].key = 11;

  ASSERT_EQ(tt_allocate(20), 20);
  EXPECT_EQ(search_rep_table, search_table);
  EXPECT_EQ(tt_table[5].key, 0u);
  EXPECT_EQ(tt_age, 0);
  EXPECT_EQ(pawn_hash_table[1].key, 0u);

  tt_free();
  EXPECT_EQ(tt_table, nullptr);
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

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ADDRESS_SPACE_IS_OURS = false;  // the sanitizers reserve huge shadow areas
#else
constexpr bool ADDRESS_SPACE_IS_OURS = true;
#endif

// Bytes of address space the process uses now.
uint64_t address_space_in_use() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long long pages = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// With too little memory for the table asked for, a smaller one is made: a
// child process is given 40 MB of address space beyond what it uses, which
// holds 2^21 entries (27 MB with the pawn hash table) but not the 2^24
// (218 MB) that an exponent of 30 asks for.
TEST(TranspositionTableMemory, FallsBackToASmallerTable) {
  if (!ADDRESS_SPACE_IS_OURS) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tt_free();
    const rlimit limit{address_space_in_use() + (40u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    const int32_t used = tt_allocate(30);
    const bool pawn_table_sized = used > 0 && pawn_hash_table != nullptr &&
                                  pawn_hash_mask == (1u << used) / 8 - 1;
    _exit(used < 0 ? 101 : pawn_table_sized ? used : 102);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  // Memory the process freed earlier may still count as its own, so the
  // size found may be a step above 2^21; it is below the 2^24 asked for.
  EXPECT_GE(code, 13);
  EXPECT_LT(code, 24);
}

}  // namespace
