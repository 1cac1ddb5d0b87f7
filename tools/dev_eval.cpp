// trevask-dev eval "<FEN>": the static evaluation of a position, term by
// term, prepared as a search root would prepare it.
#include <cstdio>
#include <string>

#include "board/game.h"
#include "board/position.h"
#include "board/setup.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "eval/root_preparation.h"
#include "board/keys.h"
#include "tools/dev_commands.h"

namespace {

// A single evaluation state serves the whole process: a FEN is set up in its Game, the search
// position is loaded from that, and keys and root tables are computed for it. Evaluations then
// read the tables through state.context(). Each set-up overwrites the last one, so a caller that
// wants several positions must copy the search position between calls.
constexpr uint32_t DEV_PAWN_HASH_ENTRIES = 1u << 16;

}  // namespace

DevEvalState& dev_eval_state() {
  static DevEvalState state;
  return state;
}

int32_t set_up_eval_root(const std::string& fen, int32_t& side, std::string* refusal) {
  DevEvalState& state = dev_eval_state();
  Game& game = state.game;
  const int32_t result = setup_from_fen(game, fen.c_str(), refusal);
  // A refused FEN returns before side, the root side and the tables are touched.
  if (result != 0) return result;
  load_search_position(game);
  // A reference, not a copy: the keys computed below stay in the Game's search position, where
  // callers pick them up.
  Position& root = game.search_position;
  side = game.side_to_move;
  state.root_side = side;
  compute_keys(root);
  prepare_evaluation(root, state.tables);
  return 0;
}

int run_eval(const DevArguments& arguments) {
  if (arguments.size() != 1) {
    std::fprintf(stderr, "usage: trevask-dev eval \"<FEN>\"\n");
    return 2;
  }
  const std::string fen(arguments[0]);
  int32_t side = WHITE;
  std::string refusal;
  if (set_up_eval_root(fen, side, &refusal) != 0) {
    std::fprintf(stderr, "trevask-dev eval: cannot set up '%s': %s\n", fen.c_str(), refusal.c_str());
    return 2;
  }
  DevEvalState& state = dev_eval_state();
  // Allocated only once the position is accepted, so the earlier exits have nothing to release.
  if (!state.pawn_hash.allocate(DEV_PAWN_HASH_ENTRIES)) {
    std::fprintf(stderr, "trevask-dev eval: no memory for the pawn hash table\n");
    return 1;
  }
  Position& root = state.game.search_position;
  const EvalTerms terms = evaluate_terms(side, root, state.context());
  // Same side, position and table as the call above, so the score belongs to the terms printed
  // with it.
  const int32_t score = evaluate(side, root, state.context());
  state.pawn_hash.release();
  std::printf("side %s\n", side == WHITE ? "white" : "black");
  std::printf("phase %d\n", terms.phase);
  std::printf("M %d\n", terms.material);
  std::printf("S %d\n", terms.piece_square);
  std::printf("P %d\n", terms.patterns);
  std::printf("L %d\n", terms.pawns);
  std::printf("B %d\n", terms.mobility);
  std::printf("T %d (White's view, M + (L + B + P + S) * 5 / 4)\n", terms.total);
  std::printf("T capped %d\n", terms.capped);
  std::printf("eval %d\n", score);
  return 0;
}
