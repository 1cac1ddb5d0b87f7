// A game file, as PARTIE and the -f option load it: moves in coordinate
// notation with move numbers, [FEN] lines, tags and comments; then a short
// search of the position reached and every move taken back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/game.h"
#include "driver/engine.h"
#include "board/setup.h"
#include "fuzz/fuzz_support.h"

namespace {

// A FEN text without its en passant field: taking a move back leaves the
// Game's en passant square as it was (the writer then shows the square of
// the double step taken back), so only the rest is compared.
std::string without_en_passant(const std::string& fen) { return fen.substr(0, fen.rfind(' ')); }

bool is_load_result(int32_t r) {
  return r == -10 || (r >= PLAY_LEAVES_KING_ATTACKED && r <= PLAY_INSUFFICIENT_MATERIAL);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset_engine();
  const std::string start = write_fen(game);
  fuzz_write_file("input.pgn", data, size);
  const int32_t result = load_game_file(game, "input.pgn");
  fuzz_require(is_load_result(result), "the loader answers -10 or a play_move code");
  write_fen(game);
  print_board(game);
  fuzz_search_briefly();

  // Every half-move played can be taken back; a game that set up no
  // position of its own is then back at the start.
  const int32_t plies = game.last_ply + 1;
  for (int32_t i = 0; i < plies; ++i) fuzz_require(undo_move(game) == 0, "each played half-move can be taken back");
  fuzz_require(undo_move(game) != 0, "nothing is left to take back");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find("[FEN") == std::string_view::npos)
    fuzz_require(without_en_passant(write_fen(game)) == without_en_passant(start),
                 "taking every move back returns to the start position");
  return 0;
}
