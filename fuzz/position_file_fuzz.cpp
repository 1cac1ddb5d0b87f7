// A position file, as POSITION and the -p option load it: the loader, the
// FEN writer, and on an accepted position the moves and a short search.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/game.h"
#include "driver/engine.h"
#include "board/perft.h"
#include "board/setup.h"
#include "fuzz/fuzz_support.h"

namespace {

// The placement and the side to move of a FEN text: what a position file
// fixes. (Which slot a piece takes depends on the order in which the pieces
// are placed, and the castling states follow from the slots.)
std::string placement_and_side(const std::string& fen) {
  const size_t blank = fen.find(' ');
  return fen.substr(0, blank + 2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset_engine();
  const std::string before = write_fen(game);
  fuzz_write_file("input.pos", data, size);
  const int32_t result = load_position_file(game, "input.pos");
  fuzz_require(result == 0 || result == -2, "a readable position file loads with 0 or -2");
  const std::string fen = write_fen(game);
  print_board(game);
  if (result != 0) {
    fuzz_require(fen == before, "a refused position file leaves the Game as it was");
    return 0;
  }

  const int32_t game_over = game.game_over;
  const int32_t again = setup_from_fen(game, fen.c_str());
  if (again != -2) {
    fuzz_require(placement_and_side(write_fen(game)) == placement_and_side(fen),
                 "the written FEN sets up the loaded placement");
    fuzz_require(game.game_over == game_over, "the written FEN is as legal as the file");
    fuzz_require(load_position_file(game, "input.pos") == 0, "the file loads again");
  }
  if (game.game_over != 0) return 0;

  load_search_position(game);
  perft(game.search_position, game.root_moves, game.side_to_move, 2);
  fuzz_search_briefly();
  return 0;
}
