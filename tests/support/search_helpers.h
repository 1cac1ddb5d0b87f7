// Helpers for tests that run the search in-process on the test run's
// engine: a FEN position searched as the engine's first search after
// start-up runs it, and the pieces such tests set up by hand (a prepared
// root, cleared ordering tables).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/keys.h"
#include "board/repetition.h"
#include "board/setup.h"
#include "eval/root_preparation.h"
#include "search/iterative_deepening.h"
#include "search/node_search.h"
#include "search/search_reporter.h"
#include "search/search_worker.h"
#include "search/time_control.h"
#include "search/transposition.h"
#include "tests/support/test_engine.h"

namespace search_test {

inline SearchWorker& main_worker() { return test_engine().main_worker(); }
inline SearchShared& shared() { return test_engine().shared; }
inline TranspositionTable& tt() { return test_engine().shared.tt; }

inline void clear_ordering_tables() {
  for (SearchWorker* w : shared().workers) w->ordering.clear_all();
}

// Fresh tables of the default size, zero ordering tables, draw score 0, no
// pending abort and no node limit, one search thread.
inline void reset_search_state() {
  test_engine().set_threads(1);
  test_engine().allocate_tables(0);
  clear_ordering_tables();
  test_engine().draw_score.store(0);
  shared().draw_score = 0;
  shared().search_abort.store(0);
  main_worker().node_limit = 0;
  main_worker().on_node_limit = nullptr;
}

struct SearchRun {
  Move best = 0;
  int32_t score = 0;
  int32_t depth = 0;
  uint64_t nodes = 0;
};

// Searches the Game's position (already set up) as think does, with the
// given depth limit and no time limit; thinking lines go to `reporter`.
inline SearchRun search_game_position(int32_t depth_limit, int32_t ticks = UNLIMITED_TICKS,
                                      SearchReporter* reporter = nullptr) {
  SilentReporter silent;
  load_search_position(game);
  SearchLimits limits;
  limits.depth_limit = depth_limit;
  limits.target_ticks = limits.max_ticks = ticks;
  const SearchResult result = test_engine().search(game.side_to_move, game.root_moves, limits, game.search_position,
                                                   game.repetitions.data(), reporter != nullptr ? *reporter : silent);
  SearchRun run;
  run.depth = result.depth;
  run.score = result.score;
  run.best = game.root_moves[0] & MOVE_MASK;
  run.nodes = result.nodes;
  return run;
}

// A FEN position searched as the engine's first search after start-up.
inline SearchRun search_fen(const std::string& fen, int32_t depth_limit) {
  reset_search_state();
  if (setup_from_fen(game, fen.c_str()) != 0) return SearchRun{};
  return search_game_position(depth_limit);
}

// The Game's search position prepared as a search root, with `side` to move
// at the root: keys, evaluation tables, ply 0, and the main worker's view of
// the evaluation and repetitions as a search starts them.
inline Position prepared_root(int32_t side) {
  load_search_position(game);
  Position root = game.search_position;
  compute_keys(root);
  prepare_evaluation(root, shared().eval_tables);
  root.ply = 0;
  shared().root_side = side;
  main_worker().start_evaluation_context();
  main_worker().copy_repetitions(game.repetitions.data());
  return root;
}

// The draw score and the root side the main worker's searches see, as a
// search's start sets them.
inline void set_draw_score(int32_t score) {
  shared().draw_score = score;
  main_worker().start_evaluation_context();
}
inline void set_root_side(int32_t side) {
  shared().root_side = side;
  main_worker().start_evaluation_context();
}

// Every entry of the table as a probe reads it.
inline std::vector<TtData> table_contents() {
  std::vector<TtData> entries;
  for (uint32_t i = 0; i <= tt().mask(); ++i) entries.push_back(tt().read(i));
  return entries;
}
inline bool same_entry(const TtData& a, const TtData& b) {
  return a.key == b.key && a.check == b.check && a.score == b.score && a.move == b.move && a.flags == b.flags &&
         a.age == b.age;
}

}  // namespace search_test
