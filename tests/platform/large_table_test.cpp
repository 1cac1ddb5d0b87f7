/*
 * Checks the table allocators: zeroed contents, start addresses on 2 MiB boundaries and memory
 * that is usable up to the last byte. Tables from each allocator go back through large_table_free,
 * which must also accept null.
 */
#include "platform/large_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Sizes below, at and above the huge page, and one that is not a multiple
// of it (as the tables of 13-byte entries are).
constexpr std::size_t SIZES[] = {1, 4096, std::size_t{2} << 20, (std::size_t{1} << 21) * 13 / 4 + 3};

TEST(LargeTable, ZeroedTablesAreZeroAndWholeToTheirLastByte) {
  for (std::size_t bytes : SIZES) {
    auto* table = static_cast<unsigned char*>(large_table_allocate_zeroed(bytes));
    ASSERT_NE(table, nullptr) << bytes;
    std::size_t nonzero = 0;
    // Counting first gives one expectation per size instead of one per byte.
    for (std::size_t i = 0; i < bytes; ++i) nonzero += table[i] != 0;
    EXPECT_EQ(nonzero, 0u) << bytes;
    table[0] = 1;
    // For the one-byte size this is the same byte as table[0], so the 2 replaces the 1.
    table[bytes - 1] = 2;
    EXPECT_EQ(table[bytes - 1], 2) << bytes;
    large_table_free(table);
  }
}

TEST(LargeTable, LargeTablesStartOnAHugePageBoundary) {
  // 27 MiB is 13.5 huge pages, so the table ends in the middle of one.
  const std::size_t bytes = std::size_t{27} << 20;
  void* table = large_table_allocate(bytes);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) % (std::size_t{2} << 20), 0u);
  std::memset(table, 0x5A, bytes);
  EXPECT_EQ(static_cast<unsigned char*>(table)[bytes - 1], 0x5A);
  large_table_free(table);
}

TEST(LargeTable, HotTablesAreZeroedAndStartOnAHugePageOfTheirOwn) {
  for (std::size_t bytes : SIZES) {
    auto* table = static_cast<unsigned char*>(hot_table_allocate_zeroed(bytes));
    ASSERT_NE(table, nullptr) << bytes;
    // This holds for the one-byte table too, while the zeroed test above asks nothing about
    // alignment.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) % (std::size_t{2} << 20), 0u) << bytes;
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < bytes; ++i) nonzero += table[i] != 0;
    EXPECT_EQ(nonzero, 0u) << bytes;
    table[bytes - 1] = 2;
    EXPECT_EQ(table[bytes - 1], 2) << bytes;
    large_table_free(table);
  }
}

TEST(LargeTable, FreeingNothingIsHarmless) { large_table_free(nullptr); }

}  // namespace
