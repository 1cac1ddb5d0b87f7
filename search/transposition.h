// The transposition table.
#pragma once

#include <cstdint>

#include "board/position.h"

// One packed entry. flags: bits 0-2 type, 3-8 depth, 9-14 ply, bit 15 zero.
struct __attribute__((packed)) TtEntry {
  uint32_t key;    // high word of hash_key
  uint16_t check;  // upper 16 bits of the low word of hash_key
  int16_t score;
  uint16_t move;
  uint16_t flags;
  uint8_t age;
};
static_assert(sizeof(TtEntry) == 13);

constexpr uint32_t TT_EMPTY = 0;
constexpr uint32_t TT_LOWER = 1;
constexpr uint32_t TT_UPPER = 2;
constexpr uint32_t TT_EXACT = 3;
constexpr uint32_t TT_MOVE_ONLY = 4;

extern TtEntry* tt_table;
extern uint32_t tt_mask;
extern uint8_t tt_age;

// Index of a position's entry: the low key word under the mask, its lowest
// bit replaced by the side to move, so the two sides to move of one
// placement use two adjacent entries.
inline uint32_t tt_index(const Position& p, int32_t side) {
  return ((p.hash_key[0] & tt_mask) & ~1u) | static_cast<uint32_t>(side);
}

// Allocates both repetition tables (the first time only) and replaces the
// transposition table with 2^n entries (n bounded to 21..24, retried with
// smaller exponents down to 13 while memory is short), then clears it and
// the game's repetition table and allocates a cleared pawn hash table of
// 2^n / 8 entries. Returns the exponent used, or -1.
int32_t tt_allocate(int32_t n);
void tt_free();
void tt_clear();
void tt_new_search();
