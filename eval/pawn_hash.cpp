/*
 * Allocates and frees a pawn hash table's memory, keeping pointer and mask in step.
 */
#include "eval/pawn_hash.h"

#include <cstdlib>

#include "platform/large_table.h"

bool PawnHashTable::allocate(uint32_t entries) {
  release();
  if (entries == 0) return false;
  void* memory = large_table_allocate_zeroed(std::size_t{entries} * sizeof(PawnHashEntry));
  if (memory == nullptr) return false;
  entries_ = static_cast<PawnHashEntry*>(memory);
  // 1024 entries give mask 1023, all low bits set, so masking reaches every entry.
  mask_ = entries - 1;
  return true;
}

void PawnHashTable::release() {
  large_table_free(entries_);
  entries_ = nullptr;
  mask_ = 0;
}
