// Start-up through the real process: the command line, the configuration
// file in the working directory, and the analyse-and-exit mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

// Compared as a whole line in lists of expected output, so both the wording and the place of the
// greeting are checked. A new version number in the engine has to be entered here too.
const std::string BANNER = "Trevask 0.01, a chess engine for xboard-compatible interfaces";

// Runs the engine with a new, empty directory as its working directory, so a trevask.cfg is
// present only when the test writes one with file().
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/trevask-startup-XXXXXX";
    // mkdtemp writes the final name over the six X's, which is why the path is a local array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(path), nullptr);
    directory_ = path;
  }
  void TearDown() override { std::system(("rm -rf '" + directory_ + "'").c_str()); }
  void file(const std::string& name, const std::string& contents) {
    // The temporary stream is closed at the end of this statement, so the contents are on disk
    // before run() starts the engine.
    std::ofstream(directory_ + "/" + name, std::ios::binary) << contents;
  }
  // The pong to the default input shows that the engine got past start-up and reads commands. The
  // input then ends, and with it the engine.
  ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "ping 1\n") {
    return run_engine(input, arguments, directory_);
  }

  std::string directory_;
};

TEST_F(Startup, MissingPositionFileEndsWithStatusOneBeforeAnyBanner) {
  for (const char* option : {"-pmissing.pos", "-fmissing.pgn"}) {
    const ProcessResult result = run({"-t5", option, "-t0"});
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_EQ(result.output, "fichier??\n") << option;
  }
}

// A FIFO would hold the loader in its open until a writer came: it is
// refused as a missing file is, at once.
TEST_F(Startup, AFifoAsThePositionOrGameFileIsRefusedAsAMissingFile) {
  ASSERT_EQ(mkfifo((directory_ + "/pipe").c_str(), 0600), 0);
  for (const char* option : {"-ppipe", "-fpipe"}) {
    const ProcessResult result = run({option});
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_EQ(result.output, "fichier??\n") << option;
  }
}

TEST_F(Startup, TimeOfZeroIsRefusedAndTheEngineStartsNormally) {
  const ProcessResult result = run({"-t0"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(split_lines(result.output), (std::vector<std::string>{"temps??", BANNER, "pong 1"}));
}

TEST_F(Startup, PositionFileIsAnalysedWithoutBannerAndTheProgramEnds) {
  file("endgame.pos", "b\nre1\npe2\nn\nre8\n");
  file("opening.pgn", "1. e2e4 e7e5\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-pendgame.pos", "-t10"}, std::vector<std::string>{"-fopening.pgn", "-t1"}}) {
    // Standard input is not read in this mode.
    const ProcessResult result = run(arguments, "ping 1\nquit\n");
    EXPECT_EQ(result.status, 0) << arguments[0];
    int32_t thinking = 0;
    // Four numbers and a variation, as in "5  -1     0    1000 e2e4". Only the second may be
    // negative.
    const std::regex thinking_line("[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ .*");
    for (const std::string& line : split_lines(result.output)) {
      EXPECT_NE(line, BANNER) << arguments[0];
      EXPECT_NE(line, "pong 1") << arguments[0];
      EXPECT_NE(line.rfind("move ", 0), 0u) << "the chosen move is not printed: " << line;
      if (std::regex_match(line, thinking_line)) ++thinking;
    }
    // The checks in the loop above would also pass on empty output, so this one proves that an
    // analysis took place.
    EXPECT_GT(thinking, 0) << arguments[0];
  }
}

TEST_F(Startup, OverlongTablebaseDirectoryIsRefusedAloud) {
  ProcessResult result = run({"-d" + std::string(300, 'x')});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(split_lines(result.output),
            (std::vector<std::string>{BANNER, "-d directory longer than 259 characters: tablebases not used",
                                      "pong 1"}));
  file("trevask.cfg", "; tables\nTABLEBASE=" + std::string(130, 'y') + "\n");
  result = run({});
  EXPECT_EQ(split_lines(result.output),
            (std::vector<std::string>{BANNER,
                                      "TABLEBASE line of trevask.cfg longer than 126 characters: tablebases not used",
                                      "pong 1"}));
  // An option that fits overrides the file.
  result = run({"-d/usr/share/gaviotatb/gtb4"});
  // The trevask.cfg with the overlong line is still in the directory. That its complaint is gone
  // shows that the option wins.
  EXPECT_EQ(split_lines(result.output), (std::vector<std::string>{BANNER, "pong 1"}));
}

TEST_F(Startup, ConfigurationFileIsReadFromTheWorkingDirectory) {
  // A cache size far beyond the largest is bounded, and a directory without
  // tables is no fault: the engine starts as usual.
  file("trevask.cfg", "  hashtable=20\nTB_CACHE_SIZE=99999\nNULLEVAL=-0.5\nTABLEBASE=/nonexistent\n");
  const ProcessResult result = run({});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(split_lines(result.output), (std::vector<std::string>{BANNER, "pong 1"}));
}

}  // namespace
