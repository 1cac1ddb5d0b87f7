// The engine's entry point.
#include <csignal>
#include <cstdio>

#include "board/game.h"
#include "board/notation.h"
#include "driver/book.h"
#include "driver/command_loop.h"
#include "driver/startup.h"
#include "search/pv_lists.h"
#include "search/transposition.h"

namespace {
// Table size exponent when none is configured (bounded up to 21).
constexpr int32_t DEFAULT_TABLE_EXPONENT = 0;
}

int main() {
  // Interfaces of the xboard family interrupt their engines with SIGINT
  // before some commands; the protocol's lines carry everything we need, so
  // the signal must not end the program.
  std::signal(SIGINT, SIG_IGN);

  create_game();
  install_book();
  if (build_pv_lists() != 0) return 1;
  use_english_piece_letters();
  if (tt_allocate(DEFAULT_TABLE_EXPONENT) < 0) return 1;
  refresh_root_moves();
  driver_state.engine_name = show_banner();
  const int status = run_command_loop(stdin);
  free_pv_lists();
  tt_free();
  return status;
}
