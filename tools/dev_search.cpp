// trevask-dev search, bench, bench-time and pv-lines: one search of a FEN
// position as the engine's first search after start-up runs it, the search
// benchmark whose node total is the signature of the search's behaviour (the
// engine's own, driver/search_bench), timed searches, and the variations
// the thinking lines of the benchmark's searches show.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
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

// What pv-lines counts: the thinking lines of depth 6 and more, and those
// of them whose variation has fewer than three moves (an interface shows
// such a line as the engine's main line all the same).
constexpr int32_t COUNTED_DEPTH = 6;
constexpr int32_t SHORT_LINE_MOVES = 3;

// Every report of a search, kept.
struct KeepingReporter final : SearchReporter {
  void thinking(const ThinkingReport& report) override { reports.push_back(report); }
  void book_move(Move, uint32_t) override {}
  std::vector<ThinkingReport> reports;
};

// The number of moves of `pv`, the moves as text, and whether each is legal
// after the ones before it from the FEN position (played in a Game of its
// own, apart from the search's).
int32_t line_moves(const PvLine& pv) {
  int32_t n = 0;
  while (n < PV_LENGTH && pv[static_cast<size_t>(n)] != 0) ++n;
  return n;
}

std::string line_text(const PvLine& pv) {
  std::string text;
  for (int32_t i = 0; i < line_moves(pv); ++i) {
    text.push_back(' ');
    text += format_move(pv[static_cast<size_t>(i)]);
  }
  return text;
}

bool line_is_legal(Game& checker, const char* fen, const PvLine& pv) {
  if (setup_from_fen(checker, fen) != 0) return false;
  for (int32_t i = 0; i < line_moves(pv); ++i)
    if (play_move(checker, pv[static_cast<size_t>(i)] & MOVE_MASK) < 0) return false;
  return true;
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

int run_pv_lines(const DevArguments& arguments) {
  long depth = 10;
  long threads = 1;
  if (!parse_depth_and_threads(arguments, depth, threads)) {
    std::fprintf(stderr, "usage: trevask-dev pv-lines [depth 1-30] [--threads 1-64]\n");
    return 2;
  }
  Game checker;
  create_game(checker);
  int64_t lines = 0, counted = 0, short_lines = 0, illegal = 0;
  for (int32_t index = 0; index < SEARCH_BENCH_POSITION_COUNT; ++index) {
    const char* fen = SEARCH_BENCH_POSITIONS[index];
    KeepingReporter reporter;
    FirstSearchOutcome outcome;
    std::string refusal;
    if (!first_search(dev_engine(), fen, static_cast<int32_t>(depth), UNLIMITED_TICKS, UNLIMITED_TICKS,
                      static_cast<int32_t>(threads), reporter, outcome, refusal)) {
      std::fprintf(stderr, "trevask-dev pv-lines: %s\n", refusal.c_str());
      destroy_game(checker);
      return 2;
    }
    int64_t position_counted = 0, position_short = 0;
    std::vector<std::string> short_texts;
    for (const ThinkingReport& report : reporter.reports) {
      ++lines;
      if (!line_is_legal(checker, fen, report.pv)) {
        ++illegal;
        std::printf("illegal line in %s: depth %d%s\n", fen, report.depth, line_text(report.pv).c_str());
      }
      if (report.depth < COUNTED_DEPTH) continue;
      ++position_counted;
      if (line_moves(report.pv) < SHORT_LINE_MOVES) {
        ++position_short;
        char head[64];
        std::snprintf(head, sizeof head, "    short: depth %d score %d%s", report.depth, report.score,
                      report.bound == SCORE_EXACT ? "" : " (lower bound)");
        short_texts.push_back(head + line_text(report.pv));
      }
    }
    std::printf("%2d %-72s lines %3zu depth %d+ %3lld short %3lld\n", index + 1, fen, reporter.reports.size(),
                COUNTED_DEPTH, static_cast<long long>(position_counted), static_cast<long long>(position_short));
    for (const std::string& text : short_texts) std::printf("%s\n", text.c_str());
    counted += position_counted;
    short_lines += position_short;
  }
  destroy_game(checker);
  std::printf("pv-lines depth %ld: lines %lld illegal %lld; depth %d+ %lld, shorter than %d moves %lld (%.1f %%)\n",
              depth, static_cast<long long>(lines), static_cast<long long>(illegal), COUNTED_DEPTH,
              static_cast<long long>(counted), SHORT_LINE_MOVES, static_cast<long long>(short_lines),
              counted > 0 ? 100.0 * static_cast<double>(short_lines) / static_cast<double>(counted) : 0.0);
  return illegal == 0 ? 0 : 1;
}

int run_bench(const DevArguments& arguments) {
  return run_search_bench(dev_engine(), arguments, stdout, "trevask-dev", false);
}
