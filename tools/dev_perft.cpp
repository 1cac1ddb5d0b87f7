// trevask-dev perft and divide: move-tree counts of a FEN position.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/game.h"
#include "board/perft.h"
#include "eval/root_preparation.h"
#include "board/keys.h"
#include "search/search_perft.h"
#include "tools/dev_commands.h"

namespace {

// Coordinate notation: from and to squares, plus the upper-case letter of a
// promotion. Castling is the king's move (e1g1).
std::string coordinates(Move move) {
  std::string text;
  for (int32_t square : {move_from(move), move_to(move)}) {
    text += static_cast<char>('a' + file_of(square));
    text += static_cast<char>('1' + rank_of(square));
  }
  if (is_promotion(move)) text += "QRBN"[(move_kind(move) - PROMOTE_QUEEN) >> 12];
  return text;
}

// Reads "<FEN> <depth>" into the root; prints the problem and returns false
// when either cannot be used.
bool read_arguments(const char* command, const DevArguments& arguments, PerftRoot& root, int32_t& depth) {
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: trevask-dev %s \"<FEN>\" <depth>\n", command);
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
  const std::string fen(arguments[0]);
  // The set-up says why it fails; the root is then taken from the same FEN.
  Game scratch;
  create_game(scratch);
  return set_up_fen(scratch, command, fen) && perft_root_from_fen(fen.c_str(), root) == 0;
}

}  // namespace

int run_perft(const DevArguments& arguments) {
  // --search: the same count through the search's copy-make, generator and
  // legality test.
  const bool through_search = !arguments.empty() && arguments[0] == "--search";
  const DevArguments rest(arguments.begin() + (through_search ? 1 : 0), arguments.end());
  PerftRoot root;
  int32_t depth = 0;
  if (!read_arguments(through_search ? "perft --search" : "perft", rest, root, depth)) return 2;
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
  PerftRoot root;
  int32_t depth = 0;
  if (!read_arguments("divide", arguments, root, depth)) return 2;
  if (depth < 1) {
    std::fprintf(stderr, "trevask-dev divide: depth must be at least 1\n");
    return 2;
  }
  uint64_t total = 0;
  for (const DivideEntry& entry : divide(root.position, root.moves, root.side, depth)) {
    std::printf("%s %llu\n", coordinates(entry.move).c_str(), static_cast<unsigned long long>(entry.nodes));
    total += entry.nodes;
  }
  std::printf("nodes %llu\n", static_cast<unsigned long long>(total));
  return 0;
}
