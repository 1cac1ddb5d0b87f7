// What every search thread of one engine shares: the transposition table,
// the flags that stop a search and the clock's countdowns, the tables of the
// root preparation, the value of a draw and the root side.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "eval/root_preparation.h"
#include "search/search_limits.h"
#include "search/transposition.h"

class SearchWorker;

// With helper threads: the positions some thread is searching right now at
// a few plies or more from the horizon, by the low word of their key. A
// node puts off a move whose child another thread is on, and searches it
// after its other moves, by which time the table holds what that thread
// found. A wrong answer (two keys at one place) only changes an order.
class BusyPositions {
 public:
  static constexpr uint32_t ENTRIES = uint32_t{1} << 15;
  BusyPositions() : entries_(new std::atomic<uint32_t>[ENTRIES]) {
    for (uint32_t i = 0; i < ENTRIES; ++i) entries_[i].store(0, std::memory_order_relaxed);
  }
  bool busy(uint32_t key_low, int32_t side) const {
    return entries_[slot(key_low, side)].load(std::memory_order_relaxed) == mark_of(key_low);
  }
  // Starts loading the entry that busy() will read: the other threads'
  // marks keep taking its cache line away. Always inlined, as the table's
  // prefetches.
  [[gnu::always_inline]] void prefetch(uint32_t key_low, int32_t side) const {
    __builtin_prefetch(&entries_[slot(key_low, side)]);
  }
  void enter(uint32_t key_low, int32_t side) {
    entries_[slot(key_low, side)].store(mark_of(key_low), std::memory_order_relaxed);
  }
  void leave(uint32_t key_low, int32_t side) {
    std::atomic<uint32_t>& e = entries_[slot(key_low, side)];
    if (e.load(std::memory_order_relaxed) == mark_of(key_low)) e.store(0, std::memory_order_relaxed);
  }

 private:
  static uint32_t slot(uint32_t key_low, int32_t side) {
    return ((key_low >> 1) ^ static_cast<uint32_t>(side)) & (ENTRIES - 1);
  }
  static uint32_t mark_of(uint32_t key_low) { return key_low | 1u; }
  std::unique_ptr<std::atomic<uint32_t>[]> entries_;
};

struct SearchShared {
  TranspositionTable tt;

  // Set when the search must unwind now: by the driver's stop, by the
  // maximum time running out, by the main thread's iterative deepening when
  // it decides to stop, and when the main thread's search has ended (which
  // ends the helpers' too).
  std::atomic<int32_t> search_abort{0};
  // Set when the target time has run out.
  std::atomic<int32_t> time_up{0};
  // The two countdowns, in ticks of 100 ms; they run on below 0 until the
  // timer is stopped.
  std::atomic<int32_t> soft_ticks{0};
  std::atomic<int32_t> hard_ticks{0};
  // The timer that counts them down (0: none).
  std::atomic<uint32_t> timer_id{0};

  // The deadlines of a search on the millisecond clock: the target time and
  // the maximum time, in milliseconds after deadline_origin (a tick_ms
  // value), NO_DEADLINE when there is none. Only the front end writes them:
  // before it starts such a search, and while it runs (a ponder hit); the
  // millisecond timer reads them every millisecond and keeps the countdowns
  // and the flags above in step.
  std::atomic<uint32_t> deadline_origin{0};
  std::atomic<int32_t> deadline_target_ms{NO_DEADLINE};
  std::atomic<int32_t> deadline_max_ms{NO_DEADLINE};

  // The nodes of all workers together at which the search ends (0: no
  // limit); set before any worker starts.
  uint64_t max_nodes = 0;

  // Written by the main thread's root preparation before any helper starts,
  // and only read while they run.
  RootTables eval_tables;
  // The value of a draw, in score units, for the side the engine searches
  // for (the root side), and that side: fixed for the length of a search.
  int32_t draw_score = 0;
  int32_t root_side = 0;

  // Whether searches put off moves that another thread is searching (only
  // with helpers: one thread searches exactly as it always has), and the
  // positions being searched.
  bool defer_busy = false;
  BusyPositions busy;

  // The workers of the engine, the main one first; set while no search runs.
  std::vector<SearchWorker*> workers;
  // Nodes of every worker together, read while they search.
  uint64_t total_nodes() const;
};
