// trevask-dev eval: the evaluation of a FEN position from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

struct DevEvalCase {
  const char* fen;
  const char* last_line;
};

TEST(DevEval, PrintsTheTermsAndEndsWithTheScoreForTheSideToMove) {
  const DevEvalCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "eval 0"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "eval 0"},
      // King and rook against king: 2200 less the king distance 7 and twice
      // the black king's distance from the edge, 0; 2193 is a multiple of 3.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "eval 2193"},
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "eval -2193"},
  };
  for (const DevEvalCase& c : cases) {
    const ProcessResult r = run_process(TREVASK_DEV_PATH, {"eval", c.fen}, "");
    EXPECT_EQ(r.status, 0) << c.fen;
    const std::vector<std::string> lines = split_lines(r.output);
    ASSERT_FALSE(lines.empty()) << c.fen;
    EXPECT_EQ(lines.back(), c.last_line) << c.fen;
    for (const char* term : {"phase ", "M ", "S ", "P ", "L ", "B "}) {
      bool found = false;
      for (const std::string& line : lines) found = found || line.rfind(term, 0) == 0;
      EXPECT_TRUE(found) << c.fen << " lacks " << term;
    }
  }
}

TEST(DevEval, BadFenIsRefusedWithStatus2) {
  for (const char* fen : {"rnbqkbnr/pppppppp/8", "8/8/8/8/8/8/8/8 w - - 0 1", "not a position"}) {
    const ProcessResult r = run_process(TREVASK_DEV_PATH, {"eval", fen}, "");
    EXPECT_EQ(r.status, 2) << fen;
    EXPECT_EQ(r.output.find("eval"), std::string::npos) << fen;
  }
}

}  // namespace
