// The engine's entry point.
#include <csignal>
#include <cstdio>

#include "driver/command_loop.h"
#include "driver/startup.h"

int main(int argc, char** argv) {
  // Interfaces of the xboard family interrupt their engines with SIGINT
  // before some commands; the protocol's lines carry everything we need, so
  // the signal must not end the program.
  std::signal(SIGINT, SIG_IGN);

  int status = start_engine(argc, argv);
  if (status == ENGINE_STARTED) status = run_command_loop(stdin);
  end_engine();
  return status;
}
