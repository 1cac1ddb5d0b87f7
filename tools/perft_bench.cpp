// trevask-dev bench-perft: deep move-tree counts of the standard test
// positions, checked against their published values, and the speed of the
// apply operations as leaf nodes per second on the start position at depth
// 6, on one thread. Meaningful in a Release build only.
#include <chrono>
#include <cstdio>

#include "board/game.h"
#include "board/perft.h"
#include "tools/dev_commands.h"

namespace {

struct DeepCount {
  const char* name;
  const char* fen;
  int32_t depth;
  uint64_t nodes;
};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

constexpr DeepCount DEEP_COUNTS[] = {
    {"start", START, 5, 4865609},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
    {"position 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 6, 11030083},
    {"position 4", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"position 5", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    {"start", START, 6, 119060324},
};

}  // namespace

int run_bench_perft(const DevArguments&) {
  bool all_match = true;
  double start_nodes_per_second = 0;
  for (const DeepCount& count : DEEP_COUNTS) {
    PerftRoot root;
    if (perft_root_from_fen(count.fen, root) != 0) {
      std::fprintf(stderr, "bench-perft: cannot set up %s\n", count.name);
      return 2;
    }
    const auto begin = std::chrono::steady_clock::now();
    const uint64_t nodes = perft(root.position, root.moves, root.side, count.depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double per_second = seconds > 0 ? static_cast<double>(nodes) / seconds : 0;
    const bool match = nodes == count.nodes;
    all_match = all_match && match;
    std::printf("%-10s depth %d: %11llu nodes %s (expected %llu), %.3f s, %.0f nodes/s\n", count.name,
                static_cast<int>(count.depth), static_cast<unsigned long long>(nodes), match ? "ok" : "WRONG",
                static_cast<unsigned long long>(count.nodes), seconds, per_second);
    if (count.fen == START && count.depth == 6) start_nodes_per_second = per_second;
  }
  std::printf("start position depth 6: %.0f leaf nodes/s\n", start_nodes_per_second);
  std::printf("%s\n", all_match ? "all counts match" : "COUNTS DIFFER");
  return all_match ? 0 : 1;
}
