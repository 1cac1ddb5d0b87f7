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

TEST(DevSearch, ThinkingLinesThenTheResultTheSameOnEveryRun) {
  const ProcessResult first = run_process(TREVASK_DEV_PATH, {"search", START, "--depth", "4"}, "");
  ASSERT_EQ(first.status, 0);
  const std::vector<std::string> lines = split_lines(first.output);
  ASSERT_GE(lines.size(), 5u);
  const std::regex thinking("[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ([a-h][1-8][a-h][1-8][QRBN]? |O-O |O-O-O )+");
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], thinking)) << lines[i];
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove [a-h][1-8][a-h][1-8] score -?[0-9]+ depth 4 nodes [0-9]+")))
      << lines.back();
  const ProcessResult second = run_process(TREVASK_DEV_PATH, {"search", START, "--depth", "4"}, "");
  EXPECT_EQ(second.output, first.output);
}

TEST(DevSearch, RefusesBadArguments) {
  EXPECT_EQ(run_process(TREVASK_DEV_PATH, {"search"}, "").status, 2);
  EXPECT_EQ(run_process(TREVASK_DEV_PATH, {"search", START, "--depth", "0"}, "").status, 2);
  EXPECT_EQ(run_process(TREVASK_DEV_PATH, {"search", "nonsense"}, "").status, 2);
}

TEST(DevSearch, PerftThroughTheSearchAgreesWithTheGameLevel) {
  for (const char* mode : {"", "--search"}) {
    std::vector<std::string> args = {"perft"};
    if (*mode != '\0') args.push_back(mode);
    args.push_back("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    args.push_back("3");
    const ProcessResult r = run_process(TREVASK_DEV_PATH, args, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "nodes 97862\n") << mode;
  }
}

TEST(DevBench, TheNodeTotalIsTheSearchSignature) {
  const ProcessResult r = run_process(TREVASK_DEV_PATH, {"bench", "4"}, "");
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> lines = split_lines(r.output);
  ASSERT_GE(lines.size(), 32u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex("bench nodes ([0-9]+) nps [0-9]+"))) << lines.back();
  EXPECT_EQ(m[1].str(), BENCH_SIGNATURE_AT_DEPTH_4);
}

}  // namespace
