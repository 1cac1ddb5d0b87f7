// trevask-dev search and bench: one search of a FEN position as the
// engine's first search after start-up runs it, and the search benchmark
// whose node total is the signature of the search's behaviour.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/apply.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
#include "driver/engine.h"
#include "driver/thinking_output.h"
#include "platform/tablebase.h"
#include "search/iterative_deepening.h"
#include "search/node_search.h"
#include "tools/dev_commands.h"

namespace {

// Thirty-two positions: openings, middlegames with and without castling
// rights, positions in check, promotions and endgames of several kinds.
const char* const BENCH_POSITIONS[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 2 5",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
    // Middlegames.
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b - - 0 13",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "3r1rk1/pp3ppp/2n1bn2/q1pp4/8/P1PBPN2/3N1PPP/R2QK2R w KQ - 0 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3NPP2/2N1B3/PPP1B1PP/R2Q1RK1 w - - 0 11",
    "5rk1/pp4pp/2p5/2b1P3/4Pq2/1PNb1P2/P2Q2PP/R4R1K b - - 0 20",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2qk2r/pb1nbppp/1pp1pn2/3p4/2PP4/1PN1PN2/PB1QBPPP/R3K2R b KQkq - 0 9",
    // In check.
    "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
    "4r1k1/pp3ppp/8/3Q4/8/8/PP3PPP/4R1K1 b - - 0 25",
    // Promotions.
    "8/P6k/8/8/8/8/6Kp/8 w - - 0 1",
    "3r2k1/1P3ppp/8/8/8/8/5PPP/2R3K1 w - - 0 30",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    // Endgames.
    "8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 w - - 0 40",
    "2r3k1/5ppp/p3p3/1p1b4/3B4/P5P1/1P3P1P/2R3K1 w - - 0 25",
    "6k1/5p1p/6p1/8/8/1P6/P1N2PPP/6K1 w - - 0 30",
    "8/pp3k2/2p1p1p1/4P3/3P1P2/6P1/PP4K1/8 b - - 0 30",
    "8/2k5/p1p5/P1P5/1K6/8/8/8 w - - 0 50",
    "8/8/4k3/8/2K5/3P4/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/8/4k3/8/8/4KQ2/8 b - - 0 1",
};

// Mid-game positions of the list, where the node rate is quoted.
constexpr int32_t FIRST_MIDDLEGAME = 7;
constexpr int32_t LAST_MIDDLEGAME = 16;

constexpr int32_t DEFAULT_SEARCH_DEPTH = 8;
constexpr int32_t DEFAULT_BENCH_DEPTH = 8;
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

// The thinking lines of `search` (off for the benchmarks).
XboardReporter& dev_reporter() {
  static XboardReporter reporter;
  return reporter;
}

struct SearchOutcome {
  Move best;
  int32_t score;
  int32_t depth;
  uint64_t nodes;
  double seconds;  // the search alone, without the set-up
};

// A position whose side to move has no legal move is not searched: the
// outcome is the mate score of the side mated at the root, or the draw score
// of a stalemate, with no move, no depth and no nodes.
bool without_legal_move(const Game& game, SearchOutcome& outcome) {
  Position position = game.search_position;
  MoveList replies;
  // A null move of the side not to move lists the moves of the side to move
  // and tells mate and stalemate.
  const Move result = game.side_to_move == WHITE ? apply_black_move(&replies, 0, position)
                                                 : apply_white_move(&replies, 0, position);
  if ((result & (MATE | STALEMATE)) == 0) return false;
  outcome = {0, (result & MATE) != 0 ? -MATE_SCORE : 0, 0, 0, 0.0};
  return true;
}

// The engine's first search after start-up: a table of the default size,
// freshly cleared; ordering tables zero; draw score 0; the game's
// repetition table as the set-up leaves it. threads: the search threads.
bool first_search(const std::string& fen, int32_t depth_limit, int32_t ticks, SearchOutcome& outcome,
                  int32_t target_ticks = 0, int32_t max_ticks = 0, int32_t threads = 1) {
  Engine& engine = dev_engine();
  if (engine.threads() != threads) engine.set_threads(threads);
  if (engine.allocate_tables(0) < 0) {
    std::fprintf(stderr, "trevask-dev: cannot allocate the transposition table\n");
    return false;
  }
  for (SearchWorker* worker : engine.shared.workers) worker->ordering.clear_all();
  engine.draw_score.store(0);
  engine.shared.search_abort.store(0);
  Game& game = engine.game;
  if (!set_up_fen(game, "search", fen)) return false;
  load_search_position(game);
  if (without_legal_move(game, outcome)) return true;
  SearchLimits limits;
  limits.depth_limit = depth_limit;
  if (ticks != 0) target_ticks = max_ticks = ticks;
  limits.target_ticks = target_ticks;
  limits.max_ticks = max_ticks;
  const auto start = std::chrono::steady_clock::now();
  const SearchResult result = engine.search(game.side_to_move, game.root_moves, limits, game.search_position,
                                            game.repetitions.data(), dev_reporter());
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.best = game.root_moves[0] & MOVE_MASK;
  outcome.score = result.score;
  outcome.depth = result.depth;
  outcome.nodes = result.nodes;
  return true;
}

bool parse_whole_number(std::string_view text, long low, long high, long& value) {
  const std::string copy(text);
  char* end = nullptr;
  value = std::strtol(copy.c_str(), &end, 10);
  return end != copy.c_str() && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int run_search(const DevArguments& arguments) {
  if (arguments.empty()) {
    std::fprintf(stderr, "usage: trevask-dev search \"<FEN>\" [--depth D] [--time SECONDS] [--tb DIRECTORIES]\n");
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
  SearchOutcome outcome;
  if (!first_search(std::string(arguments[0]), depth_limit, ticks, outcome)) return 2;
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
  constexpr int32_t POSITIONS = static_cast<int32_t>(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);
  double worst = -1e9;
  for (int32_t i = 0; i < searches; ++i) {
    // Target times of 1 to 20 tenths; the maximum half as much again, as
    // the clock gives it when more than one move is left.
    const int32_t target = 1 + i % 20;
    const int32_t maximum = target + target / 2;
    SearchOutcome outcome;
    if (!first_search(BENCH_POSITIONS[(i * 7) % POSITIONS], NO_DEPTH_LIMIT, 0, outcome, target, maximum)) return 2;
    const double over = outcome.seconds - maximum / 10.0;
    if (over > worst) worst = over;
    std::printf("%2d target %2d max %2d took %.3f s over max %+.3f s depth %d\n", i + 1, target, maximum,
                outcome.seconds, over, outcome.depth);
  }
  std::printf("worst over max %+.3f s\n", worst);
  return 0;
}

int run_bench(const DevArguments& arguments) {
  long depth = DEFAULT_BENCH_DEPTH;
  long threads = 1;
  bool depth_given = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--threads" && i + 1 < arguments.size() &&
        parse_whole_number(arguments[i + 1], FEWEST_THREADS, MOST_THREADS, threads)) {
      ++i;
    } else if (!depth_given && parse_whole_number(arguments[i], 1, 30, depth)) {
      depth_given = true;
    } else {
      std::fprintf(stderr, "usage: trevask-dev bench [depth 1-30] [--threads 1-64]\n");
      return 2;
    }
  }
  dev_reporter().post_enabled.store(0);
  uint64_t total = 0;
  uint64_t middlegame_nodes = 0;
  double seconds = 0;
  double middlegame_seconds = 0;
  int32_t index = 0;
  for (const char* fen : BENCH_POSITIONS) {
    SearchOutcome outcome;
    if (!first_search(fen, static_cast<int32_t>(depth), UNLIMITED_TICKS, outcome, 0, 0, static_cast<int32_t>(threads)))
      return 2;
    const double took = outcome.seconds;
    std::printf("%2d %-72s %s %6d %10llu\n", index + 1, fen, format_move(outcome.best).c_str(), outcome.score,
                static_cast<unsigned long long>(outcome.nodes));
    total += outcome.nodes;
    seconds += took;
    if (index >= FIRST_MIDDLEGAME && index <= LAST_MIDDLEGAME) {
      middlegame_nodes += outcome.nodes;
      middlegame_seconds += took;
    }
    ++index;
  }
  // With more than one thread the node counts depend on how the threads
  // met in the table: only one thread gives the signature. The seconds are
  // the time to the depth.
  if (threads > 1)
    std::printf("threads %ld depth %ld seconds %.3f middlegame seconds %.3f\n", threads, depth, seconds,
                middlegame_seconds);
  std::printf("middlegame nodes %llu nps %.0f\n", static_cast<unsigned long long>(middlegame_nodes),
              middlegame_seconds > 0 ? static_cast<double>(middlegame_nodes) / middlegame_seconds : 0.0);
  std::printf("bench nodes %llu nps %.0f\n", static_cast<unsigned long long>(total),
              seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
  return 0;
}
