// Storage of the pawn hash table. It is allocated, zeroed and freed together
// with the transposition table; the evaluation of the pawn structure probes
// and fills it.
#pragma once

#include <cstdint>

struct __attribute__((packed)) PawnHashEntry {
  uint32_t key;     // high word of pawn_key
  int16_t score;
  uint16_t kings;   // low byte White king square, high byte Black king square
  uint8_t counts;   // low 4 bits White piece count, high 4 bits Black's
};
static_assert(sizeof(PawnHashEntry) == 9);

extern PawnHashEntry* pawn_hash_table;
extern uint32_t pawn_hash_mask;

// The entry of a pawn key's low word with `side` to move: the word under
// the mask, its lowest bit replaced by the side, so that the two sides to
// move of one structure use two adjacent entries.
inline uint32_t pawn_hash_index(uint32_t key_low, int32_t side) {
  return ((key_low & ~1u) | static_cast<uint32_t>(side)) & pawn_hash_mask;
}

// Starts loading that entry from memory, for a probe soon after.
inline void prefetch_pawn_entry(uint32_t key_low, int32_t side) {
  if (pawn_hash_table != nullptr) __builtin_prefetch(&pawn_hash_table[pawn_hash_index(key_low, side)]);
}

// Replaces the table with one of the given number of entries (a power of
// two), all bytes zero. Returns false, with no table, when memory is short.
bool pawn_hash_allocate(uint32_t entries);
void pawn_hash_free();
