// Where the engine finds its files. The working directory comes first: an
// interface starts the engine in the directory it gave it, with the book and
// the configuration there, and the game log is written there. An installed
// engine falls back, for what that directory lacks, on the files of its
// installation and of its user: the installed opening book, read only (no
// learning goes into a file that every user of the installation shares),
// and the user's configuration in $XDG_CONFIG_HOME/trevask/ (by default
// $HOME/.config/trevask/).
//
// An engine counts as installed when it runs from the binary directory of
// an installation (<prefix>/bin/trevask, links resolved); its data directory
// is then <prefix>/share/trevask, or, when that is missing, the data
// directory the build was configured with. A binary anywhere else (the
// build tree) uses its working directory alone, so that it never picks up an
// installed book by accident. When the system does not tell where the
// running binary is, the engine takes itself for installed under the
// configured prefix.
//
// The game log of an xboard session is written in the working directory,
// where the interface keeps the engine's files; when no file can be made
// there (a directory of the system, a read-only one), in the user's state
// directory, $XDG_STATE_HOME/trevask/ (by default $HOME/.local/state/trevask/).
// Two engines started in one directory never share a log: the second one
// writes trevask-2.log, the next trevask-3.log, and so on.
#pragma once

#include <cstdint>
#include <string>

constexpr char CONFIGURATION_FILE[] = "trevask.cfg";
constexpr char GAME_LOG_FILE[] = "trevask.log";
// The game logs one directory may hold at once: trevask.log, then
// trevask-2.log up to this number.
constexpr int32_t MOST_GAME_LOGS = 99;
// Below the data directory of an installation, and below $XDG_CONFIG_HOME.
constexpr char ENGINE_DIRECTORY_NAME[] = "trevask";

// The places of an installation, as the build was configured: the binary
// and data directories relative to the prefix (or absolute), and the data
// directory in full.
struct InstallLayout {
  std::string binary_directory;     // "bin"
  std::string data_directory;       // "share"
  std::string full_data_directory;  // "/usr/local/share"
};
InstallLayout configured_install_layout();

// The engine's own directory below the installation's data directory, or
// empty when the executable is not installed by the layout (or there is no
// such directory). An empty executable path stands for an engine that
// cannot tell where it is.
std::string installed_data_directory(const std::string& executable, const InstallLayout& layout);
// Whether the executable runs from the layout's binary directory.
bool runs_installed(const std::string& executable, const InstallLayout& layout);

// $XDG_CONFIG_HOME/trevask/trevask.cfg, or $HOME/.config/trevask/trevask.cfg
// when XDG_CONFIG_HOME is unset, empty or relative (relative ones are
// ignored, as the XDG rules say); empty when neither is usable.
std::string user_configuration_file(const char* xdg_config_home, const char* home);

// $XDG_STATE_HOME/trevask, or $HOME/.local/state/trevask when
// XDG_STATE_HOME is unset, empty or relative; empty when neither is usable.
std::string user_state_directory(const char* xdg_state_home, const char* home);

// The game log of the given number: trevask.log for 1, trevask-2.log for 2.
std::string numbered_game_log(int32_t number);

// Where a file was found.
enum class FileOrigin { NOT_FOUND, WORKING_DIRECTORY, USER_CONFIGURATION, INSTALLATION };

struct EngineFiles {
  std::string working_directory;  // absolute; empty when it cannot be found
  bool installed = false;
  std::string data_directory;     // of the installation; empty when none
  std::string user_configuration;  // where an installed engine's user keeps it
  // The configuration file to read, empty for none.
  std::string configuration;
  FileOrigin configuration_origin = FileOrigin::NOT_FOUND;
  // The book file. Without one anywhere it is still the working
  // directory's name, so that a book put there later is used.
  std::string book;
  FileOrigin book_origin = FileOrigin::NOT_FOUND;
  bool book_learns = true;
  // The game log's name in the working directory, and the directory that
  // takes the log when the working directory cannot (empty for none).
  std::string log = GAME_LOG_FILE;
  std::string log_fallback_directory;
};

// Looks at the working directory, the running executable and the
// environment once.
EngineFiles find_engine_files();

// A file name as found, made absolute against the working directory.
std::string absolute_file_name(const EngineFiles& files, const std::string& name);
