// FEN text as the protocols' set-up commands hand it to the complete FEN
// reader, in standard chess and in Chess960: its answer and reason, a
// refused text leaving the Game as it was, an accepted one legal, read back
// by the writer (in Chess960 in both castling forms), counted by both move
// generators with every position checked, and a short search.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "board/fen_reader.h"
#include "board/game.h"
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

namespace {

void check_in_mode(std::string_view text, bool chess960) {
  fuzz_reset_engine();
  game.chess960 = chess960;
  const std::string before = write_fen(game);
  int32_t board_before[64];
  std::memcpy(board_before, game.board, sizeof board_before);
  std::string reason;
  const int32_t result = setup_from_full_fen(game, text, &reason);
  fuzz_require(result <= 0 && result >= FEN_NO_FREE_SLOT, "the reader answers 0 or one of its codes");
  fuzz_require(reason.empty() == (result == 0), "a refusal, and only that, gives a reason");
  if (result != 0) {
    fuzz_require(write_fen(game) == before && std::memcmp(board_before, game.board, sizeof board_before) == 0,
                 "a refused FEN leaves the Game as it was");
    return;
  }
  fuzz_require(game.game_over == 0 && position_problem(game) == nullptr, "an accepted position is legal");

  // The writer's key text, with the counters, reads back to itself.
  const std::string fen = write_fen(game);
  fuzz_require(setup_from_full_fen(game, fen + " 0 1", &reason) == 0, "the written FEN is accepted");
  fuzz_require(write_fen(game) == fen, "the written FEN reads back to itself");
  if (chess960) {
    const std::string shredder = write_fen(game, CastlingForm::SHREDDER);
    fuzz_require(setup_from_full_fen(game, shredder + " 0 1", &reason) == 0 && write_fen(game) == fen,
                 "the rights written in Shredder-FEN read back to the same");
  }
  fuzz_require(setup_from_full_fen(game, text, &reason) == 0, "the text is accepted again");

  load_search_position(game);
  Position root = game.search_position;
  const uint64_t leaves = perft(root, game.root_moves, game.side_to_move, 2);
  compute_keys(root);
  RootTables tables;
  prepare_evaluation(root, tables);
  root.ply = 0;
  fuzz_require(search_perft(root, tables, game.side_to_move, 2, true) == leaves, "both move generators count alike");

  fuzz_search_briefly();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_in_mode(text, false);
  check_in_mode(text, true);
  game.chess960 = false;
  return 0;
}
