// The engine's entry point.
#include <csignal>
#include <cstdio>

#include "driver/configuration.h"
#include "driver/engine.h"
#include "driver/protocol_choice.h"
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
  StartupSettings settings;
  int status = start_engine(engine, state, argc, argv, &settings);
  // The first line tells the protocol: UCI, or xboard.
  if (status == ENGINE_STARTED) status = run_session(engine, state, settings, stdin);
  engine.stop();
  end_engine();
  return status;
}
