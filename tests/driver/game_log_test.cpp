/*
 * Checks what the engine writes to its game log, first inside the test process and then with the
 * real binary. The in-process tests share the global game and one search worker, whose variation
 * and score they set by hand before logging moves and comparing the file's text. A move has to be
 * logged before it is played, because its number and notation come from the position it leaves.
 * The process tests run the engine in a fresh directory and look at the log left there, or check
 * that play goes on quietly when none can be created.
 */
#include "driver/game_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen_reader.h"
#include "driver/claims.h"
#include "driver/command_loop.h"
#include "search/search_limits.h"
#include "search/search_worker.h"
#include "driver/file_locations.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_helpers.h"

namespace {

// A file that cannot be opened gives an empty string, just like an empty file. A test that must
// tell them apart has to check for existence separately.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The move is read for the side to move in the global game, so a Black move should be converted
// after White's has been played. Legality is not required: e2e5 is converted too.
Move move_of(const std::string& coordinates) {
  std::string text = coordinates;
  return parse_move(text, game.side_to_move);
}

// The search whose score and variation the engine's log lines show.
SearchShared log_shared;
// The worker refers to log_shared, which must therefore be defined above it: globals of one file
// are constructed in order of definition.
SearchWorker log_search(log_shared, 0);

void set_display_variation(const std::vector<std::string>& moves, int32_t score) {
  LockGuard guard(log_search.pv_lock);
  // Clearing the whole array first matters when the new variation is shorter: d2d4 set after e2e4
  // e7e5 g1f3 would otherwise keep the last two old moves.
  log_search.display_pv = {};
  for (size_t i = 0; i < moves.size(); ++i) log_search.display_pv[i] = move_of(moves[i]) & MOVE_MASK;
  log_search.root_score.store(score);
}

// Each test writes a log of its own in a fresh directory.
class GameLog : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/trevask-log-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    directory_ = path;
    ASSERT_TRUE(open_game_log(directory_ + "/" + GAME_LOG_FILE));
    // The game is global, so without this the numbering would go on from whatever an earlier test
    // played.
    start_new_game();
  }
  void TearDown() override {
    close_game_log();
    // The worker outlives the test, so its variation and score are reset for the next one.
    set_display_variation({}, NO_SCORE);
    start_new_game();
    std::system(("rm -rf '" + directory_ + "'").c_str());
  }
  std::string log_text() const { return read_text(directory_ + "/" + GAME_LOG_FILE); }

  std::string directory_;
};

TEST_F(GameLog, OpponentMovesGetNumberMarkerNotationAndAnEmptyComment) {
  log_move(game, move_of("e2e4"), 0);
  play_one("e2e4");
  log_move(game, move_of("e7e5"), 0);
  play_one("e7e5");
  log_move(game, move_of("g1f3"), 0);
  // The log is still open when it is read, so log_move itself must have flushed the lines.
  EXPECT_EQ(log_text(), "1.   e4 ({})\n1... e5 ({})\n2.   Nf3 ({})\n");
}

TEST_F(GameLog, MovesAreNumberedFromTheMoveNumberOfASetUp) {
  // The set-up has Black to move at move 30, so the first line gets 30... and White's reply, after
  // e8d8 is played, gets 31.
  ASSERT_EQ(setup_from_full_fen(game, "4k3/8/8/8/8/8/8/R3K3 b - - 0 30", nullptr), 0);
  log_move(game, move_of("e8d8"), 0);
  play_one("e8d8");
  log_move(game, move_of("a1a2"), 0);
  EXPECT_EQ(log_text(), "30... Kd8 ({})\n31.   Ra2 ({})\n");
}

TEST_F(GameLog, MoveNotAmongTheListedMovesHasEmptyNotation) {
  log_move(game, move_of("e2e5"), 0);
  EXPECT_EQ(log_text(), "1.   ({})\n");
}

TEST_F(GameLog, EngineMoveCommentHoldsScoreAndVariationWhenTheyChanged) {
  set_display_variation({"e2e4", "e7e5", "g1f3"}, 400);
  log_move(game, move_of("e2e4"), 1, &log_search);
  // The same variation again: nothing new to say.
  log_search.root_score.store(-1000);
  // The score did change, from 400 to -1000, but an unchanged variation is enough to leave the
  // comment empty.
  log_move(game, move_of("e2e4"), 1, &log_search);
  // A book move leaves no score.
  set_display_variation({"d2d4"}, NO_SCORE);
  log_move(game, move_of("d2d4"), 1, &log_search);
  set_display_variation({"d2d4", "d7d5"}, 32699);
  log_move(game, move_of("d2d4"), 1, &log_search);
  // No move is played between the calls, so each line stays at number 1 for White. In the third
  // line the missing score leaves just a space before d2d4.
  EXPECT_EQ(log_text(),
            "1.   e4 ({+1.00 e2e4 e7e5 g1f3 })\n"
            "1.   e4 ({})\n"
            "1.   d4 ({ d2d4 })\n"
            "1.   d4 ({+MAT1 d2d4 d7d5 })\n");
}

TEST_F(GameLog, CommandLoopLogsTypedMovesBeforePlayingThemAndWritesTheHeaderOnNew) {
  char input[] = "new\nforce\ne2e4\ne2e5\ne7e5\nquit\ng1f3\n";
  // The length leaves out the terminating NUL, so the command loop sees only the typed text.
  std::FILE* stream = fmemopen(input, sizeof input - 1, "r");
  ASSERT_NE(stream, nullptr);
  ::testing::internal::CaptureStdout();
  XboardState state;
  EXPECT_EQ(run_command_loop(test_engine(), state, stream), 0);
  const std::string output = ::testing::internal::GetCapturedStdout();
  std::fclose(stream);
  EXPECT_EQ(output, "Illegal move: E2E5\n");
  // QUIT closed the log: nothing after it reaches the file.
  log_move(game, move_of("g1f3"), 0);
  // The refused e2e5 still leaves a line, without notation, because logging comes before the
  // legality check. It was not played, so e7e5 is again Black's first move.
  EXPECT_EQ(log_text(),
            "[Event \"Computer chess game\"]\n"
            "1.   e4 ({})\n"
            "1... ({})\n"
            "1... e5 ({})\n");
}

TEST_F(GameLog, ClaimsFlushTheLog) {
  // Capturing flushes every stream, so it starts first. The header is
  // written without a flush of its own.
  ::testing::internal::CaptureStdout();
  log_game_header();
  report_outcome(game, 0, "E2E4");
  // Each text is read before the capture ends, since ending it flushes the streams as well and
  // would hide whether report_outcome did.
  const std::string after_no_claim = log_text();
  report_outcome(game, PLAY_REPETITION, "G1F3");
  const std::string after_claim = log_text();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1/2-1/2 {Triple repetition}\n");
  EXPECT_EQ(after_no_claim, "");
  EXPECT_EQ(after_claim, "[Event \"Computer chess game\"]\n");
}

TEST(ScoreText, Forms) {
  struct Case {
    int32_t score;
    const char* text;
  };
  // A pawn is 400 units, so 48 gives 0.12 and a lone unit is cut to 0.00. Above 32000 come mates:
  // the results fit (32701 - score) / 2 rounded down, so 32699 and 32698 give MAT1 and 32697 gives
  // MAT2. Past 32700 it is INF, except 32761, which has no text. INT32_MIN cannot be negated
  // without overflow.
  const Case cases[] = {
      {400, "+1.00 "},      {-1000, "-2.50 "},    {0, "+0.00 "},        {1, "+0.00 "},
      {-4, "-0.01 "},       {48, "+0.12 "},       {32000, "+80.00 "},   {-32000, "-80.00 "},
      {32767, "+INF "},     {-32767, "-INF "},    {32761, " "},         {32699, "+MAT1 "},
      {32698, "+MAT1 "},    {-32697, "-MAT2 "},   {32001, "+MAT350 "},  {-32700, "-MAT0 "},
      {32701, "+INF "},     {-32761, "-INF "},    {INT32_MIN, "-INF "}, {INT32_MAX, "+INF "},
  };
  for (const Case& c : cases) EXPECT_EQ(score_text(c.score), c.text) << c.score;
}

// The engine as a process, started by the full path of the build's binary
// in a fresh working directory, as an interface starts it: its log is
// "trevask.log" in that directory, whatever the path of the program.
class LoggedEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/trevask-logrun-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    directory_ = path;
    log_ = directory_ + "/trevask.log";
  }
  void TearDown() override {
    // One test takes the write permission away, and rm could not delete the directory's contents
    // without it.
    chmod(directory_.c_str(), 0700);
    std::system(("rm -rf '" + directory_ + "'").c_str());
  }
  ProcessResult run(const std::string& input, const std::vector<std::string>& arguments = {}) {
    return run_process(TREVASK_ENGINE_PATH, arguments, input, directory_);
  }

  std::string directory_;
  std::string log_;
};

TEST_F(LoggedEngine, WritesTheGameInTheWorkingDirectory) {
  const ProcessResult result = run("new\nforce\ne2e4\ne7e5\nquit\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_text(log_), "[Event \"Computer chess game\"]\n1.   e4 ({})\n1... e5 ({})\n");
  // Each run starts the log empty.
  run("ping 1\n");
  // ping logs nothing, so an empty file shows that the start itself removed the earlier game.
  EXPECT_EQ(read_text(log_), "");
}

TEST_F(LoggedEngine, AnalyseAndExitEmptiesTheLogInTheWorkingDirectoryToo) {
  std::ofstream(log_) << "an old game\n";
  std::ofstream(directory_ + "/endgame.pos") << "b\nre1\npe2\nn\nre8\n";
  const ProcessResult result = run("", {"-pendgame.pos", "-t1"});
  EXPECT_EQ(result.status, 0);
  // read_text would also return an empty string for a missing file, so existence is checked first.
  EXPECT_EQ(access(log_.c_str(), F_OK), 0);
  EXPECT_EQ(read_text(log_), "");
}

std::vector<std::string> expected_lines_without_log() {
  return {"Trevask 0.01, a chess engine for xboard-compatible interfaces", "pong 1"};
}

TEST_F(LoggedEngine, PlaysSilentlyWhenTheLogCannotBeCreated) {
  // A directory where the log should be: no one can create the file, root
  // included.
  ASSERT_EQ(mkdir(log_.c_str(), 0700), 0);
  const ProcessResult result = run("new\nforce\ne2e4\nping 1\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(split_lines(result.output), expected_lines_without_log());
  EXPECT_EQ(result.errors, "");
}

TEST_F(LoggedEngine, PlaysSilentlyInAReadOnlyDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  // Mode 0500 still lets the engine enter and list its working directory, but not create a file in
  // it.
  ASSERT_EQ(chmod(directory_.c_str(), 0500), 0);
  const ProcessResult result = run("new\nforce\ne2e4\nping 1\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(split_lines(result.output), expected_lines_without_log());
  EXPECT_NE(access(log_.c_str(), F_OK), 0);
}

}  // namespace
