// trevask-dev bench-eval [passes]: evaluations per second over a fixed set of
// positions from the opening to the ending. Warm: the pawn hash table keeps
// its entries from pass to pass, so after the first pass every pawn probe
// hits. Cold: each evaluation sees pawn keys the table has never held, so
// every probe misses and the pawn structure is computed and stored.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/game.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "tools/dev_commands.h"

namespace {

const char* const BENCH_POSITIONS[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 2 5",
    // Middlegames.
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b - - 0 13",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "3r1rk1/pp3ppp/2n1bn2/q1pp4/8/P1PBPN2/3N1PPP/R2QK2R w KQ - 0 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3NPP2/2N1B3/PPP1B1PP/R2Q1RK1 w - - 0 11",
    "5rk1/pp4pp/2p5/2b1P3/4Pq2/1PNb1P2/P2Q2PP/R4R1K b - - 0 20",
    // Endings.
    "8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 w - - 0 40",
    "2r3k1/5ppp/p3p3/1p1b4/3B4/P5P1/1P3P1P/2R3K1 w - - 0 25",
    "6k1/5p1p/6p1/8/8/1P6/P1N2PPP/6K1 w - - 0 30",
    "8/pp3k2/2p1p1p1/4P3/3P1P2/6P1/PP4K1/8 b - - 0 30",
    "8/2k5/p1p5/P1P5/1K6/8/8/8 w - - 0 50",
    "8/3k4/8/2P1P3/8/8/5K2/8 w - - 0 1",
    "8/8/4k3/8/2K5/3P4/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
    "8/8/3bk3/8/8/3NK3/8/8 w - - 0 1",
    "8/8/8/4k3/8/8/4KQ2/8 b - - 0 1",
};

constexpr uint32_t BENCH_PAWN_HASH_ENTRIES = 1u << 18;
constexpr int32_t DEFAULT_PASSES = 100000;

struct BenchRoot {
  Position position;
  int32_t side;
};

struct BenchResult {
  double seconds;
  int64_t evaluations;
  int64_t checksum;
};

// A new pawn key for every evaluation of the cold run: the low word moves
// the entry, the high word never matches what an earlier evaluation stored.
uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

BenchResult run(std::vector<BenchRoot>& roots, int32_t passes, bool cold, const EvalContext& context) {
  int64_t checksum = 0;
  uint32_t counter = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int32_t pass = 0; pass < passes; ++pass)
    for (BenchRoot& root : roots) {
      if (cold) {
        ++counter;
        root.position.pawn_key[0] = mix(counter);
        root.position.pawn_key[1] = counter;
      }
      checksum += evaluate(root.side, root.position, context);
    }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), static_cast<int64_t>(passes) * static_cast<int64_t>(roots.size()), checksum};
}

void report(const char* name, const BenchResult& r) {
  std::printf("%s: %lld evaluations in %.3f s, %.0f evaluations/s (checksum %lld)\n", name,
              static_cast<long long>(r.evaluations), r.seconds, static_cast<double>(r.evaluations) / r.seconds,
              static_cast<long long>(r.checksum));
}

}  // namespace

int run_bench_eval(const DevArguments& arguments) {
  int32_t passes = DEFAULT_PASSES;
  if (arguments.size() > 1 || (arguments.size() == 1 && (passes = std::atoi(std::string(arguments[0]).c_str())) <= 0)) {
    std::fprintf(stderr, "usage: trevask-dev bench-eval [passes]\n");
    return 2;
  }
  std::vector<BenchRoot> roots;
  for (const char* fen : BENCH_POSITIONS) {
    int32_t side = WHITE;
    if (set_up_eval_root(fen, side) != 0) {
      std::fprintf(stderr, "trevask-dev bench-eval: cannot set up '%s'\n", fen);
      return 1;
    }
    roots.push_back({dev_eval_state().game.search_position, side});
  }
  DevEvalState& state = dev_eval_state();
  if (!state.pawn_hash.allocate(BENCH_PAWN_HASH_ENTRIES)) {
    std::fprintf(stderr, "trevask-dev bench-eval: no memory for the pawn hash table\n");
    return 1;
  }
  // Each Position carries the piece-square sum of its own root preparation;
  // the root values that evaluate reads besides (root counts, root side) are
  // those of the last position set up, the same for both runs. The two
  // checksums agree when the cached and the computed pawn scores do.
  std::printf("%zu positions, %d passes\n", roots.size(), passes);
  const EvalContext context = state.context();
  run(roots, 1, false, context);  // fill the table
  const BenchResult warm = run(roots, passes, false, context);
  const BenchResult cold = run(roots, passes, true, context);
  report("warm pawn hash", warm);
  report("cold pawn hash", cold);
  state.pawn_hash.release();
  return 0;
}
