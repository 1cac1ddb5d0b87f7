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

// Replaces the table with one of the given number of entries (a power of
// two), all bytes zero. Returns false, with no table, when memory is short.
bool pawn_hash_allocate(uint32_t entries);
void pawn_hash_free();
