// Everything one search thread writes while it searches: its ordering
// tables, principal-variation chains, repetition table, evaluation cache,
// pawn hash table and tablebase inputs, its node count and the bookkeeping
// of its root search that the thinking lines and the status line show.
// Nothing in it is written by another thread; what the threads share is in
// SearchShared. The node procedure, quiescence, the generators that order
// moves and iterative deepening all work on a worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "board/position.h"
#include "board/repetition.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "platform/lock.h"
#include "platform/tablebase.h"
#include "search/eval_cache.h"
#include "search/ordering_tables.h"
#include "search/pv_lists.h"
#include "search/search_limits.h"
#include "search/search_shared.h"

class SearchReporter;

// The pawn hash table of each search thread has an eighth of the entries of
// the transposition table of 2^n entries, up to the 2^21 entries (18 MB) of a
// table of 2^24: the pawn structures of a search are few, and a larger table
// only multiplies the memory by the threads.
constexpr int32_t PAWN_HASH_LARGEST_TABLE_EXPONENT = 24;
constexpr uint32_t pawn_hash_entries(int32_t tt_exponent) {
  const int32_t n = tt_exponent < PAWN_HASH_LARGEST_TABLE_EXPONENT ? tt_exponent : PAWN_HASH_LARGEST_TABLE_EXPONENT;
  return (uint32_t{1} << n) / 8;
}

class SearchWorker {
 public:
  // index 0 is the main worker: it keeps the time, reports, consults the
  // book and gives the move played; the others help. A worker adds itself
  // to the shared state's list of workers, and leaves it when it goes.
  SearchWorker(SearchShared& shared, int32_t index);
  ~SearchWorker();
  SearchWorker(const SearchWorker&) = delete;
  SearchWorker& operator=(const SearchWorker&) = delete;

  bool is_main() const { return index == 0; }

  // Sizes the pawn hash table from the transposition table's exponent n
  // (pawn_hash_entries), zeroed. False when memory is short.
  bool allocate_pawn_hash(int32_t exponent);
  // The evaluation's view of this search: the shared root tables, this
  // worker's pawn hash and the draw score for the root side.
  void start_evaluation_context();
  // The repetition table the search starts from: a copy of `table` (the
  // game's, or the game's with the predicted move when pondering).
  void copy_repetitions(const RepEntry* table);

  SearchShared& shared;
  const int32_t index;

  OrderingTables ordering;
  PvChains pv;
  // The search's repetition table: a copy of the game's that the search
  // extends along its path.
  std::vector<RepEntry> repetitions;
  EvalCache eval_cache;
  PawnHashTable pawn_hash;
  EvalContext eval;
  TablebaseInputs tablebase;

  // Nodes visited since this worker's search began. Only this worker
  // writes it; the status line and the other threads read it.
  alignas(64) std::atomic<uint64_t> node_count{0};
  // The deepest ply reached in this search.
  int32_t seldepth = 0;
  // Extensions and the hopeless reduction apply only up to this ply.
  int32_t extension_ply_limit = 0;
  // Successful tablebase probes in this search. Only this worker writes
  // it; the main worker's reports read every worker's.
  std::atomic<uint64_t> tablebase_hits{0};
  // The node count at which this worker next compares the nodes of all
  // workers with the search's node limit (never when there is none).
  uint64_t next_node_check = UINT64_MAX;

  // For tests and tools: when node_count reaches node_limit (0: never), the
  // node raises search_abort and abandons the search; on_node_limit, when
  // set, runs first.
  uint64_t node_limit = 0;
  void (*on_node_limit)() = nullptr;

  // The root search's bookkeeping, read by the status line while it runs:
  // the score of the best root move so far (NO_SCORE at the start), the
  // iteration under way, the root move being searched and how many come
  // after it, the root list's length, and when the search began.
  std::atomic<int32_t> root_score{0};
  std::atomic<int32_t> iteration_depth{0};
  std::atomic<int32_t> root_move_count{0};
  std::atomic<int32_t> root_moves_left{0};
  std::atomic<Move> current_root_move{0};
  std::atomic<uint32_t> search_start_tick{0};
  // The root move list of the search under way.
  MoveList root_moves = {};
  // Whether the last search answered from the book.
  bool played_book_move = false;

  // The deepest iteration of this search that searched every root move
  // (0: none yet), with its score, best move and variation as they stood
  // at its end. Only this worker writes them; the main worker reads a
  // helper's once the helper has stopped.
  int32_t completed_depth = 0;
  int32_t completed_score = NO_SCORE;
  Move completed_best = 0;
  PvLine completed_pv = {};
  void record_completed_iteration(int32_t depth, int32_t score, Move best);

  // The stored variation is what the search plants into the transposition
  // table and what the driver reads after the search; the display variation
  // is what the thinking lines and the game log show. Both change only
  // under pv_lock.
  PvLine stored_pv = {};
  PvLine display_pv = {};
  mutable Lock pv_lock;

  // Where the thinking lines go (the main worker's); null for helpers.
  SearchReporter* reporter = nullptr;
};
