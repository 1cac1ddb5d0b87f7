#include "driver/startup.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/game.h"
#include "board/notation.h"
#include "driver/book.h"
#include "driver/engine.h"
#include "driver/file_locations.h"
#include "driver/game_log.h"
#include "driver/search_bench.h"
#include "driver/search_thread.h"
#include "driver/startup_report.h"
#include "platform/output.h"
#include "platform/tablebase.h"
#include "search/transposition.h"

int32_t tb_ready = 0;

namespace {
// The directories the kit was last given, and the cache size of the
// configuration, for EGTPATH.
std::string tb_directories;
int32_t tb_cache_bytes = 0;
// Where the game log may go, best first.
std::vector<std::string> log_directories;
}  // namespace

namespace {
constexpr int32_t SMALLEST_TB_CACHE = 1048576;   // 1 MB
constexpr int32_t LARGEST_TB_CACHE = 67108864;   // 64 MB

constexpr uint8_t BANNER_LOW_BITS = 0x0F;
constexpr uint8_t BANNER_START_BEFORE_PREVIOUS = 0x5A;
constexpr uint8_t BANNER_START_PREVIOUS = 0xA5;
constexpr size_t BANNER_MAX_BYTES = 255;
constexpr size_t ENGINE_NAME_LENGTH = 12;
constexpr char BENCH_COMMAND[] = "bench";
}  // namespace

const uint8_t STORED_BANNER[] = {
    0x47, 0x71, 0x63, 0x71, 0x62, 0x6C, 0x67, 0x28, 0x25, 0x2E, 0x3E, 0x23, 0x2D, 0x2B, 0x55, 0x21,
    0x62, 0x6B, 0x6A, 0x6E, 0x6B, 0x20, 0x62, 0x6B, 0x64, 0x60, 0x60, 0x62, 0x17, 0x61, 0x69, 0x77,
    0x13, 0x76, 0x6A, 0x65, 0x6C, 0x64, 0x65, 0x27, 0x6A, 0x5F, 0x5F, 0x6E, 0x54, 0x75, 0x6C, 0x67,
    0x65, 0x67, 0x19, 0x64, 0x67, 0x71, 0x53, 0x73, 0x5F, 0x65, 0x5C, 0x65, 0x73, 0x04, 0x00};

std::string unscramble_banner(const uint8_t* stored) {
  std::string text;
  uint8_t before_previous = BANNER_START_BEFORE_PREVIOUS;
  uint8_t previous = BANNER_START_PREVIOUS;
  for (size_t i = 0; i < BANNER_MAX_BYTES && stored[i] != 0; ++i) {
    const uint8_t sum = static_cast<uint8_t>(stored[i] + (before_previous & BANNER_LOW_BITS));
    const uint8_t byte = static_cast<uint8_t>(sum ^ (previous & BANNER_LOW_BITS));
    text.push_back(static_cast<char>(byte));
    before_previous = previous;
    previous = byte;
  }
  return text;
}

std::string engine_name() { return unscramble_banner(STORED_BANNER).substr(0, ENGINE_NAME_LENGTH); }

std::string name_and_version(const std::string& name) { return name + RELEASE_LETTER; }

std::string show_banner() {
  const std::string banner = unscramble_banner(STORED_BANNER);
  output_text(banner);
  return banner.substr(0, ENGINE_NAME_LENGTH);
}

int32_t tablebase_cache_size(int32_t configured_bytes) {
  if (configured_bytes < SMALLEST_TB_CACHE) return SMALLEST_TB_CACHE;
  if (configured_bytes > LARGEST_TB_CACHE) return LARGEST_TB_CACHE;
  return configured_bytes;
}

void init_tablebases(const StartupSettings& settings) {
  tb_cache_bytes = settings.tb_cache_bytes;
  if (!settings.tb_path_refusal.empty()) {
    output_text(settings.tb_path_refusal);
    return;
  }
  // An empty or missing directory is no fault: the kit finds no tables and
  // the engine plays without them.
  tb_init_paths(settings.tb_path.c_str());
  tb_directories = settings.tb_path;
  tb_init_cache(static_cast<size_t>(tablebase_cache_size(settings.tb_cache_bytes)));
  tb_ready = 1;
}

bool use_tablebase_directories(const std::string& directories) {
  if (tb_ready != 0 && directories == tb_directories) return false;
  tb_init_paths(directories.c_str());
  tb_directories = directories;
  if (tb_ready == 0) {
    tb_init_cache(static_cast<size_t>(tablebase_cache_size(tb_cache_bytes)));
    tb_ready = 1;
  }
  return true;
}

namespace {

// --version: the engine name, which holds the version; --help: the usage,
// then the files the engine would use in this directory with these options,
// and what is wrong with them.
void answer_long_option(LongOption option, const EngineFiles& files, int argc, char** argv) {
  if (option == LongOption::VERSION) {
    output_text(name_and_version(engine_name()) + "\n");
    return;
  }
  StartupSettings settings = configured_settings(files);
  for (int i = 1; i < argc; ++i) read_setting_option(argv[i], settings);
  output_text(unscramble_banner(STORED_BANNER) + engine_usage() + describe_files(files, settings) +
              describe_problems(files, settings));
}

}  // namespace

int start_engine(Engine& engine, XboardState& state, int argc, char** argv, StartupSettings* used_settings) {
  tb_ready = 0;

  const EngineFiles files = find_engine_files();
  const LongOption long_option = find_long_option(argc, argv);
  if (long_option != LongOption::NO_LONG_OPTION) {
    answer_long_option(long_option, files, argc, argv);
    return 0;
  }
  // trevask bench: the search benchmark, for testing frameworks that read
  // the node count from the engine itself; nothing else of start-up.
  if (argc >= 2 && std::strcmp(argv[1], BENCH_COMMAND) == 0) {
    use_english_piece_letters();
    const std::vector<std::string_view> arguments(argv + 2, argv + argc);
    return run_search_bench(engine, arguments, stdout, "trevask", true);
  }

  log_directories = game_log_directories(files);

  refresh_root_moves(engine.game);
  use_english_piece_letters();

  StartupSettings settings = configured_settings(files);
  engine.draw_score.store(settings.draw_score);
  const CommandLineOutcome outcome = read_command_line(argc, argv, settings, engine);
  if (outcome.exit_status >= 0) return outcome.exit_status;
  const BookChoice book = book_in_use(files, settings);
  set_book_path(book.path);
  set_book_learning(book.learns);
  // The book is examined now, once: a file that is no book is refused here,
  // and a large polyglot book is checked before any clock runs.
  examine_current_book();
  engine.set_threads(settings.threads);
  if (outcome.analyse) {
    // Analyse the loaded file once with the thinking lines on, and end; the
    // move found is not printed, and there is no banner.
    open_session_game_log();
    init_tablebases(settings);
    state.reporter.post_enabled.exchange(1);
    think(engine, state.reporter);
    return 0;
  }

  state.engine_name = show_banner();
  // A table that memory kept smaller than HASHTABLE or -h asked for is
  // told of, as the tablebases' refusals are.
  const int32_t asked = tt_configured_exponent(settings.table_exponent);
  const int32_t used = engine.shared.tt.exponent();
  if (used < asked)
    output_text("HASHTABLE " + std::to_string(asked) + ": memory is short, 2^" + std::to_string(used) + " entries (" +
                std::to_string(tt_table_bytes(used) >> 20) + " MB) used\n");
  init_tablebases(settings);
  if (used_settings != nullptr) *used_settings = settings;
  return ENGINE_STARTED;
}

std::vector<std::string> game_log_directories(const EngineFiles& files) {
  std::vector<std::string> directories{""};
  if (!files.log_fallback_directory.empty()) directories.push_back(files.log_fallback_directory);
  return directories;
}

void open_session_game_log() { open_session_log(log_directories); }

void end_engine() {
  close_game_log();
  if (tb_ready != 0) {
    tb_release();  // the kit frees its cache with its tables
    tb_ready = 0;
  }
}
