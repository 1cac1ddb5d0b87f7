// trevask-dev eval-signature: the evaluation's witness over a fixed corpus.
// The signature below changes only when some evaluation term, the phase the
// evaluation writes or what the pawn hash table stores changes for some
// position of the corpus. A change meant to alter the evaluation records the
// new signature here (and says so in its commit); a change meant only to make
// it faster must leave it alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

TEST(DevEvalSignature, FixedCorpusHasItsRecordedSignature) {
  const ProcessResult r = run_process(TREVASK_DEV_PATH, {"eval-signature", "10000"}, "");
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> lines = split_lines(r.output);
  ASSERT_EQ(lines.size(), 3u) << r.output;
  EXPECT_EQ(lines[0], "positions 10000 evaluations 77716");
  // Every phase and promoted pieces are represented.
  EXPECT_EQ(lines[1], "by phase 1042 1181 2465 2886 1043 1383, with a promoted piece 1872");
  EXPECT_EQ(lines[2], "signature 19a4a1a62a9fdf74");
}

TEST(DevEvalSignature, CorpusSizeChangesTheSignatureAndBadCountsAreRefused) {
  const ProcessResult small = run_process(TREVASK_DEV_PATH, {"eval-signature", "100"}, "");
  ASSERT_EQ(small.status, 0);
  const std::vector<std::string> lines = split_lines(small.output);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("positions 100 ", 0), 0u);
  EXPECT_NE(lines[2], "signature 19a4a1a62a9fdf74");
  for (const char* count : {"0", "-5", "many"}) {
    const ProcessResult r = run_process(TREVASK_DEV_PATH, {"eval-signature", count}, "");
    EXPECT_EQ(r.status, 2) << count;
    EXPECT_TRUE(r.output.empty()) << count;
  }
}

}  // namespace
