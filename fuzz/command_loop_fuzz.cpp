// A whole command stream through the command loop, as the interface would
// type it: protocol commands, moves, edit mode (which reads its own lines
// from the same stream), position and game files named from the scratch
// directory, and the searches that GO, ANALYZE and moves start. Every
// search is bounded by the node limit, and the loop stops any search when
// the input ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "driver/command_loop.h"
#include "driver/search_thread.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset_engine();
  std::FILE* input = fuzz_open_bytes(data, size);
  const int status = run_command_loop(fuzz_engine(), fuzz_state(), input);
  std::fclose(input);
  fuzz_require(status == 0, "the command loop ends with status 0");
  fuzz_require(!fuzz_engine().searching(), "no search runs after the loop has ended");
  return 0;
}
