// Storage, clearing and ageing of the transposition table, and the planting
// of a principal variation into it.
#include "search/transposition.h"

#include <atomic>
#include <cstring>

#include "board/apply.h"
#include "board/keys.h"
#include "platform/large_table.h"
#include "platform/system_memory.h"

namespace {

constexpr uint32_t FULLNESS_SAMPLE = 1000;

std::atomic<uint64_t> memory_ceiling{UINT64_MAX};

}  // namespace

void tt_set_memory_ceiling(uint64_t bytes) { memory_ceiling.store(bytes); }

int32_t TranspositionTable::allocate(int32_t n) { return allocate_exactly(tt_configured_exponent(n)); }

int32_t TranspositionTable::allocate_exactly(int32_t n) {
  // The old table goes first, so that its memory can serve the new one.
  release();
  // An allocation the system grants may still be more than it can give when
  // the table is filled: it is held to the memory available now.
  const uint64_t available = available_memory_bytes();
  const uint64_t ceiling = memory_ceiling.load();
  n = tt_exponent_within(n, available < ceiling ? available : ceiling);
  for (; n >= TT_SMALLEST_EXPONENT; --n) {
    entries_ = static_cast<TtEntry*>(large_table_allocate(tt_table_bytes(n)));
    if (entries_ != nullptr) break;
  }
  if (entries_ == nullptr) return -1;
  mask_ = (uint32_t{1} << n) - 1;
  exponent_ = n;
  clear();
  return n;
}

int32_t TranspositionTable::exponent_for_megabytes(int32_t megabytes) {
  const uint64_t bytes = static_cast<uint64_t>(megabytes < 0 ? 0 : megabytes) << 20;
  int32_t n = TT_SMALLEST_CONFIGURED_EXPONENT;
  while (n < TT_LARGEST_EXPONENT && tt_table_bytes(n + 1) <= bytes) ++n;
  return n;
}

void TranspositionTable::release() {
  large_table_free(entries_);
  entries_ = nullptr;
  mask_ = 0;
  exponent_ = 0;
}

void TranspositionTable::clear() {
  // Entries are plain words stored whole; zero bytes are the empty entry.
  if (entries_ != nullptr) std::memset(static_cast<void*>(entries_), 0, (size_t{mask_} + 1) * sizeof(TtEntry));
  age_ = 0;
}

int32_t TranspositionTable::permill_full() const {
  if (entries_ == nullptr) return 0;
  const uint32_t sample = mask_ + 1 < FULLNESS_SAMPLE ? mask_ + 1 : FULLNESS_SAMPLE;
  uint32_t used = 0;
  for (uint32_t i = 0; i < sample; ++i) {
    const TtData d = read(i);
    if (tt_type(d) != TT_EMPTY && d.age == age_) ++used;
  }
  return static_cast<int32_t>(used * 1000 / sample);
}
