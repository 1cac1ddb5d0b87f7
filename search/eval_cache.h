// A cache of whole evaluations for the search. About a quarter of the
// search's evaluations are of a position it has just evaluated: a child
// searched again with a wider window, the same captures met in another
// order. The cache hands back the score the evaluation gave, and only when
// everything the evaluation reads is the same: the men by slot (two knights
// that swapped squares have the same hash key but not the same slots), the
// castling states (castled and lost give one key), the deficit plies,
// whether the position is still in the opening phase, the side to move, the
// draw score and the tables of the search. A hit therefore changes no score.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/position.h"
#include "eval/evaluate.h"

struct alignas(64) EvalCacheEntry {
  uint64_t key;           // the hash key, with the side and the opening flag
  uint8_t squares[32];    // the square of every slot, 0xFF off the board
  uint32_t castling;      // the four castling states, a byte each
  int32_t deficit;        // black_deficit_plies - white_deficit_plies
  int32_t draw_score;     // the draw score the evaluation capped with
  uint32_t epoch;         // the tables the score was made with; 0 empty
  int32_t score;
  int32_t phase;          // the phase the evaluation wrote
};
static_assert(sizeof(EvalCacheEntry) == 64);

// 512 KiB. Larger tables find a few more positions but cost more in memory
// waits than they save.
constexpr uint32_t EVAL_CACHE_ENTRIES = uint32_t{1} << 13;

// One search thread's cache, on a huge page of its own where the system has
// one.
class EvalCache {
 public:
  EvalCache();
  ~EvalCache();
  EvalCache(const EvalCache&) = delete;
  EvalCache& operator=(const EvalCache&) = delete;

  // The evaluation of the Position for the side to move, from the cache when
  // it holds this very position, else computed and remembered. Like the
  // evaluation itself it writes the Position's phase. sets: the men of the
  // Position as sets; context: what the evaluation reads besides.
  int32_t evaluate(int32_t side, Position& position, const BoardSets& sets, const EvalContext& context);

  // Starts the cache afresh: every entry made before no longer matches.
  // (A new search needs no call: its root preparation starts a new epoch.)
  void clear();
  // How many evaluations the cache has answered so far.
  uint64_t hits() const { return hits_; }

  EvalCacheEntry& entry(uint32_t key_low, int32_t side) {
    return entries_[(key_low ^ static_cast<uint32_t>(side)) & (EVAL_CACHE_ENTRIES - 1)];
  }
  // Starts loading from memory the entry of a position whose key has this
  // low word (the likely key of a move not yet made will do). Always
  // inlined, as the transposition table's prefetch, or it may be dropped.
  [[gnu::always_inline]] void prefetch(uint32_t key_low, int32_t side) { __builtin_prefetch(&entry(key_low, side)); }

 private:
  EvalCacheEntry* entries_;
  uint64_t hits_ = 0;
};
