// trevask-dev perft and divide: move-tree counts of a FEN position.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/castling.h"
#include "board/game.h"
#include "board/perft.h"
#include "eval/root_preparation.h"
#include "board/keys.h"
#include "search/search_perft.h"
#include "tools/dev_commands.h"

namespace {

// Coordinate notation: from and to squares, plus the upper-case letter of a
// promotion. Castling is the king's move (e1g1), or in Chess960 the king
// taking its own rook (b1a1).
std::string coordinates(Move move, const Game& game) {
  const int32_t to = game.chess960 && is_castling(move) ? game.castling_rook[castling_state_of(move)] : move_to(move);
  std::string text;
  for (int32_t square : {move_from(move), to}) {
    text += static_cast<char>('a' + file_of(square));
    text += static_cast<char>('1' + rank_of(square));
  }
  if (is_promotion(move)) text += "QRBN"[(move_kind(move) - PROMOTE_QUEEN) >> 12];
  return text;
}

// The options before the FEN: --search (perft only) and --960, in any
// order. Returns the arguments after them.
DevArguments read_options(const DevArguments& arguments, bool search_allowed, bool& through_search, bool& chess960) {
  size_t i = 0;
  for (; i < arguments.size(); ++i) {
    if (search_allowed && arguments[i] == "--search")
      through_search = true;
    else if (arguments[i] == "--960")
      chess960 = true;
    else
      break;
  }
  return DevArguments(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
}

// Reads "<FEN> <depth>" into the game and the root; prints the problem and
// returns false when either cannot be used.
bool read_arguments(const char* command, const DevArguments& arguments, bool chess960, Game& game, PerftRoot& root,
                    int32_t& depth) {
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: trevask-dev %s [--960] \"<FEN>\" <depth>\n", command);
    return false;
  }
  const std::string depth_text(arguments[1]);
  char* end = nullptr;
  const long value = std::strtol(depth_text.c_str(), &end, 10);
  if (end == depth_text.c_str() || *end != '\0' || value < 0 || value > 20) {
    std::fprintf(stderr, "trevask-dev %s: depth must be a whole number from 0 to 20, not '%s'\n", command,
                 depth_text.c_str());
    return false;
  }
  depth = static_cast<int32_t>(value);
  // The set-up says why it fails.
  if (!set_up_fen(game, command, std::string(arguments[0]), chess960)) return false;
  perft_root_of_game(game, root);
  return true;
}

}  // namespace

int run_perft(const DevArguments& arguments) {
  // --search: the same count through the search's copy-make, generator and
  // legality test.
  bool through_search = false;
  bool chess960 = false;
  const DevArguments rest = read_options(arguments, true, through_search, chess960);
  Game game;
  create_game(game);
  PerftRoot root;
  int32_t depth = 0;
  if (!read_arguments(through_search ? "perft --search" : "perft", rest, chess960, game, root, depth)) return 2;
  uint64_t nodes;
  if (through_search) {
    RootTables tables;
    compute_keys(root.position);
    prepare_evaluation(root.position, tables);
    nodes = search_perft(root.position, tables, root.side, depth, false);
  } else {
    nodes = perft(root.position, root.moves, root.side, depth);
  }
  std::printf("nodes %llu\n", static_cast<unsigned long long>(nodes));
  return 0;
}

int run_divide(const DevArguments& arguments) {
  bool through_search = false;
  bool chess960 = false;
  const DevArguments rest = read_options(arguments, false, through_search, chess960);
  Game game;
  create_game(game);
  PerftRoot root;
  int32_t depth = 0;
  if (!read_arguments("divide", rest, chess960, game, root, depth)) return 2;
  if (depth < 1) {
    std::fprintf(stderr, "trevask-dev divide: depth must be at least 1\n");
    return 2;
  }
  uint64_t total = 0;
  for (const DivideEntry& entry : divide(root.position, root.moves, root.side, depth)) {
    std::printf("%s %llu\n", coordinates(entry.move, game).c_str(), static_cast<unsigned long long>(entry.nodes));
    total += entry.nodes;
  }
  std::printf("nodes %llu\n", static_cast<unsigned long long>(total));
  return 0;
}
