// trevask-dev: developer tools that work on the engine's own code.
#include <cstdio>
#include <string_view>

#include "tools/dev_commands.h"

namespace {

// One row of the command table: main matches the first argument against name and calls run with
// the arguments after it, while run_help prints usage. Adding a subcommand therefore takes one new
// row, and the same row makes it both callable and listed.
struct DevCommand {
  // Compared whole and case-sensitively, so "Perft" or "per" does not select "perft".
  std::string_view name;
  // Printed as it stands, so it carries its own line breaks and the indentation of its later
  // lines, but no final new line.
  std::string_view usage;
  // The return value becomes the exit status of the process. It is called without a null check, so
  // each row needs a function.
  int (*run)(const DevArguments&);
};

// Declared ahead of its body because the two refer to each other: the table holds its address, and
// its body walks the table.
int run_help(const DevArguments&);

// Every subcommand with all of its options; "help" and "--help" print them.
constexpr DevCommand DEV_COMMANDS[] = {
    {"help", "help | --help\n"
             "      this list", run_help},
    {"perft", "perft [--search] [--960] \"<FEN>\" <depth>\n"
              "      leaf count of the move tree to depth 0..20, as \"nodes <N>\"; --search: through the\n"
              "      search's own copy-make, generator and legality test; --960: a Chess960 position, its\n"
              "      FEN read in full with castling rights in X-FEN or Shredder-FEN", run_perft},
    {"divide", "divide [--960] \"<FEN>\" <depth>\n"
               "      \"<move> <N>\" for each legal move (depth 1..20), then \"nodes <N>\"; with --960\n"
               "      castling is written as the king taking its own rook (e1h1)", run_divide},
    {"bench-perft", "bench-perft\n"
                    "      deep perft counts checked, and leaf nodes per second", run_bench_perft},
    {"eval", "eval \"<FEN>\"\n"
             "      the evaluation's terms; last line \"eval <N>\" for the side to move (400 to a pawn)", run_eval},
    {"search", "search [--960] \"<FEN>\" [--depth D] [--time S] [--tb DIRS]\n"
               "      one search as the engine's first, with its thinking lines; last line\n"
               "      \"bestmove <move> score <N> depth <D> nodes <N>\", or \"bestmove (none) ...\" with the mate\n"
               "      or stalemate score when there is no legal move. --depth: 1..39 (default 8); --time:\n"
               "      S seconds (1..86400) and no depth limit; --tb: tablebase directories (';' or ',');\n"
               "      --960: a Chess960 position, as for perft",
     run_search},
    {"bench", "bench [depth] [--threads N]\n"
              "      32 fixed positions searched to depth 1..30 (default 8) from cleared tables; last line\n"
              "      \"bench nodes <N> nps <R>\" (the signature with one thread); --threads N (1..64): the\n"
              "      search threads, and a line with the seconds to the depth", run_bench},
    {"bench-time", "bench-time [searches]\n"
                   "      timed searches of 0.1 to 2 seconds and how far each ran past its maximum", run_bench_time},
    {"pv-lines", "pv-lines [depth] [--threads N]\n"
                 "      the bench positions searched to depth 1..30 (default 10): every thinking line played\n"
                 "      out move by move (illegal ones printed, exit status 1), and the share of the lines\n"
                 "      of depth 6+ with fewer than three moves", run_pv_lines},
    {"bench-eval", "bench-eval [passes]\n"
                   "      evaluations per second, pawn hash warm and cold", run_bench_eval},
    {"eval-signature", "eval-signature [count]\n"
                       "      a checksum of every evaluation term over count positions", run_eval_signature},
    {"make-book", "make-book [--plies N] [--min-games K] -o FILE GAMEFILE...\n"
                  "make-book --polyglot BOOK [--plies N] -o FILE\n"
                  "      an opening book from games in PGN: the first N half-moves of each game (default 24),\n"
                  "      moves played at least K times (default 1); or from a polyglot book: the positions\n"
                  "      its moves reach in N half-moves, each with its heaviest moves weighted in proportion",
     run_make_book},
    {"book", "book \"<FEN>\" [--book FILE] [--sample N]\n"
             "      the book's moves for a position, with games, points and weights, or a polyglot\n"
             "      book's entries with their weights (default book: Trevask.bo2 in the current\n"
             "      directory); --sample N: the engine's choice N times (1..1000000), how often each move",
     run_book},
    {"config", "config\n"
               "      the files the engine would use in the current directory and where each was found,\n"
               "      the settings in effect, and the problems in them", run_config},
};

int run_help(const DevArguments&) {
  std::printf("usage: trevask-dev <command> [arguments]\ncommands:\n");
  // A string_view has no promise of a closing zero, so the length goes along as the precision,
  // which printf takes as an int. The two leading spaces indent just the first line of each usage.
  for (const DevCommand& command : DEV_COMMANDS) std::printf("  %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    // Without a command the list is still printed, but the status is 2 as for an unknown command,
    // whereas a requested help returns 0.
    run_help({});
    return 2;
  }
  const std::string_view name = argv[1];
  // Skips the program name and the command. For "trevask-dev perft --960 FEN 3" argc is 5, so the
  // range argv + 2 to argv + 5 holds "--960", the FEN and "3". With a command alone both ends are
  // argv + 2 and the list is empty; the argc test above keeps the start from passing the end.
  DevArguments arguments(argv + 2, argv + argc);
  // The table has a row for "help" but none for this spelling, so without this test it would be
  // reported as unknown.
  if (name == "--help") return run_help(arguments);
  // The first row with the name wins, so a second row of the same name would never run.
  for (const DevCommand& command : DEV_COMMANDS)
    if (command.name == name) return command.run(arguments);
  std::fprintf(stderr, "trevask-dev: unknown command '%s' (try: trevask-dev help)\n", argv[1]);
  return 2;
}
