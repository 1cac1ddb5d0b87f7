// The repetition tables. The game's table counts the positions reached since
// the last irreversible move; each search starts from a copy of it and
// claims entries along its path.
#include "board/repetition.h"

#include <cstring>

#include "board/keys.h"

namespace {
constexpr uint8_t FREE_PLY = 255;
constexpr uint8_t GAME_PLY = 0;
constexpr uint8_t MAX_COUNT = 255;
}  // namespace

void game_rep_clear(RepEntry* table) {
  for (int32_t i = 0; i < REP_TABLE_SIZE; ++i) table[i] = RepEntry{0, 0, FREE_PLY};
}

int32_t game_rep_update(RepEntry* table, int32_t side, int32_t irreversible, Position& position) {
  if (irreversible) {
    game_rep_clear(table);
    position.halfmove_clock = 0;
  } else {
    position.halfmove_clock += 1;
  }
  compute_keys(position);
  RepEntry& entry = table[rep_index(position, side)];
  // A free entry never matches, even when the key's high word is 0. The
  // count stops at its byte's limit: a game may go on repeating after the
  // claims, and a wrapped count would forget the repetition.
  if (entry.count != 0 && entry.key == position.hash_key[1]) {
    if (entry.count < MAX_COUNT) entry.count += 1;
  } else {
    entry = RepEntry{position.hash_key[1], 1, GAME_PLY};
  }
  return position.halfmove_clock == 100 ? 100 : entry.count;
}
