/*
 * Searches a fixed list of positions one after another and prints a line for each, then node
 * totals and speeds. run_search_bench reads the arguments and hands each position to first_search,
 * which brings the engine back to a start-up state, sets up the game, searches it and fills a
 * FirstSearchOutcome. One Engine serves the whole run, so the node counts repeat only because that
 * reset comes before each search. The first refusal ends the run with status 2, before the totals
 * are printed.
 */
#include "driver/search_bench.h"

#include "board/fen_reader.h"

#include <chrono>
#include <cstdlib>

#include "board/apply.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
#include "driver/engine.h"
#include "search/node_search.h"
#include "search/search_limits.h"

// Order matters: the middlegame totals pick their positions by index, and adding, removing or
// editing an entry changes the node total.
const char* const SEARCH_BENCH_POSITIONS[] = {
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

// Counted here because the header declares the array without a size, so sizeof cannot be applied
// to it elsewhere.
const int32_t SEARCH_BENCH_POSITION_COUNT =
    static_cast<int32_t>(sizeof SEARCH_BENCH_POSITIONS / sizeof SEARCH_BENCH_POSITIONS[0]);

namespace {

// Mid-game positions of the list, where the node rate is quoted.
constexpr int32_t FIRST_MIDDLEGAME = 7;
// Inclusive: the seven openings take indexes 0 to 6 and the ten middlegames 7 to 16. Both bounds
// must follow when entries are added before or among the middlegames.
constexpr int32_t LAST_MIDDLEGAME = 16;
constexpr long DEEPEST_BENCH_DEPTH = 30;

// A position whose side to move has no legal move is not searched: the
// outcome is the mate score of the side mated at the root, or the draw score
// of a stalemate, with no move, no depth and no nodes.
bool without_legal_move(const Game& game, FirstSearchOutcome& outcome) {
  // Works on a copy, so that the game's search position stays as it was loaded for the search.
  Position position = game.search_position;
  MoveList replies;
  // A null move of the side not to move lists the moves of the side to move
  // and tells mate and stalemate.
  const Move result = game.side_to_move == WHITE ? apply_black_move(&replies, 0, position)
                                                 : apply_white_move(&replies, 0, position);
  if ((result & (MATE | STALEMATE)) == 0) return false;
  // The score is from the view of the side to move, so being mated is negative.
  outcome = {0, (result & MATE) != 0 ? -MATE_SCORE : 0, 0, 0, 0.0};
  return true;
}

}  // namespace

// The copy gives strtol the terminating zero that a string_view need not have. Empty text fails
// because end stays at the start, and "8x" because end stops at the x. A number too large for long
// is clamped by strtol, so it fails any smaller high. value is written even when the result is
// false.
bool parse_whole_number(std::string_view text, long low, long high, long& value) {
  const std::string copy(text);
  char* end = nullptr;
  value = std::strtol(copy.c_str(), &end, 10);
  return end != copy.c_str() && *end == '\0' && value >= low && value <= high;
}

bool first_search(Engine& engine, const std::string& fen, int32_t depth_limit, int32_t target_ticks,
                  int32_t max_ticks, int32_t threads, SearchReporter& reporter, FirstSearchOutcome& outcome,
                  std::string& refusal, bool chess960) {
  // Comes before the ordering tables are cleared, so that the loop below covers the workers of the
  // new thread count.
  if (engine.threads() != threads) engine.set_threads(threads);
  if (engine.allocate_tables(0) < 0) {
    refusal = "cannot allocate the transposition table";
    return false;
  }
  // Move ordering learnt on one position would otherwise change the node count of the next.
  for (SearchWorker* worker : engine.shared.workers) worker->ordering.clear_all();
  engine.draw_score.store(0);
  engine.shared.search_abort.store(0);
  Game& game = engine.game;
  std::string reason;
  game.chess960 = chess960;
  if ((chess960 ? setup_from_full_fen(game, fen, &reason) : setup_from_fen(game, fen.c_str(), &reason)) != 0) {
    refusal = "cannot set up '" + fen + "': " + reason;
    return false;
  }
  // The test for a legal move and the search both read game.search_position, so it must be loaded
  // first.
  load_search_position(game);
  if (without_legal_move(game, outcome)) return true;
  SearchLimits limits;
  limits.depth_limit = depth_limit;
  limits.target_ticks = target_ticks;
  limits.max_ticks = max_ticks;
  const auto start = std::chrono::steady_clock::now();
  const SearchResult result = engine.search(game.side_to_move, game.root_moves, limits, game.search_position,
                                            game.repetitions.data(), reporter);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The search leaves its best move at the front of root_moves; the mask strips the score and
  // flags that share the word.
  outcome.best = game.root_moves[0] & MOVE_MASK;
  outcome.score = result.score;
  outcome.depth = result.depth;
  outcome.nodes = result.nodes;
  return true;
}

// "12 --threads 4" and "--threads 4 12" both give depth 12 and 4 threads, while "8 9" fails on the
// second depth. A repeated --threads is accepted and the last one counts. A --threads without a
// valid number after it falls through to the depth test and fails there. After false, depth and
// threads may already be overwritten and must not be used.
bool parse_depth_and_threads(const std::vector<std::string_view>& arguments, long& depth, long& threads) {
  bool depth_given = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--threads" && i + 1 < arguments.size() &&
        parse_whole_number(arguments[i + 1], FEWEST_THREADS, MOST_THREADS, threads)) {
      ++i;
    } else if (!depth_given && parse_whole_number(arguments[i], 1, DEEPEST_BENCH_DEPTH, depth)) {
      depth_given = true;
    } else {
      return false;
    }
  }
  return true;
}

int run_search_bench(Engine& engine, const std::vector<std::string_view>& arguments, std::FILE* out,
                     const char* program, bool frameworks_line) {
  long depth = DEFAULT_BENCH_DEPTH;
  long threads = 1;
  if (!parse_depth_and_threads(arguments, depth, threads)) {
    std::fprintf(stderr, "usage: %s bench [depth 1-30] [--threads 1-64]\n", program);
    return 2;
  }
  SilentReporter silent;
  uint64_t total = 0;
  uint64_t middlegame_nodes = 0;
  double seconds = 0;
  double middlegame_seconds = 0;
  for (int32_t index = 0; index < SEARCH_BENCH_POSITION_COUNT; ++index) {
    const char* fen = SEARCH_BENCH_POSITIONS[index];
    FirstSearchOutcome outcome;
    std::string refusal;
    // With unlimited times the depth alone ends a search, so the node count does not depend on the
    // speed of the machine.
    if (!first_search(engine, fen, static_cast<int32_t>(depth), UNLIMITED_TICKS, UNLIMITED_TICKS,
                      static_cast<int32_t>(threads), silent, outcome, refusal)) {
      std::fprintf(stderr, "%s bench: %s\n", program, refusal.c_str());
      return 2;
    }
    std::fprintf(out, "%2d %-72s %s %6d %10llu\n", index + 1, fen, format_move(outcome.best).c_str(), outcome.score,
                 static_cast<unsigned long long>(outcome.nodes));
    total += outcome.nodes;
    seconds += outcome.seconds;
    // The index counts from 0 but the printed number from 1, so these are the lines numbered 8 to
    // 17.
    if (index >= FIRST_MIDDLEGAME && index <= LAST_MIDDLEGAME) {
      middlegame_nodes += outcome.nodes;
      middlegame_seconds += outcome.seconds;
    }
  }
  // With more than one thread the node counts depend on how the threads
  // met in the table: only one thread gives the signature. The seconds are
  // the time to the depth.
  if (threads > 1)
    std::fprintf(out, "threads %ld depth %ld seconds %.3f middlegame seconds %.3f\n", threads, depth, seconds,
                 middlegame_seconds);
  // A rate of 0 is printed when no time was measured, which avoids a division by zero.
  std::fprintf(out, "middlegame nodes %llu nps %.0f\n", static_cast<unsigned long long>(middlegame_nodes),
               middlegame_seconds > 0 ? static_cast<double>(middlegame_nodes) / middlegame_seconds : 0.0);
  // Total nodes over total search time, not a mean of the positions' rates, so long searches weigh
  // more: 1000 nodes in 1 s and 9000 in 3 s give 2500.
  const double nps = seconds > 0 ? static_cast<double>(total) / seconds : 0.0;
  std::fprintf(out, "bench nodes %llu nps %.0f\n", static_cast<unsigned long long>(total), nps);
  if (frameworks_line) std::fprintf(out, "%llu nodes %.0f nps\n", static_cast<unsigned long long>(total), nps);
  std::fflush(out);
  return 0;
}
