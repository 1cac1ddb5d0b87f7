// The engine's entry point.
#include <csignal>
#include <cstdio>

#include "driver/command_loop.h"
#include "driver/startup.h"
#include "search/pv_lists.h"

int main() {
  // Interfaces of the xboard family interrupt their engines with SIGINT
  // before some commands; the protocol's lines carry everything we need, so
  // the signal must not end the program.
  std::signal(SIGINT, SIG_IGN);

  if (build_pv_lists() != 0) return 1;
  driver_state.engine_name = show_banner();
  const int status = run_command_loop(stdin);
  free_pv_lists();
  return status;
}
