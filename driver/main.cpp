// The engine's entry point.
#include <csignal>
#include <cstdio>

#include "driver/command_loop.h"
#include "driver/engine.h"
#include "driver/startup.h"
#include "driver/xboard_state.h"

int main(int argc, char** argv) {
  // Interfaces of the xboard family interrupt their engines with SIGINT
  // before some commands; the protocol's lines carry everything we need, so
  // the signal must not end the program.
  std::signal(SIGINT, SIG_IGN);

  // The engine with its Game, its tables and its search threads, for the
  // whole run.
  Engine engine;
  XboardState state;
  int status = start_engine(engine, state, argc, argv);
  if (status == ENGINE_STARTED) status = run_command_loop(engine, state, stdin);
  engine.stop();
  end_engine();
  return status;
}
