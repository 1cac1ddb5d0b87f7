// FEN text as a game file's [FEN] line gives it: the set-up, the FEN
// writer, the diagram, and then the moves, the search's own generators with
// every position checked, and a short search on whatever position was
// accepted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/game.h"
#include "driver/engine.h"
#include "board/perft.h"
#include "board/setup.h"
#include "eval/root_preparation.h"
#include "fuzz/fuzz_support.h"
#include "board/keys.h"
#include "search/search_perft.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset_engine();
  const std::string before = write_fen(game);
  // The game file hands the set-up a C string: the text ends at a NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int32_t result = setup_from_fen(game, text.c_str());
  fuzz_require(result == 0 || result == -2 || result == static_cast<int32_t>(ILLEGAL),
               "the set-up answers 0, -2 or ILLEGAL");
  const std::string fen = write_fen(game);
  print_board(game);
  if (result == -2) {
    fuzz_require(fen == before, "a refused FEN leaves the Game as it was");
    return 0;
  }
  fuzz_require((game.game_over != 0) == (result != 0), "an illegal set-up, and only that, ends the game");

  // The writer's text sets up the same position again.
  fuzz_require(setup_from_fen(game, fen.c_str()) == result, "the written FEN sets up with the same result");
  fuzz_require(write_fen(game) == fen, "the written FEN reads back to itself");
  if (result != 0) return 0;

  load_search_position(game);
  Position root = game.search_position;
  perft(root, game.root_moves, game.side_to_move, 2);
  RootTables tables;
  compute_keys(root);
  prepare_evaluation(root, tables);
  root.ply = 0;
  search_perft(root, tables, game.side_to_move, 2, true);

  fuzz_search_briefly();
  return 0;
}
