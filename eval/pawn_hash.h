// Storage of the pawn hash table. Each search thread has one of its own,
// sized from the transposition table's exponent; the evaluation of the pawn
// structure probes and fills it.
#pragma once

#include <cstdint>

struct __attribute__((packed)) PawnHashEntry {
  uint32_t key;     // high word of pawn_key
  int16_t score;
  uint16_t kings;   // low byte White king square, high byte Black king square
  uint8_t counts;   // low 4 bits White piece count, high 4 bits Black's
};
static_assert(sizeof(PawnHashEntry) == 9);

// One search thread's table: 2^n entries, all bytes zero when allocated.
class PawnHashTable {
 public:
  PawnHashTable() = default;
  ~PawnHashTable() { release(); }
  PawnHashTable(const PawnHashTable&) = delete;
  PawnHashTable& operator=(const PawnHashTable&) = delete;

  // Replaces the table with one of the given number of entries (a power of
  // two), all bytes zero. Returns false, with no table, when memory is short.
  bool allocate(uint32_t entries);
  void release();

  // The entry of a pawn key's low word with `side` to move: the word under
  // the mask, its lowest bit replaced by the side, so that the two sides to
  // move of one structure use two adjacent entries.
  uint32_t index(uint32_t key_low, int32_t side) const {
    return ((key_low & ~1u) | static_cast<uint32_t>(side)) & mask_;
  }
  // Starts loading that entry from memory, for a probe soon after. Always
  // inlined, as the transposition table's prefetch, or it may be dropped.
  [[gnu::always_inline]] void prefetch(uint32_t key_low, int32_t side) const {
    if (entries_ != nullptr) __builtin_prefetch(&entries_[index(key_low, side)]);
  }
  PawnHashEntry* entries() const { return entries_; }
  uint32_t mask() const { return mask_; }
  bool empty() const { return entries_ == nullptr; }

 private:
  PawnHashEntry* entries_ = nullptr;
  uint32_t mask_ = 0;
};
