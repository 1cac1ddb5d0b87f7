// The test runner: builds what the engine builds at start-up before the
// suites run.
#include <gtest/gtest.h>

#include "board/game.h"
#include "board/notation.h"
#include "tests/support/test_engine.h"

Engine& test_engine() {
  static Engine engine;
  return engine;
}

Game& game = test_engine().game;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  use_english_piece_letters();
  if (test_engine().allocate_tables(0) < 0) return 1;
  refresh_root_moves(game);
  return RUN_ALL_TESTS();
}
