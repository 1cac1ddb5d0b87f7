// trevask-dev search, perft --search and bench from the command line. The
// bench total is the search's signature: it changes only when the search's
// behaviour does, and a commit that changes it says so.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// trevask-dev bench 4.
constexpr const char* BENCH_SIGNATURE_AT_DEPTH_4 = "893734";

// The output without the thinking lines' time column (real centiseconds,
// which differ from run to run).
std::string without_times(const std::string& output) {
  // The first group keeps the two leading numbers and their spaces, so "3 15 2 420 e2e4 " becomes
  // "3 15 T 420 e2e4 ". Without multiline, ^ would match only at the start of the output and the
  // later lines would keep their times. The bestmove line starts with a letter and passes
  // unchanged.
  return std::regex_replace(output, std::regex("^([0-9]+ +-?[0-9]+ +)[0-9]+( )", std::regex::multiline), "$1T$2");
}

TEST(DevSearch, ThinkingLinesThenTheResultTheSameOnEveryRun) {
  const ProcessResult first = run_process(TREVASK_DEV_PATH, {"search", START, "--depth", "4"}, "");
  ASSERT_EQ(first.status, 0);
  const std::vector<std::string> lines = split_lines(first.output);
  // An ASSERT, since back() below needs a line to exist; five means at least four thinking lines
  // before the result.
  ASSERT_GE(lines.size(), 5u);
  // Each move, castling included, must be followed by a space, the last one too, because
  // regex_match takes the whole line. A promotion adds a capital letter, as in "e7e8Q ".
  const std::regex thinking("[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ([a-h][1-8][a-h][1-8][QRBN]? |O-O |O-O-O )+");
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], thinking)) << lines[i];
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove [a-h][1-8][a-h][1-8] score -?[0-9]+ depth 4 nodes [0-9]+")))
      << lines.back();
  const ProcessResult second = run_process(TREVASK_DEV_PATH, {"search", START, "--depth", "4"}, "");
  EXPECT_EQ(without_times(second.output), without_times(first.output));
  // Shows that the masking replaced something. If the pattern no longer fitted the lines, the
  // comparison above would be of raw times and fail only now and then.
  EXPECT_NE(without_times(first.output), first.output);
}

TEST(DevSearch, NoLegalMoveGivesNoMoveWithTheMateOrStalemateScore) {
  struct Case {
    const char* fen;
    const char* result;
  };
  const Case cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "bestmove (none) score -32700 depth 0 nodes 0\n"},  // mated
      {"k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", "bestmove (none) score 0 depth 0 nodes 0\n"},      // stalemate
      {"8/8/8/8/8/5k2/5q2/7K w - - 0 1", "bestmove (none) score 0 depth 0 nodes 0\n"},     // White stalemated
  };
  // The whole output is compared, so no thinking line may come before the result, and the depth is
  // told as 0 although 3 was asked for. The score is the side to move's: -32700 when it is mated.
  for (const Case& c : cases) {
    const ProcessResult r = run_process(TREVASK_DEV_PATH, {"search", c.fen, "--depth", "3"}, "");
    EXPECT_EQ(r.status, 0) << c.fen;
    EXPECT_EQ(r.output, c.result) << c.fen;
  }
}

TEST(DevTool, AFenThatCannotBeSetUpIsToldWithItsReason) {
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  };
  // Each position breaks one rule. "4k3/8 w" fills ranks 8 and 7, 16 of the 64 squares, so the
  // board ends on rank 6. In "2RK4 w K" the only rook stands on the queen side of its king, so the
  // right K has none.
  const Case cases[] = {
      {{"search", "8/8/8/8/8/8/8/8 w - - 0 1"}, "no white king"},
      {{"perft", "4k3/8/8/8/8/8/8/8 w - -", "1"}, "no white king"},
      {{"divide", "4K3/8/8/8/8/8/8/8 w - -", "1"}, "no black king"},
      {{"eval", "4k3/8 w"}, "the board ends on rank 6, before its 64 squares"},
      {{"book", "4k3/8/8/8/8/8/8/2K1K3 w - -"}, "two white kings"},
      {{"search", "4k3/8/8/8/8/8/8/P3K3 w - -"}, "a white pawn on a1, on the first or last rank"},
      {{"perft", "4k3/4R3/8/8/8/8/8/4K3 w - -", "1"}, "Black, not to move, is in check"},
      {{"search", "--960", "4k3/8/8/8/8/8/8/R3K3 w H - 0 1"}, "castling right H without its rook"},
      {{"divide", "--960", "4k3/8/8/8/8/8/8/2RK4 w K -", "1"}, "castling right K without its rook"},
      {{"perft", "--960", "4k3/8/8/8/8/8/4K3/R7 w Q -", "1"}, "castling right Q without the king on its first rank"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_process(TREVASK_DEV_PATH, c.arguments, "");
    // The option pushes the FEN from index 1 to index 2. Every case has at least two arguments, so
    // index 1 can be read.
    const std::string& fen = c.arguments[c.arguments[1] == "--960" ? 2 : 1];
    EXPECT_EQ(r.status, 2) << fen;
    EXPECT_EQ(r.errors, "trevask-dev " + c.arguments[0] + ": cannot set up '" + fen + "': " + c.reason + "\n");
  }
}

TEST(DevTool, HelpListsEverySubcommandWithItsOptions) {
  for (const char* asked : {"help", "--help"}) {
    const ProcessResult r = run_process(TREVASK_DEV_PATH, {asked}, "");
    EXPECT_EQ(r.status, 0) << asked;
    // The two leading spaces and the space after a name tell entries apart: "  eval " is not found
    // in "  eval-signature ".
    for (const char* item : {"  perft [--search] [--960] ", "  divide [--960] ", "  bench-perft", "  eval ", "  bench [depth]",
                             "  bench-time ", "  bench-eval ", "  eval-signature ", "  make-book [--plies N] [--min-games K] -o FILE",
                             "  book \"<FEN>\" [--book FILE]", "  config", "  help",
                             "  search [--960] \"<FEN>\" [--depth D] [--time S] [--tb DIRS]", "bestmove (none)"})
      EXPECT_NE(r.output.find(item), std::string::npos) << asked << ": " << item;
  }
}

TEST(DevSearch, RefusesBadArguments) {
  EXPECT_EQ(run_process(TREVASK_DEV_PATH, {"search"}, "").status, 2);
  // Depth 0 is refused as an argument, though a result may report it when there is no legal move.
  EXPECT_EQ(run_process(TREVASK_DEV_PATH, {"search", START, "--depth", "0"}, "").status, 2);
  EXPECT_EQ(run_process(TREVASK_DEV_PATH, {"search", "nonsense"}, "").status, 2);
}

TEST(DevSearch, PerftThroughTheSearchAgreesWithTheGameLevel) {
  for (const char* mode : {"", "--search"}) {
    std::vector<std::string> args = {"perft"};
    // The empty mode adds no argument; pushed as it is, it would stand where the option or the FEN
    // belongs.
    if (*mode != '\0') args.push_back(mode);
    args.push_back("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    args.push_back("3");
    const ProcessResult r = run_process(TREVASK_DEV_PATH, args, "");
    EXPECT_EQ(r.status, 0);
    // Both ways of counting must give the same known total for depth 3, so an error in either one
    // shows by itself.
    EXPECT_EQ(r.output, "nodes 97862\n") << mode;
  }
}

// A Chess960 search: the king on b1 and the rook on a1 castle queen side
// (the king to c1, the rook to d1), which mates at once: the engine finds
// it, and its thinking shows castling as O-O-O.
TEST(DevSearch, Chess960PositionIsSearched) {
  const ProcessResult r =
      run_process(TREVASK_DEV_PATH, {"search", "--960", "2rkr3/2p1p3/1N6/8/8/8/8/RK6 w A - 0 1", "--depth", "3"}, "");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<std::string> lines = split_lines(r.output);
  ASSERT_GE(lines.size(), 2u);
  // The last thinking line, just before the result. The $ after the space makes castling the final
  // move shown, as nothing can follow mate.
  EXPECT_TRUE(std::regex_search(lines[lines.size() - 2], std::regex(" O-O-O $"))) << lines[lines.size() - 2];
  // 32699 is one less than the 32700 of a side already mated: mate after one half-move. The depth
  // is left open.
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove O-O-O score 32699 depth [0-9]+ nodes [0-9]+"))) << lines.back();
}

TEST(DevBench, TheNodeTotalIsTheSearchSignature) {
  const ProcessResult r = run_process(TREVASK_DEV_PATH, {"bench", "4"}, "");
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> lines = split_lines(r.output);
  ASSERT_GE(lines.size(), 32u);
  std::smatch m;
  // The speed is matched but not compared, as it varies with the machine. This must be an ASSERT,
  // since m[1] holds the total only after a match.
  ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex("bench nodes ([0-9]+) nps [0-9]+"))) << lines.back();
  EXPECT_EQ(m[1].str(), BENCH_SIGNATURE_AT_DEPTH_4);
}

}  // namespace
