// The transposition table.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/repetition.h"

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

// The repetition table of the search: a copy of the game's that the search
// extends along its path.
extern RepEntry* search_rep_table;
void copy_rep_table(const RepEntry* game_table);

extern TtEntry* tt_table;
extern uint32_t tt_mask;
extern uint8_t tt_age;

// Index of a position's entry: the low key word under the mask, its lowest
// bit replaced by the side to move, so the two sides to move of one
// placement use two adjacent entries.
inline uint32_t tt_index_of_key(uint32_t key_low, int32_t side) {
  return ((key_low & tt_mask) & ~1u) | static_cast<uint32_t>(side);
}
inline uint32_t tt_index(const Position& p, int32_t side) { return tt_index_of_key(p.hash_key[0], side); }

// Allocates the search's repetition table (the first time only) and
// replaces the transposition table with 2^n entries (n bounded to 21..24,
// retried with smaller exponents down to 13 while memory is short), then
// clears it and allocates a cleared pawn hash table of 2^n / 8 entries.
// Returns the exponent used, or -1.
int32_t tt_allocate(int32_t n);
void tt_free();
void tt_clear();
void tt_new_search();

// Field packing of an entry's flags.
constexpr uint16_t tt_pack_flags(uint32_t type, int32_t depth_plies, int32_t ply) {
  return static_cast<uint16_t>(type | ((static_cast<uint32_t>(depth_plies) & 63) << 3) |
                               ((static_cast<uint32_t>(ply) & 63) << 9));
}
constexpr uint32_t tt_type(const TtEntry& e) { return e.flags & 7u; }
constexpr int32_t tt_depth(const TtEntry& e) { return (e.flags >> 3) & 63; }
constexpr int32_t tt_ply(const TtEntry& e) { return (e.flags >> 9) & 63; }
// The 16-bit check of a position: the upper half of the key's low word.
constexpr uint16_t tt_check(const Position& p) { return static_cast<uint16_t>(p.hash_key[0] >> 16); }

// Stores a search result for the position with `side` to move. The entry
// is replaced only when it is empty, was stored at no greater depth, or
// belongs to another search.
inline void tt_store(const Position& p, int32_t side, uint32_t type, int32_t depth_plies, int32_t score, Move move) {
  TtEntry& e = tt_table[tt_index(p, side)];
  if (tt_type(e) != TT_EMPTY && depth_plies < tt_depth(e) && e.age == tt_age) return;
  e.key = p.hash_key[1];
  e.check = tt_check(p);
  e.score = static_cast<int16_t>(score);
  e.move = static_cast<uint16_t>(move & MOVE_MASK);
  e.flags = tt_pack_flags(type, depth_plies, p.ply);
  e.age = tt_age;
}

// Plants the stored principal variation into the table as move-only
// entries, from `position` with `side` to move, so that the next iteration
// searches it first.
void pv_to_table(int32_t side, const Position& position);
