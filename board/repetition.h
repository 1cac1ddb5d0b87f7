// Repetition tables: the Game's counts the positions of the game since the
// last irreversible move; each search starts from a copy of it and claims
// entries along its path.
#pragma once

#include <cstdint>

#include "board/position.h"

struct __attribute__((packed)) RepEntry {
  uint32_t key;   // high word of hash_key
  uint8_t count;  // occurrences; 0 for a free entry
  uint8_t ply;    // 0 for a game position, the node's ply on the search path, 255 free
};
static_assert(sizeof(RepEntry) == 6);

constexpr int32_t REP_TABLE_SIZE = 16384;
constexpr uint32_t REP_INDEX_MASK = 0x3FFF;

// Index of a position with the given side to move.
inline uint32_t rep_index(const Position& p, int32_t side) {
  return ((p.hash_key[0] & ~1u) | static_cast<uint32_t>(side)) & REP_INDEX_MASK;
}

// Every entry free (count 0, ply 255).
void game_rep_clear(RepEntry* table);
// Records the position the game has just reached; returns its count, or 100
// when the fifty-move count has just reached 100 half-moves.
int32_t game_rep_update(RepEntry* table, int32_t side, int32_t irreversible, Position& position);
