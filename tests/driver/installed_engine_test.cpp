// An installed engine started where an interface starts it: in a directory
// of its own that may hold no book and no configuration. It plays from the
// installed book without learning into it, reads the user's configuration
// when the working directory has none, writes its log in the working
// directory, and tells about its files on --help and through
// trevask-dev config, never during play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/slowdown.h"

namespace fs = std::filesystem;

namespace {

const std::string BANNER = "Trevask 0.01, a chess engine for xboard-compatible interfaces";
// The key is the start of a FEN with a slash after the last rank too and without the move
// counters, 53 characters in all.
const std::string START_KEY = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";
// Squares count from a1 = 0 along the ranks, so e2 is 8 + 4 = 12 and e4 is 24 + 4 = 28. The origin
// takes the low six bits and the target the next six: 12 + 28 * 64 = 1804, or 0x070C.
constexpr uint16_t E2E4 = 12 | (28 << 6);

// A missing file reads as an empty string, so a comparison with expected contents fails for it.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A book of one record: the initial position with e2e4, never played.
std::string one_record_book() {
  // The zeros also set the counters, among them the games at byte 70 and the points at byte 72,
  // which the learning test reads back.
  std::string record(100, '\0');
  // Replacing as many bytes as the key has keeps the record at 100 bytes; an insertion would shift
  // the move away from byte 74.
  record.replace(0, START_KEY.size(), START_KEY);
  // The move is stored low byte first: 0x0C at 74 and 0x07 at 75.
  record[74] = static_cast<char>(E2E4 & 0xFF);
  record[75] = static_cast<char>(E2E4 >> 8);
  return record;
}

// <root>/prefix holds an installation (copies of this build's programs in
// bin/, a book in share/trevask/), <root>/config the user's configuration
// directory, <root>/work the empty working directory.
class InstalledEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/trevask-installed-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    root_ = path;
    fs::create_directories(root_ + "/prefix/bin");
    fs::create_directories(data());
    fs::create_directories(root_ + "/config/trevask");
    fs::create_directories(root_ + "/home");
    fs::create_directories(work());
    // The programs are copied because the engine decides from its own location whether it is
    // installed; run from the build tree it would not look in share/trevask.
    fs::copy_file(TREVASK_ENGINE_PATH, engine_path());
    fs::copy_file(TREVASK_DEV_PATH, dev());
    write(data() + "/Trevask.bo2", one_record_book());
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string data() const { return root_ + "/prefix/share/trevask"; }
  std::string work() const { return root_ + "/work"; }
  std::string engine_path() const { return root_ + "/prefix/bin/trevask"; }
  std::string dev() const { return root_ + "/prefix/bin/trevask-dev"; }
  std::string user_configuration() const { return root_ + "/config/trevask/trevask.cfg"; }
  // Both variables point into the test's own tree, so the configuration of whoever runs the tests
  // cannot change the results.
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"XDG_CONFIG_HOME", root_ + "/config"}, {"HOME", root_ + "/home"}};
  }
  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  ProcessResult run(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& input = "") const {
    return run_process(program, arguments, input, work(), environment());
  }

  std::string root_;
};

TEST_F(InstalledEngine, PlaysFromTheInstalledBookWithoutLearningIntoItAndLogsInTheWorkingDirectory) {
  // The bytes are taken before the game, to be compared once the result has been sent and the
  // engine has ended.
  const std::string book = read_bytes(data() + "/Trevask.bo2");
  InteractiveEngine engine(engine_path(), work(), environment());
  for (const char* line : {"protover 2", "new", "post", "go"}) engine.send(line);
  const std::string move = engine.read_until([](const std::string& l) { return l.rfind("move ", 0) == 0; },
                                             5000 * SLOWDOWN);
  EXPECT_EQ(move, "move e2e4");
  // The book move's thinking line: depth 2, no score, no nodes, the move.
  ASSERT_GE(engine.lines().size(), 2u);
  EXPECT_TRUE(std::regex_match(engine.lines()[engine.lines().size() - 2], std::regex("2 +0 +[0-9]+ +0 e2e4 ")))
      << engine.lines()[engine.lines().size() - 2];
  // A result is what makes the engine learn when the book is its own, as the next test shows; here
  // it must change nothing.
  engine.send("result 1-0 {White mates}");
  engine.send("quit");
  // Waiting for the engine to end comes before reading the files, so whatever it writes on
  // quitting is already there.
  EXPECT_EQ(engine.finish(5000), 0);
  EXPECT_EQ(read_bytes(data() + "/Trevask.bo2"), book);
  EXPECT_FALSE(fs::exists(work() + "/Trevask.bo2"));
  // The comment starts with a space because a book move has no score, only its variation.
  EXPECT_EQ(read_bytes(work() + "/trevask.log"), "[Event \"Computer chess game\"]\n1.   e4 ({ e2e4 })\n");
  EXPECT_FALSE(fs::exists(root_ + "/prefix/bin/trevask.log"));
}

TEST_F(InstalledEngine, ABookInTheWorkingDirectoryComesFirstAndLearns) {
  // Both books hold the same record, so the move e2e4 does not tell which was used. The counters
  // do: they change in this copy and not in the installed one.
  write(work() + "/Trevask.bo2", one_record_book());
  InteractiveEngine engine(engine_path(), work(), environment());
  for (const char* line : {"new", "go"}) engine.send(line);
  EXPECT_EQ(engine.read_starting_with("move ", 5000 * SLOWDOWN), "move e2e4");
  engine.send("result 1/2-1/2 {Draw}");
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
  const std::string learnt = read_bytes(work() + "/Trevask.bo2");
  // The size stays at one record, so the result went into the existing record and was not appended
  // as a second one.
  ASSERT_EQ(learnt.size(), 100u);
  EXPECT_EQ(learnt[70], 1);  // one game
  EXPECT_EQ(learnt[72], 1);  // one point
  EXPECT_EQ(read_bytes(data() + "/Trevask.bo2"), one_record_book());
}

TEST_F(InstalledEngine, ReadsTheUserConfigurationWhenTheWorkingDirectoryHasNone) {
  // A TABLEBASE line too long to use is told at start: the file was read.
  const std::string refused = "TABLEBASE line of trevask.cfg longer than 126 characters: tablebases not used";
  // 130 characters exceed the limit of 126, and the resulting message at the start is a visible
  // sign that this file was read.
  write(user_configuration(), "TABLEBASE=" + std::string(130, 'd') + "\n");
  ProcessResult result = run(engine_path(), {}, "ping 1\n");
  EXPECT_EQ(split_lines(result.output), (std::vector<std::string>{BANNER, refused, "pong 1"}));
  result = run(engine_path(), {"--help"});
  EXPECT_NE(result.output.find("  configuration  " + user_configuration() + "\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("  opening book   " + data() + "/Trevask.bo2 (installed: read only, no learning)\n"),
            std::string::npos)
      << result.output;

  // The working directory's configuration wins.
  write(work() + "/trevask.cfg", "HASHTABLE=20\n");
  result = run(engine_path(), {}, "ping 1\n");
  EXPECT_EQ(split_lines(result.output), (std::vector<std::string>{BANNER, "pong 1"}));
  result = run(engine_path(), {"--help"});
  EXPECT_NE(result.output.find("  configuration  " + work() + "/trevask.cfg\n"), std::string::npos) << result.output;

  // Without XDG_CONFIG_HOME the user's configuration is in ~/.config.
  fs::remove(work() + "/trevask.cfg");
  // The working directory's file was removed just above because it would win over this one.
  fs::create_directories(root_ + "/home/.config/trevask");
  write(root_ + "/home/.config/trevask/trevask.cfg", "HASHTABLE=20\n");
  // The call goes to run_process directly because run always passes the XDG_CONFIG_HOME of
  // environment(). The empty value here has to count as unset.
  result = run_process(engine_path(), {"--help"}, "", work(), {{"XDG_CONFIG_HOME", ""}, {"HOME", root_ + "/home"}});
  EXPECT_NE(result.output.find("  configuration  " + root_ + "/home/.config/trevask/trevask.cfg\n"),
            std::string::npos)
      << result.output;
}

TEST_F(InstalledEngine, ProblemsOfTheConfigurationAreToldOnRequestAndNeverDuringPlay) {
  write(user_configuration(), "; settings\nHASH=22\nNULLEVAL\nTABLEBASE=" + root_ + "/no-tables\n");
  const std::vector<std::string> problems = {
      "problems:", "  trevask.cfg line 2: unknown key 'HASH': ignored",
      "  trevask.cfg line 3: 'NULLEVAL' has no '=': ignored",
      "  tablebase directory " + root_ + "/no-tables holds no tables"};
  // The same faulty configuration is in force during this game, yet neither output stream may
  // mention it.
  const ProcessResult play = run(engine_path(), {}, "new\nforce\ne2e4\nping 1\nquit\n");
  EXPECT_EQ(play.status, 0);
  EXPECT_EQ(split_lines(play.output), (std::vector<std::string>{BANNER, "pong 1"}));
  EXPECT_EQ(play.errors, "");
  for (const std::string& program : {engine_path(), dev()}) {
    // The two programs give the same report under different arguments: --help for the engine,
    // config for trevask-dev.
    const ProcessResult told = run(program, {program == engine_path() ? "--help" : "config"});
    EXPECT_EQ(told.status, 0) << program;
    const std::vector<std::string> lines = split_lines(told.output);
    // Without this check, a report shorter than the problem list would put the iterator below
    // before the beginning of the vector.
    ASSERT_GE(lines.size(), problems.size()) << program;
    // Only the last lines are compared, so the problems must close the report while the text
    // before them may differ between the programs.
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(problems.size()), lines.end()),
              problems)
        << told.output;
    EXPECT_NE(told.output.find("  tablebases     " + root_ + "/no-tables: 0 tables\n"), std::string::npos)
        << told.output;
  }
}

TEST_F(InstalledEngine, HelpAndVersionAnswerAndLeaveTheLogAlone) {
  write(work() + "/trevask.log", "last game\n");
  ProcessResult result = run(engine_path(), {"--version"});
  EXPECT_EQ(result.status, 0);
  // The name and version of the feature line's myname.
  EXPECT_EQ(result.output, "Trevask 0.01a\n");
  // The options that only change settings show in the report.
  result = run(engine_path(), {"-d/usr/share/gaviotatb/gtb4", "--help", "-pmissing.pos"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  const std::vector<std::string> lines = split_lines(result.output);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], BANNER);
  EXPECT_EQ(lines[1].rfind("usage: trevask ", 0), 0u) << lines[1];
  for (const std::string& expected : std::vector<std::string>{
        "  -dDIRS ", "  --version ", "\n       trevask bench [DEPTH] [--threads N]\n", "  bench ", "or UCI when the first line it reads is \"uci\"", "files (working directory " + work() + "):\n",
        "  configuration  none: no trevask.cfg in the working directory or " + user_configuration(),
        "  tablebases     /usr/share/gaviotatb/gtb4: 5 tables\n",
        "  game log       xboard: " + work() + "/trevask.log (trevask-2.log, -3 ... while another engine holds it)\n"
        "                 UCI: none (a UCI session writes no log)\n",
        "problems: none\n"})
    EXPECT_NE(result.output.find(expected), std::string::npos) << expected << "\n" << result.output;
  EXPECT_EQ(read_bytes(work() + "/trevask.log"), "last game\n");
}

TEST_F(InstalledEngine, TheBuildTreeEngineUsesItsWorkingDirectoryAlone) {
  // Beside an installation and with the user's configuration in place, the
  // build's own binary finds neither.
  write(user_configuration(), "HASHTABLE=20\n");
  // The working directory and environment are those of the other tests and only the program's
  // location differs, so that alone must keep the user's configuration and the installed book out.
  const ProcessResult result = run(TREVASK_ENGINE_PATH, {"--help"});
  // Here the message names the working directory alone, whereas an installed engine also names the
  // user's file it looked for.
  EXPECT_NE(result.output.find("  configuration  none: no trevask.cfg in the working directory (every"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("  opening book   none: no Trevask.bo2 in the working directory (the"),
            std::string::npos)
      << result.output;
}

}  // namespace
