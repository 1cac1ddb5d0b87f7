// Start-up and program end: building the Game and the tables, the game log,
// the configuration and the command line, the banner with the engine name,
// the endgame tablebases, and releasing it all at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/configuration.h"
#include "driver/xboard_state.h"

class Engine;
struct EngineFiles;

// start_engine's answer when the command loop is to run.
constexpr int ENGINE_STARTED = -1;

// Everything before the command loop reads its first line, in this order:
// the first list of moves, the configuration file and the command line
// (which may analyse a file and end), the search threads, the banner, the
// tablebases. --help and --version answer before any file is touched, and
// end. The game log is opened once the session shows that it keeps one
// (open_session_game_log), or for the analysis of a file. Returns ENGINE_STARTED, or the exit status when the
// program is to end without the command loop. used_settings, when given,
// receives the settings start-up went by (the UCI options' defaults).
int start_engine(Engine& engine, XboardState& state, int argc, char** argv,
                 StartupSettings* used_settings = nullptr);
// The directories that take the game log, best first: the working
// directory (""), then the user's state directory.
std::vector<std::string> game_log_directories(const EngineFiles& files);
// Opens the game log where start_engine found it should go.
void open_session_game_log();
// Releases what start_engine set up besides the engine itself (the log, the
// tablebases); called once, whatever way the program ends.
void end_engine();

// The tablebase kit has been set up and must be released at the end.
extern int32_t tb_ready;
// The cache the kit is given: the configured size bounded to 1 MB .. 64 MB.
int32_t tablebase_cache_size(int32_t configured_bytes);
// Sets up the kit with the directories and cache size of the settings and
// sets tb_ready; when the directory was refused, prints why and leaves the
// tablebases unused.
void init_tablebases(const StartupSettings& settings);
// EGTPATH: the tablebase directories from now on, as TABLEBASE gives them
// (the cache keeps the configured size). Directories the kit has already
// are left alone; returns whether the kit was set up afresh. No search may
// be running.
bool use_tablebase_directories(const std::string& directories);

// The banner is kept in the program in scrambled form. Each byte is
// recovered from the stored byte and the two bytes recovered before it:
//   out[i] = (stored[i] + (out[i-2] & 15)) ^ (out[i-1] & 15)   (8-bit)
// with 0x5A and 0xA5 standing before the first byte. A zero byte ends it.
std::string unscramble_banner(const uint8_t* stored);
// The stored banner of this build.
extern const uint8_t STORED_BANNER[];

// The engine name: the banner's first 12 characters.
std::string engine_name();
// The release within the version that the engine name gives. Interfaces
// show the name with it, whichever way they ask: the feature line's
// myname, UCI's id name and --version.
constexpr char RELEASE_LETTER[] = "a";
// "Trevask 0.01a" from the engine name "Trevask 0.01".
std::string name_and_version(const std::string& name);
// Writes the banner to standard output and returns the engine name.
std::string show_banner();
