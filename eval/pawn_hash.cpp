#include "eval/pawn_hash.h"

#include <cstdlib>

#include "platform/large_table.h"

PawnHashEntry* pawn_hash_table = nullptr;
uint32_t pawn_hash_mask = 0;

bool pawn_hash_allocate(uint32_t entries) {
  pawn_hash_free();
  if (entries == 0) return false;
  void* memory = large_table_allocate_zeroed(std::size_t{entries} * sizeof(PawnHashEntry));
  if (memory == nullptr) return false;
  pawn_hash_table = static_cast<PawnHashEntry*>(memory);
  pawn_hash_mask = entries - 1;
  return true;
}

void pawn_hash_free() {
  large_table_free(pawn_hash_table);
  pawn_hash_table = nullptr;
  pawn_hash_mask = 0;
}
