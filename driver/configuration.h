// The settings gathered at start-up: the configuration file "trevask.cfg"
// and the command-line options, which are read after it and override it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Engine;

// The tablebase directory text holds at most this many characters.
constexpr size_t TB_PATH_LIMIT = 259;

// Search threads: THREADS is bounded to these.
constexpr int32_t FEWEST_THREADS = 1;
constexpr int32_t MOST_THREADS = 64;

struct StartupSettings {
  int32_t table_exponent = 0;  // tt_allocate bounds it
  // One or more directories separated by ';' or ','.
  std::string tb_path;
  // Set when the last directory given was refused because it did not fit;
  // the line that says so, and then no tablebases are used.
  std::string tb_path_refusal;
  int32_t tb_cache_bytes = 0;  // bounded to 1 MB .. 64 MB when the kit is set up
  int32_t draw_score = 0;      // score units
  int32_t threads = FEWEST_THREADS;  // THREADS: the search threads
  // BOOK, or -b on the command line: the opening book file instead of the
  // one found in the working directory or the installation (an empty name:
  // no book). book_given_by says which gave it.
  bool book_given = false;
  std::string book;
  std::string book_given_by;
  // UCI_OWNBOOK: whether a UCI session starts with OwnBook on.
  bool uci_own_book = false;
  // What the configuration file held that could not be used as it stands,
  // one text per problem ("line 3: unknown key 'HASH': ignored"). They are
  // collected, not printed: trevask --help and trevask-dev config show
  // them, and play stays silent about them.
  std::vector<std::string> configuration_problems;
};

// Reads the configuration text line by line, in pieces of at most 126
// characters, each piece handled as a line: leading blanks and tabs are
// skipped, ';' starts a comment, and the keys HASHTABLE, TABLEBASE, NULLEVAL,
// TB_CACHE_SIZE, THREADS, BOOK and UCI_OWNBOOK are compared, ignoring case
// and only over their own length, in that order. The value is the text after
// the line's first '='. Lines that cannot be used as they stand (no '=', an
// unknown key, a value without digits, a line longer than a piece, a THREADS
// value out of bounds, a UCI_OWNBOOK other than 0 or 1) add to
// configuration_problems.
void read_configuration(std::FILE* file, StartupSettings& settings);
// The same from a named file; returns false, with the settings untouched
// and the reason in *reason (when not null), when it cannot be opened or is
// not a regular file.
bool read_configuration_file(const char* path, StartupSettings& settings, std::string* reason = nullptr);

// The options that only change settings, -d (tablebase directories), -h
// (table size exponent) and -b (opening book), taken as read_command_line
// takes them. Returns
// false, with the settings untouched, for any other argument.
bool read_setting_option(const char* argument, StartupSettings& settings);

// The long options, which the one-letter ones leave alone: the first of
// them on the command line, or NO_LONG_OPTION. They are looked for before
// start-up touches any file, so that asking for help empties no game log.
enum class LongOption { NO_LONG_OPTION, HELP, VERSION };
LongOption find_long_option(int argc, char** argv);

// What start-up does after the command line.
struct CommandLineOutcome {
  int32_t exit_status = -1;  // 0 or more: the program ends with this status
  bool analyse = false;      // a file was loaded: analyse it once and end
};

// Takes the options from left to right (-b book, -d directory, -f game
// file, -h table exponent, -p position file, -t seconds; anything else is
// ignored), then allocates the transposition table unless -f already did.
// "fichier??" for a file that cannot be loaded and "temps??" for a time of 0
// or less are printed here; -t sets the Game's target and maximum times.
// The files are loaded into the engine's Game, the table is the engine's.
CommandLineOutcome read_command_line(int argc, char** argv, StartupSettings& settings, Engine& engine);
