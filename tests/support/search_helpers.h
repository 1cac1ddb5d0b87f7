// Helpers for tests that run the search in-process: a FEN position searched
// as the engine's first search after start-up runs it, and the pieces such
// tests set up by hand (a prepared root, cleared ordering tables).
#pragma once

#include <cstdint>
#include <string>

#include "driver/engine.h"
#include "board/game.h"
#include "board/setup.h"
#include "board/shared_settings.h"
#include "eval/root_preparation.h"
#include "search/iterative_deepening.h"
#include "board/keys.h"
#include "search/node_search.h"
#include "search/ordering_tables.h"
#include "board/repetition.h"
#include "search/root_state.h"
#include "search/thinking_output.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace search_test {

inline void clear_ordering_tables() {
  clear_killers();
  clear_countermoves();
  for (auto& side : history_table) side.fill(0);
  history_max.fill(0);
  history_shift = 0;
}

// Fresh tables of the default size, zero ordering tables, draw score 0, no
// pending abort and no node limit.
inline void reset_search_state() {
  tt_allocate(0);
  clear_ordering_tables();
  draw_score.store(0);
  search_abort.store(0);
  node_limit = 0;
  on_node_limit = nullptr;
  post_enabled.store(0);
}

struct SearchRun {
  Move best = 0;
  int32_t score = 0;
  int32_t depth = 0;
  uint32_t nodes = 0;
};

// Searches the Game's position (already set up) as think does, with the
// given depth limit and no time limit.
inline SearchRun search_game_position(int32_t depth_limit, int32_t ticks = UNLIMITED_TICKS) {
  load_search_position(game);
  copy_rep_table(game.repetitions.data());
  SearchRun run;
  run.depth = depth_limit;
  run.score = iterative_deepening(game.side_to_move, game.root_moves, NO_GUESS, ASPIRATION_WINDOW, 1, ticks, ticks, run.depth, 1,
                                  game.search_position);
  run.best = game.root_moves[0] & MOVE_MASK;
  run.nodes = node_count.load();
  return run;
}

// A FEN position searched as the engine's first search after start-up.
inline SearchRun search_fen(const std::string& fen, int32_t depth_limit) {
  reset_search_state();
  if (setup_from_fen(game, fen.c_str()) != 0) return SearchRun{};
  return search_game_position(depth_limit);
}

// The Game's search position prepared as a search root, with `side` to move
// at the root: keys, evaluation tables, ply 0.
inline Position prepared_root(int32_t side) {
  load_search_position(game);
  Position root = game.search_position;
  compute_keys(root);
  prepare_evaluation(root);
  root.ply = 0;
  root_side.store(side);
  return root;
}

}  // namespace search_test
