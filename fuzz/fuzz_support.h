// What every fuzz target shares: the engine started once as the program
// starts it, inside a scratch working directory of its own, and put back in
// a known state before each input, since libFuzzer runs every input in the
// same process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "board/game.h"
#include "driver/engine.h"
#include "driver/xboard_state.h"

// Searches started while fuzzing stop by themselves after this many nodes,
// so that one input stays fast while the search still runs a few plies.
constexpr uint64_t FUZZ_NODE_LIMIT = 1000;

// The engine of the fuzzing process, the xboard front end's state, and the
// engine's Game under the name the targets use.
Engine& fuzz_engine();
XboardState& fuzz_state();
extern Game& game;

// Once, from LLVMFuzzerInitialize, given its arguments: makes a scratch
// directory and works in it, writes the files that commands given by name
// can find there (position and game files, and a small opening book
// "Trevask.bo2"), sends standard output (the engine's replies) to /dev/null
// and reads standard input from it, and runs the engine's start-up (the Game and its tables,
// the game log "trevask.log", the 3-man tablebases when Debian's are
// installed, the banner). TREVASK_FUZZ_SHOW_OUTPUT=1 in the environment
// keeps standard output, to watch what an input does.
//
// Since libFuzzer reads its flags after this and would then look for
// corpus directories, input files, artifacts and dictionaries in the scratch
// directory, the arguments are rewritten with those paths made absolute,
// and artifacts go to the directory the fuzzer was started in unless
// -artifact_prefix says otherwise.
void fuzz_start_engine(int* argc, char*** argv);

// Before each input: stops any search and gives the Game, the driver's
// settings and the shared flags their start values; the game log is started
// afresh and the files of the scratch directory are written anew.
void fuzz_reset_engine();

// The scratch directory (the working directory while fuzzing).
const std::string& fuzz_scratch_directory();

// Writes bytes to a file of the scratch directory.
void fuzz_write_file(const char* name, const uint8_t* data, size_t size);

// A read-only stream over the bytes (an empty one for no bytes); the caller
// closes it.
std::FILE* fuzz_open_bytes(const uint8_t* data, size_t size);

// Searches the Game's position on this thread as the engine's think does,
// bounded by FUZZ_NODE_LIMIT; does nothing when the game is over.
void fuzz_search_briefly();

// Aborts, so that libFuzzer saves the input, when a property the engine
// must keep does not hold.
void fuzz_require(bool holds, const char* what);
