// trevask-dev config: what the engine would find if it were started here.
#include <cstdio>
#include <string>

#include "driver/file_locations.h"
#include "driver/startup_report.h"
#include "tools/dev_commands.h"

int run_config(const DevArguments& arguments) {
  if (!arguments.empty()) {
    std::fprintf(stderr, "usage: trevask-dev config\n");
    return 2;
  }
  // An installed developer tool sits beside the installed engine, so it
  // finds the installation's files as the engine does.
  const EngineFiles files = find_engine_files();
  const StartupSettings settings = configured_settings(files);
  const std::string report = describe_files(files, settings) + describe_settings(settings) + describe_problems(files, settings);
  std::fputs(report.c_str(), stdout);
  return 0;
}
