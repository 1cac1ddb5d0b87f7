/*
 * Ties a worker to the state it shares: it enters itself in the shared list, points its evaluation
 * at the shared tables, and has its nodes summed through that list.
 */
#include "search/search_worker.h"

#include <algorithm>

SearchWorker::SearchWorker(SearchShared& shared_state, int32_t worker_index)
    : shared(shared_state), index(worker_index), repetitions(REP_TABLE_SIZE) {
  game_rep_clear(repetitions.data());
  eval.tables = &shared.eval_tables;
  eval.pawn_hash = &pawn_hash;
  shared.workers.push_back(this);
}

SearchWorker::~SearchWorker() { std::erase(shared.workers, this); }

bool SearchWorker::allocate_pawn_hash(int32_t exponent) {
  return pawn_hash.allocate(pawn_hash_entries(exponent));
}

// Reads the draw score and the root side, so both must be set in shared before this runs.
void SearchWorker::start_evaluation_context() {
  eval.tables = &shared.eval_tables;
  eval.pawn_hash = &pawn_hash;
  eval.draw_for_white = draw_score_for_white(shared.draw_score, shared.root_side);
}

void SearchWorker::record_completed_iteration(int32_t depth, int32_t score, Move best) {
  completed_depth = depth;
  completed_score = score;
  completed_best = best;
  LockGuard guard(pv_lock);
  completed_pv = stored_pv;
}

void SearchWorker::copy_repetitions(const RepEntry* table) {
  std::copy(table, table + REP_TABLE_SIZE, repetitions.begin());
}

uint64_t SearchShared::total_nodes() const {
  uint64_t total = 0;
  // The counters may still be moving, so the sum is a running figure, not a snapshot of one
  // instant.
  for (const SearchWorker* w : workers) total += w->node_count.load(std::memory_order_relaxed);
  return total;
}
