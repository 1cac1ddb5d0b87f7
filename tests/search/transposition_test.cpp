// Allocation, clearing and ageing of the transposition table.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <thread>
#include <vector>

#include "board/keys.h"
#include "board/position.h"
#include "driver/engine.h"
#include "tests/support/test_engine.h"
#include "eval/pawn_hash.h"
#include "search/search_worker.h"
#include "search/transposition.h"

namespace {

// The exponent a configured size is taken as, what memory leaves of it,
// and the pawn hash table each search thread gets beside the table.
TEST(TranspositionTable, SizeRules) {
  const struct {
    int32_t asked, taken;
  } configured[] = {{0, 21}, {-7, 21}, {18, 21}, {19, 19}, {24, 24}, {25, 25}, {30, 30}, {31, 31}, {40, 31}};
  for (const auto& c : configured) EXPECT_EQ(tt_configured_exponent(c.asked), c.taken) << c.asked;

  constexpr uint64_t MB = uint64_t{1} << 20;
  const struct {
    int32_t asked;
    uint64_t memory;
    int32_t made;
  } within[] = {
      {21, UINT64_MAX, 21}, {21, 32 * MB, 21},         {21, 32 * MB - 1, 20}, {31, 24099 * MB, 30},
      {31, 32768 * MB, 31}, {40, UINT64_MAX, 31},      {21, MB, 16},          {21, 0, 13},
      {5, UINT64_MAX, 13},  {TT_SMALLEST_EXPONENT, 0, 13},
  };
  for (const auto& c : within)
    EXPECT_EQ(tt_exponent_within(c.asked, c.memory), c.made) << c.asked << " " << c.memory;

  // An eighth of the entries, up to 2^21 (18 MB) for any larger table.
  const struct {
    int32_t exponent;
    uint32_t entries;
  } pawns[] = {{13, 1u << 10}, {19, 1u << 16}, {21, 1u << 18}, {24, 1u << 21}, {25, 1u << 21}, {31, 1u << 21}};
  for (const auto& c : pawns) EXPECT_EQ(pawn_hash_entries(c.exponent), c.entries) << c.exponent;
}

TEST(TranspositionTable, ExponentIsBoundedAndSizesThePawnHash) {
  struct Case {
    int32_t asked;
    int32_t used;
  };
  // 0 stands for no setting.
  const Case cases[] = {{0, 21}, {18, 21}, {19, 19}, {22, 22}};
  Engine engine;
  for (const Case& c : cases) {
    ASSERT_EQ(engine.allocate_tables(c.asked), c.used) << c.asked;
    const TranspositionTable& tt = engine.shared.tt;
    ASSERT_TRUE(tt.allocated());
    EXPECT_EQ(tt.mask(), (1u << c.used) - 1) << c.asked;
    const PawnHashTable& pawns = engine.main_worker().pawn_hash;
    ASSERT_FALSE(pawns.empty());
    EXPECT_EQ(pawns.mask(), (1u << c.used) / 8 - 1) << c.asked;
    // Both ends of the table are empty.
    EXPECT_EQ(tt.read(0).flags, 0u);
    EXPECT_EQ(tt.read(tt.mask()).key, 0u);
  }
}

TEST(TranspositionTable, ReallocationClearsTheTablesAndTheAge) {
  Engine engine;
  TranspositionTable& tt = engine.shared.tt;
  ASSERT_EQ(engine.allocate_tables(19), 19);
  tt.write(5, TtData{99, 1, 2, 3, tt_pack_flags(TT_EXACT, 4, 1), 7});
  tt.set_age(7);
  engine.main_worker().pawn_hash.entries()[1].key = 11;

  ASSERT_EQ(engine.allocate_tables(20), 20);
  EXPECT_EQ(tt.read(5).key, 0u);
  EXPECT_EQ(tt.age(), 0);
  EXPECT_EQ(engine.main_worker().pawn_hash.entries()[1].key, 0u);
  tt.release();
  EXPECT_FALSE(tt.allocated());
}

TEST(TranspositionTable, ClearZeroesEveryEntryAndTheAge) {
  TranspositionTable tt;
  ASSERT_EQ(tt.allocate(19), 19);
  for (uint32_t i = 0; i <= tt.mask(); i += 4097) tt.write(i, TtData{1, 2, 3, 4, 5, 6});
  tt.set_age(200);
  tt.clear();
  EXPECT_EQ(tt.age(), 0);
  for (uint32_t i = 0; i <= tt.mask(); ++i) {
    const TtData e = tt.read(i);
    ASSERT_TRUE(e.key == 0 && e.check == 0 && e.score == 0 && e.move == 0 && e.flags == 0 && e.age == 0) << i;
  }
}

TEST(TranspositionTable, AgeSkipsZeroWhenItWraps) {
  TranspositionTable tt;
  tt.set_age(0);
  tt.new_search();
  EXPECT_EQ(tt.age(), 1);
  tt.set_age(254);
  tt.new_search();
  EXPECT_EQ(tt.age(), 255);
  tt.new_search();
  EXPECT_EQ(tt.age(), 1);
}

TEST(TranspositionTable, TheTwoSidesToMoveUseAdjacentEntries) {
  TranspositionTable tt;
  ASSERT_EQ(tt.allocate(19), 19);
  Position p;
  set_start_board(p);
  for (uint32_t low : {0x12345678u, 0x12345679u, 0xFFFFFFFFu}) {
    p.hash_key[0] = low;
    const uint32_t white = tt.index(p, WHITE);
    const uint32_t black = tt.index(p, BLACK);
    EXPECT_EQ(white % 2, 0u);
    EXPECT_EQ(black, white + 1);
    EXPECT_LE(black, tt.mask());
    EXPECT_EQ(white >> 1, (low & tt.mask()) >> 1);
  }
}

TEST(TranspositionTable, AnEntryReadsBackAsWrittenAndTheStoreRuleHolds) {
  TranspositionTable tt;
  ASSERT_EQ(tt.allocate(19), 19);
  tt.new_search();
  const TtData written{0xDEADBEEF, 0x1234, -32690, 0x0FFF, tt_pack_flags(TT_LOWER, 63, 40), tt.age()};
  tt.write(77, written);
  const TtData read = tt.read(77);
  EXPECT_EQ(read.key, written.key);
  EXPECT_EQ(read.check, written.check);
  EXPECT_EQ(read.score, written.score);
  EXPECT_EQ(read.move, written.move);
  EXPECT_EQ(read.flags, written.flags);
  EXPECT_EQ(read.age, written.age);

  // A shallower store of this search leaves a deeper entry alone; one of
  // another search replaces it.
  Position p;
  set_start_board(p);
  compute_keys(p);
  tt.store(p, WHITE, TT_EXACT, 9, 100, 0);
  tt.store(p, WHITE, TT_EXACT, 5, 200, 0);
  EXPECT_EQ(tt.read(tt.index(p, WHITE)).score, 100);
  tt.new_search();
  tt.store(p, WHITE, TT_EXACT, 5, 200, 0);
  EXPECT_EQ(tt.read(tt.index(p, WHITE)).score, 200);
}

// Several threads store and probe the same few entries at once. Every entry
// a thread writes carries fields that follow from its key; a probe whose key
// matches must find exactly those fields, never another entry's, however
// the writes of two threads interleave.
TEST(TranspositionTable, ConcurrentStoresAndProbesNeverMixTwoEntries) {
  TranspositionTable tt;
  ASSERT_EQ(tt.allocate(19), 19);
  constexpr uint32_t SLOTS = 8;  // every thread fights over these entries
  constexpr int32_t THREADS = 4;
  constexpr int32_t ROUNDS = 200000;
  const auto data_of = [](uint32_t key) {
    TtData d;
    d.key = key;
    d.check = static_cast<uint16_t>(key * 2654435761u >> 16);
    d.score = static_cast<int16_t>(key * 40503u);
    d.move = static_cast<uint16_t>(key ^ 0x5A5Au);
    d.flags = static_cast<uint16_t>((key * 7u) & 0x7FFFu);
    d.age = static_cast<uint8_t>(key >> 3);
    return d;
  };
  std::atomic<int64_t> matches{0};
  std::atomic<int64_t> mixed{0};
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(t + 1);
      for (int32_t round = 0; round < ROUNDS; ++round) {
        state = state * 1664525u + 1013904223u;
        const uint32_t slot = (state >> 8) % SLOTS;
        // Keys of this thread: distinct from every other thread's.
        const uint32_t key = (static_cast<uint32_t>(t) << 28) | ((state >> 12) & 0xFFFFu) | 1u;
        if ((state & 1u) != 0) {
          tt.write(slot, data_of(key));
        } else {
          const TtData found = tt.read(slot);
          if (found.key == 0) continue;
          const TtData expected = data_of(found.key);
          if (found.check != expected.check) continue;  // a key the probe would not take
          matches.fetch_add(1);
          if (found.score != expected.score || found.move != expected.move || found.flags != expected.flags ||
              found.age != expected.age)
            mixed.fetch_add(1);
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(matches.load(), 0);
  EXPECT_EQ(mixed.load(), 0);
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
// holds 2^21 entries (36 MB with the pawn hash table) but not the 2^30
// (16 GB) that an exponent of 30 asks for.
TEST(TranspositionTableMemory, FallsBackToASmallerTable) {
  if (!ADDRESS_SPACE_IS_OURS) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Engine& engine = test_engine();
    engine.shared.tt.release();
    const rlimit limit{address_space_in_use() + (40u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    const int32_t used = engine.allocate_tables(30);
    const PawnHashTable& pawns = engine.main_worker().pawn_hash;
    const bool pawn_table_sized = used > 0 && !pawns.empty() && pawns.mask() == (1u << used) / 8 - 1;
    _exit(used < 0 ? 101 : pawn_table_sized ? used : 102);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  // Memory the process freed earlier may still count as its own, so the
  // size found may be a step above 2^21; it is well below the 2^30 asked
  // for.
  EXPECT_GE(code, 13);
  EXPECT_LT(code, 24);
}

}  // namespace
