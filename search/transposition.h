// The transposition table, shared by every search thread.
//
// An entry holds, for one position, the high word of its key, a 16-bit check
// (the upper half of the key's low word), a score, a move, the entry's type,
// depth and ply, and the age of the search that stored it. It is kept as two
// 64-bit words, each read and written whole:
//   data word: score (bits 0-15), move (16-31), flags (32-47: type 0-2,
//              depth 3-8, ply 9-14), age (48-55);
//   key word:  key (bits 0-31) and check (32-47), stored XOR the data word.
// Threads read and write entries without a lock. A reader that meets an
// entry half written by another thread (one word new, the other old) gets a
// key word that no longer decodes to the position's key, so the entry is not
// taken for this position; bits 48-63 of the decoded key word, always 0 as
// written, are checked too. A hash move read from the table is only ever
// used to reorder generated moves, so no race can make an illegal move.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"

constexpr uint32_t TT_EMPTY = 0;
constexpr uint32_t TT_LOWER = 1;
constexpr uint32_t TT_UPPER = 2;
constexpr uint32_t TT_EXACT = 3;
constexpr uint32_t TT_MOVE_ONLY = 4;

// The bounds of a table's size: 2^13 to 2^31 entries (128 KB to 32 GB).
constexpr int32_t TT_SMALLEST_EXPONENT = 13;
constexpr int32_t TT_LARGEST_EXPONENT = 31;
// A configured exponent below this one stands for the default.
constexpr int32_t TT_SMALLEST_CONFIGURED_EXPONENT = 19;
constexpr int32_t TT_DEFAULT_EXPONENT = 21;

struct alignas(16) TtEntry {
  std::atomic<uint64_t> key_word{0};
  std::atomic<uint64_t> data_word{0};
};
static_assert(sizeof(TtEntry) == 16);

// The bytes of a table of 2^n entries.
constexpr uint64_t tt_table_bytes(int32_t n) { return (uint64_t{1} << n) * sizeof(TtEntry); }

// The exponent a configured size (HASHTABLE, -h) is taken as: below 19 the
// default 21, above 31 the largest.
constexpr int32_t tt_configured_exponent(int32_t n) {
  return n < TT_SMALLEST_CONFIGURED_EXPONENT ? TT_DEFAULT_EXPONENT : n > TT_LARGEST_EXPONENT ? TT_LARGEST_EXPONENT : n;
}

// The exponent of the table made for 2^n entries when `memory_bytes` of
// memory can be had: n held to the bounds of a table, then lowered until the
// table fits (but never below the smallest table).
constexpr int32_t tt_exponent_within(int32_t n, uint64_t memory_bytes) {
  if (n < TT_SMALLEST_EXPONENT) n = TT_SMALLEST_EXPONENT;
  if (n > TT_LARGEST_EXPONENT) n = TT_LARGEST_EXPONENT;
  while (n > TT_SMALLEST_EXPONENT && tt_table_bytes(n) > memory_bytes) --n;
  return n;
}

// An entry's fields, as a probe reads them.
struct TtData {
  uint32_t key = 0;    // high word of hash_key
  uint16_t check = 0;  // upper 16 bits of the low word of hash_key
  int16_t score = 0;
  uint16_t move = 0;
  uint16_t flags = 0;  // bits 0-2 type, 3-8 depth, 9-14 ply
  uint8_t age = 0;
};

// Field packing of an entry's flags.
constexpr uint16_t tt_pack_flags(uint32_t type, int32_t depth_plies, int32_t ply) {
  return static_cast<uint16_t>(type | ((static_cast<uint32_t>(depth_plies) & 63) << 3) |
                               ((static_cast<uint32_t>(ply) & 63) << 9));
}
constexpr uint32_t tt_type(const TtData& e) { return e.flags & 7u; }
constexpr int32_t tt_depth(const TtData& e) { return (e.flags >> 3) & 63; }
constexpr int32_t tt_ply(const TtData& e) { return (e.flags >> 9) & 63; }
// The 16-bit check of a position: the upper half of the key's low word.
constexpr uint16_t tt_check(const Position& p) { return static_cast<uint16_t>(p.hash_key[0] >> 16); }

namespace tt_words {
constexpr uint64_t data_of(const TtData& e) {
  return static_cast<uint16_t>(e.score) | (uint64_t{e.move} << 16) | (uint64_t{e.flags} << 32) |
         (uint64_t{e.age} << 48);
}
constexpr uint64_t key_of(const TtData& e) { return e.key | (uint64_t{e.check} << 32); }
}  // namespace tt_words

// The most memory a table of this process may take, whatever is asked
// (UINT64_MAX, no bound, unless set): for tools that put many sessions
// through one engine, such as the fuzz targets, whose inputs may ask for
// tables as large as the machine.
void tt_set_memory_ceiling(uint64_t bytes);

class TranspositionTable {
 public:
  TranspositionTable() = default;
  ~TranspositionTable() { release(); }
  TranspositionTable(const TranspositionTable&) = delete;
  TranspositionTable& operator=(const TranspositionTable&) = delete;

  // Replaces the table with 2^n entries, n taken as a configured exponent
  // (tt_configured_exponent), and clears it. Returns the exponent used, or
  // -1 (no table then). See allocate_exactly for a table smaller than asked.
  int32_t allocate(int32_t n);
  // The same with n as it stands, held only to the bounds of a table
  // (TT_SMALLEST_EXPONENT..TT_LARGEST_EXPONENT): a size asked for in
  // megabytes. A table larger than the memory the system has available is
  // not tried (filling it would make the system end a process), and while
  // an allocation fails the next smaller table is tried, down to the
  // smallest: the exponent returned may be below the one asked for.
  int32_t allocate_exactly(int32_t n);
  // The exponent of the largest table that fits in the given number of
  // megabytes, within the exponents allocate keeps as given (19 to 31):
  // fewer megabytes than the smallest of those tables takes give that one.
  static int32_t exponent_for_megabytes(int32_t megabytes);
  void release();
  // Zeroes every entry and sets the age to 0.
  void clear();
  // Advances the age once per search: 255 becomes 1, so 0 belongs to a
  // freshly cleared table only. Called before any search thread starts.
  void new_search() { age_ = age_ == 255 ? 1 : static_cast<uint8_t>(age_ + 1); }
  // The age entries are stored with; a take-back sets it to 0 as a clear does.
  uint8_t age() const { return age_; }
  void set_age(uint8_t age) { age_ = age; }

  bool allocated() const { return entries_ != nullptr; }
  uint32_t mask() const { return mask_; }
  int32_t exponent() const { return exponent_; }

  // Index of a position's entry: the low key word under the mask, its
  // lowest bit replaced by the side to move, so the two sides to move of one
  // placement use two adjacent entries.
  uint32_t index_of_key(uint32_t key_low, int32_t side) const {
    return ((key_low & mask_) & ~1u) | static_cast<uint32_t>(side);
  }
  uint32_t index(const Position& p, int32_t side) const { return index_of_key(p.hash_key[0], side); }
  // Starts loading an entry. Always inlined: a compiler that keeps it as a
  // call of its own finds that the call changes nothing it must keep, and
  // drops it, prefetch and all (GCC 12 did, in the move loop).
  [[gnu::always_inline]] void prefetch(uint32_t index) const { __builtin_prefetch(&entries_[index]); }

  // The entry at an index as it reads now. Type 0 (empty) when the two words
  // do not belong together.
  TtData read(uint32_t index) const {
    const TtEntry& e = entries_[index];
    const uint64_t data = e.data_word.load(std::memory_order_relaxed);
    const uint64_t key = e.key_word.load(std::memory_order_relaxed) ^ data;
    if ((key >> 48) != 0) return TtData{};
    TtData d;
    d.key = static_cast<uint32_t>(key);
    d.check = static_cast<uint16_t>(key >> 32);
    d.score = static_cast<int16_t>(data);
    d.move = static_cast<uint16_t>(data >> 16);
    d.flags = static_cast<uint16_t>(data >> 32);
    d.age = static_cast<uint8_t>(data >> 48);
    return d;
  }
  void write(uint32_t index, const TtData& d) {
    TtEntry& e = entries_[index];
    const uint64_t data = tt_words::data_of(d);
    e.key_word.store(tt_words::key_of(d) ^ data, std::memory_order_relaxed);
    e.data_word.store(data, std::memory_order_relaxed);
  }

  // Stores a search result for the position with `side` to move. The entry
  // is replaced only when it is empty, was stored at no greater depth, or
  // belongs to another search.
  void store(const Position& p, int32_t side, uint32_t type, int32_t depth_plies, int32_t score, Move move) {
    const uint32_t i = index(p, side);
    const TtData old = read(i);
    if (tt_type(old) != TT_EMPTY && depth_plies < tt_depth(old) && old.age == age_) return;
    TtData d;
    d.key = p.hash_key[1];
    d.check = tt_check(p);
    d.score = static_cast<int16_t>(score);
    d.move = static_cast<uint16_t>(move & MOVE_MASK);
    d.flags = tt_pack_flags(type, depth_plies, p.ply);
    d.age = age_;
    write(i, d);
  }

  // How full the table is for this search, in thousandths: the share of the
  // first thousand entries stored by it.
  int32_t permill_full() const;

 private:
  TtEntry* entries_ = nullptr;
  uint32_t mask_ = 0;
  int32_t exponent_ = 0;
  uint8_t age_ = 0;
};
