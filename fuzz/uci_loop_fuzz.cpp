// A whole UCI session, as an interface (or anything else) might type it:
// the uci greeting is handled first, then the input's lines: options,
// positions with their moves, searches of every kind, ponder hits and stops.
// Every search stops by itself after the node limit, and the session stops
// any search when the input ends. What an input changed of the engine that
// outlives a session (threads, table, book file) is put back before the
// next.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/book.h"
#include "driver/uci_loop.h"
#include "driver/uci_options.h"
#include "fuzz/fuzz_support.h"

namespace {

struct StartState {
  UciSettings settings;
  int32_t table_exponent = 0;
  std::string book;
};

StartState& start_state() {
  static StartState state;
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_start_engine(argc, argv);
  StartState& start = start_state();
  start.settings = uci_settings_at_start(fuzz_engine(), StartupSettings{});
  start.table_exponent = fuzz_engine().shared.tt.exponent();
  start.book = book_path();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset_engine();
  Engine& engine = fuzz_engine();
  const StartState& start = start_state();
  std::FILE* input = fuzz_open_bytes(data, size);
  const int status = run_uci_loop(engine, start.settings, input, "uci");
  std::fclose(input);
  fuzz_require(status == 0, "the UCI session ends with status 0");
  fuzz_require(!engine.searching(), "no search runs after the session has ended");
  if (engine.threads() != start.settings.threads) engine.set_threads(start.settings.threads);
  if (engine.shared.tt.exponent() != start.table_exponent)
    fuzz_require(engine.allocate_tables_exactly(start.table_exponent) == start.table_exponent,
                 "the table of the start is made again");
  if (book_path() != start.book) set_book_path(start.book);
  return 0;
}
