// What the engine finds at start, told to a person: the usage text of
// trevask --help, the files it reads and writes and where they were found,
// the settings they give and the problems in them. trevask --help and
// trevask-dev config print it; play never does.
#pragma once

#include <string>

#include "driver/configuration.h"
#include "driver/file_locations.h"

// The settings start-up gathers before the command line: the configuration
// file that files names, when there is one. A file that exists but cannot be
// read is a problem of its own.
StartupSettings configured_settings(const EngineFiles& files);

// The usage line and the options.
std::string engine_usage();
// "files:" and a line for each of the configuration, the opening book, the
// tablebase directories (with the tables each holds) and the game log.
std::string describe_files(const EngineFiles& files, const StartupSettings& settings);
// "settings:" and the value that each key has in effect.
std::string describe_settings(const StartupSettings& settings);
// "problems:" and a line for each configuration line that could not be
// used as it stands and each tablebase directory without tables; "problems:
// none" when there are none.
std::string describe_problems(const StartupSettings& settings);
