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
// read (or is not a regular file) is a problem of its own.
StartupSettings configured_settings(const EngineFiles& files);

// The opening book the engine uses: the one that BOOK or -b names, else the
// one found in the working directory or the installation.
struct BookChoice {
  std::string path;  // empty: no book
  bool learns = true;
};
BookChoice book_in_use(const EngineFiles& files, const StartupSettings& settings);

// The usage line and the options.
std::string engine_usage();
// "files:" and a line for each of the configuration, the opening book, the
// tablebase directories (with the tables each holds) and the game log.
std::string describe_files(const EngineFiles& files, const StartupSettings& settings);
// "settings:" and the value that each key has in effect.
std::string describe_settings(const StartupSettings& settings);
// "problems:" and a line for each configuration line that could not be
// used as it stands, each tablebase directory without tables, and a book
// that is refused or that BOOK or -b names and is not there; "problems:
// none" when there are none.
std::string describe_problems(const EngineFiles& files, const StartupSettings& settings);
