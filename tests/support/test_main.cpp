// The test runner: builds what the engine builds at start-up (the Game, the
// principal-variation lists, the tables of the default size, the English
// piece letters) before the suites run.
#include <gtest/gtest.h>

#include "driver/engine.h"
#include "board/game.h"
#include "board/notation.h"
#include "search/pv_lists.h"
#include "search/transposition.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  create_game(game);
  if (build_pv_lists() != 0) return 1;
  use_english_piece_letters();
  if (tt_allocate(0) < 0) return 1;
  refresh_root_moves(game);
  const int result = RUN_ALL_TESTS();
  tt_free();
  free_pv_lists();
  return result;
}
