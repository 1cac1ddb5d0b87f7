// Storage, clearing and ageing of the transposition table. The table and the
// pawn hash table are sized together from one exponent; the repetition
// tables are allocated with the first table and live until program end.
#include "search/transposition.h"

#include <cstdlib>
#include <cstring>

#include "eval/pawn_hash.h"
#include "platform/large_table.h"
#include "board/apply.h"
#include "board/keys.h"
#include "board/repetition.h"
#include "search/root_state.h"

RepEntry* search_rep_table = nullptr;
TtEntry* tt_table = nullptr;
uint32_t tt_mask = 0;
uint8_t tt_age = 0;

namespace {

constexpr int32_t SMALLEST_EXPONENT = 13;
constexpr int32_t DEFAULT_EXPONENT = 21;
constexpr int32_t BELOW_THIS_THE_DEFAULT = 19;
constexpr int32_t LARGEST_EXPONENT = 24;

bool allocate_rep_table() {
  if (search_rep_table != nullptr) return true;
  search_rep_table = static_cast<RepEntry*>(std::malloc(REP_TABLE_SIZE * sizeof(RepEntry)));
  if (search_rep_table == nullptr) return false;
  game_rep_clear(search_rep_table);
  return true;
}

void free_tt_table() {
  large_table_free(tt_table);
  tt_table = nullptr;
  tt_mask = 0;
}

}  // namespace

int32_t tt_allocate(int32_t n) {
  if (!allocate_rep_table()) return -1;
  if (n < BELOW_THIS_THE_DEFAULT) n = DEFAULT_EXPONENT;
  if (n > LARGEST_EXPONENT) n = LARGEST_EXPONENT;

  // The old table goes first, so that its memory can serve the new one.
  free_tt_table();
  for (; n >= SMALLEST_EXPONENT; --n) {
    tt_table = static_cast<TtEntry*>(large_table_allocate((size_t{1} << n) * sizeof(TtEntry)));
    if (tt_table != nullptr) break;
  }
  if (tt_table == nullptr) return -1;
  tt_mask = (uint32_t{1} << n) - 1;

  tt_clear();
  if (!pawn_hash_allocate((uint32_t{1} << n) / 8)) {
    free_tt_table();
    return -1;
  }
  return n;
}

void tt_free() {
  std::free(search_rep_table);
  search_rep_table = nullptr;
  free_tt_table();
  pawn_hash_free();
}

void tt_clear() {
  if (tt_table != nullptr) std::memset(static_cast<void*>(tt_table), 0, (size_t{tt_mask} + 1) * sizeof(TtEntry));
  tt_age = 0;
}

// 0 belongs to a freshly cleared table only, so the age runs 1 ... 255, 1.
void tt_new_search() { tt_age = tt_age == 255 ? 1 : static_cast<uint8_t>(tt_age + 1); }

void copy_rep_table(const RepEntry* game_table) {
  if (search_rep_table == nullptr) return;
  std::memcpy(static_cast<void*>(search_rep_table), game_table, REP_TABLE_SIZE * sizeof(RepEntry));
}

void pv_to_table(int32_t side, const Position& position) {
  Position copy = position;
  PvLine line;
  {
    LockGuard guard(pv_lock);
    line = stored_pv;
  }
  MoveList replies;
  for (int32_t i = 0; i < PV_LENGTH && line[i] != 0; ++i) {
    compute_keys(copy);
    // Overwritten whatever it holds; depth and ply bits stay as they were.
    TtEntry& e = tt_table[tt_index(copy, side)];
    e.key = copy.hash_key[1];
    e.check = tt_check(copy);
    e.move = static_cast<uint16_t>(line[i] & MOVE_MASK);
    e.flags = static_cast<uint16_t>((e.flags & ~7u) | TT_MOVE_ONLY);
    e.age = tt_age;
    const Move result = side == WHITE ? apply_white_move(&replies, line[i] & MOVE_MASK, copy)
                                      : apply_black_move(&replies, line[i] & MOVE_MASK, copy);
    if (result & ILLEGAL) break;
    side ^= 1;
  }
}
