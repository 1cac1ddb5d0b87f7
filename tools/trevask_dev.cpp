// trevask-dev: developer tools that work on the engine's own code.
#include <cstdio>
#include <string_view>

#include "tools/dev_commands.h"

namespace {

struct DevCommand {
  std::string_view name;
  std::string_view usage;
  int (*run)(const DevArguments&);
};

int run_help(const DevArguments&);

constexpr DevCommand DEV_COMMANDS[] = {
    {"help", "help                      this list", run_help},
    {"perft", "perft [--search] \"<FEN>\" <depth>  leaf count of the move tree (--search: through the search's own moves)", run_perft},
    {"divide", "divide \"<FEN>\" <depth>    leaf count below each legal move", run_divide},
    {"bench-perft", "bench-perft               deep counts and leaf nodes per second", run_bench_perft},
    {"eval", "eval \"<FEN>\"              evaluation terms and score for the side to move", run_eval},
    {"search", "search \"<FEN>\" [--depth D] [--time S]  one search with thinking lines, then bestmove/score/depth/nodes", run_search},
    {"bench", "bench [depth]             fixed positions searched from cleared tables; node total and nodes/s", run_bench},
    {"bench-time", "bench-time [searches]     timed searches of 0.1-2 s and how far each ran past its maximum", run_bench_time},
    {"bench-eval", "bench-eval [passes]       evaluations per second, pawn hash warm and cold", run_bench_eval},
    {"make-book", "make-book [--plies N] [--min-games K] -o FILE GAMEFILE...\n"
                  "                            an opening book from games in PGN", run_make_book},
    {"book", "book \"<FEN>\" [--book FILE] the book's moves for a position, with games, points, weights", run_book},
    {"eval-signature", "eval-signature [count]    signature of the evaluation over count positions", run_eval_signature},
};

int run_help(const DevArguments&) {
  std::printf("usage: trevask-dev <command> [arguments]\ncommands:\n");
  for (const DevCommand& command : DEV_COMMANDS) std::printf("  %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    run_help({});
    return 2;
  }
  const std::string_view name = argv[1];
  DevArguments arguments(argv + 2, argv + argc);
  for (const DevCommand& command : DEV_COMMANDS)
    if (command.name == name) return command.run(arguments);
  std::fprintf(stderr, "trevask-dev: unknown command '%s' (try: trevask-dev help)\n", argv[1]);
  return 2;
}
