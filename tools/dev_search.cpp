// trevask-dev search, bench and bench-time: one search of a FEN position as
// the engine's first search after start-up runs it, the search benchmark
// whose node total is the signature of the search's behaviour (the engine's
// own, driver/search_bench), and timed searches.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/notation.h"
#include "driver/engine.h"
#include "driver/search_bench.h"
#include "driver/thinking_output.h"
#include "platform/tablebase.h"
#include "search/search_limits.h"
#include "tools/dev_commands.h"

namespace {

constexpr int32_t DEFAULT_SEARCH_DEPTH = 8;
constexpr int32_t TICKS_PER_SECOND = 10;
constexpr size_t TABLEBASE_CACHE_BYTES = size_t{16} << 20;

// The tool's engine, made at the first search.
Engine& dev_engine() {
  static Engine engine;
  static const bool letters = [] {
    use_english_piece_letters();
    return true;
  }();
  (void)letters;
  return engine;
}

// The thinking lines of `search`.
XboardReporter& dev_reporter() {
  static XboardReporter reporter;
  return reporter;
}

// The engine's first search after start-up (see first_search), with the
// refusal told on standard error as "trevask-dev COMMAND: ...".
bool dev_first_search(const char* command, const std::string& fen, int32_t depth_limit, int32_t target_ticks,
                      int32_t max_ticks, FirstSearchOutcome& outcome, bool chess960 = false) {
  std::string refusal;
  if (first_search(dev_engine(), fen, depth_limit, target_ticks, max_ticks, 1, dev_reporter(), outcome, refusal,
                   chess960))
    return true;
  std::fprintf(stderr, "trevask-dev %s: %s\n", command, refusal.c_str());
  return false;
}

}  // namespace

int run_search(const DevArguments& all_arguments) {
  // --960 before the FEN: the position is one of Chess960.
  const bool chess960 = !all_arguments.empty() && all_arguments[0] == "--960";
  const DevArguments arguments(all_arguments.begin() + (chess960 ? 1 : 0), all_arguments.end());
  if (arguments.empty()) {
    std::fprintf(stderr,
                 "usage: trevask-dev search [--960] \"<FEN>\" [--depth D] [--time SECONDS] [--tb DIRECTORIES]\n");
    return 2;
  }
  int32_t depth_limit = DEFAULT_SEARCH_DEPTH;
  int32_t ticks = UNLIMITED_TICKS;
  for (size_t i = 1; i < arguments.size(); ++i) {
    long value = 0;
    if (arguments[i] == "--depth" && i + 1 < arguments.size() && parse_whole_number(arguments[i + 1], 1, 39, value)) {
      depth_limit = static_cast<int32_t>(value);
      ++i;
    } else if (arguments[i] == "--time" && i + 1 < arguments.size() &&
               parse_whole_number(arguments[i + 1], 1, 86400, value)) {
      ticks = static_cast<int32_t>(value) * TICKS_PER_SECOND;
      depth_limit = NO_DEPTH_LIMIT;
      ++i;
    } else if (arguments[i] == "--tb" && i + 1 < arguments.size()) {
      const std::string paths(arguments[++i]);
      tb_init_paths(paths.c_str());
      tb_init_cache(TABLEBASE_CACHE_BYTES);
    } else {
      std::fprintf(stderr, "trevask-dev search: unknown or bad option '%.*s'\n", static_cast<int>(arguments[i].size()),
                   arguments[i].data());
      return 2;
    }
  }
  dev_reporter().post_enabled.store(1);
  FirstSearchOutcome outcome;
  if (!dev_first_search("search", std::string(arguments[0]), depth_limit, ticks, ticks, outcome, chess960)) return 2;
  std::printf("bestmove %s score %d depth %d nodes %llu\n",
              outcome.best == 0 ? "(none)" : format_move(outcome.best).c_str(), outcome.score, outcome.depth,
              static_cast<unsigned long long>(outcome.nodes));
  return 0;
}


int run_bench_time(const DevArguments& arguments) {
  long searches = 50;
  if (arguments.size() > 1 || (arguments.size() == 1 && !parse_whole_number(arguments[0], 1, 10000, searches))) {
    std::fprintf(stderr, "usage: trevask-dev bench-time [searches]\n");
    return 2;
  }
  dev_reporter().post_enabled.store(0);
  double worst = -1e9;
  for (int32_t i = 0; i < searches; ++i) {
    // Target times of 1 to 20 tenths; the maximum half as much again, as
    // the clock gives it when more than one move is left.
    const int32_t target = 1 + i % 20;
    const int32_t maximum = target + target / 2;
    FirstSearchOutcome outcome;
    if (!dev_first_search("bench-time", SEARCH_BENCH_POSITIONS[(i * 7) % SEARCH_BENCH_POSITION_COUNT], NO_DEPTH_LIMIT,
                          target, maximum, outcome))
      return 2;
    const double over = outcome.seconds - maximum / 10.0;
    if (over > worst) worst = over;
    std::printf("%2d target %2d max %2d took %.3f s over max %+.3f s depth %d\n", i + 1, target, maximum,
                outcome.seconds, over, outcome.depth);
  }
  std::printf("worst over max %+.3f s\n", worst);
  return 0;
}

int run_bench(const DevArguments& arguments) {
  return run_search_bench(dev_engine(), arguments, stdout, "trevask-dev", false);
}
