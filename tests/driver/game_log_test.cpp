#include "driver/game_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen_reader.h"
#include "driver/claims.h"
#include "driver/command_loop.h"
#include "search/search_limits.h"
#include "search/search_worker.h"
#include "driver/file_locations.h"
#include "platform/held_file.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_helpers.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/slowdown.h"

namespace {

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
    start_new_game();
  }
  void TearDown() override {
    close_game_log();
    set_display_variation({}, NO_SCORE);
    start_new_game();
    std::system(("rm -rf '" + directory_ + "'").c_str());
  }
  std::string log_text() const { return read_file(directory_ + "/" + GAME_LOG_FILE); }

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

// Where a session's log goes, as chosen and as foretold (by --help): the
// first free name of the first directory that takes a file.
TEST_F(GameLog, ASessionLogTakesTheFirstFreeNameOfTheFirstDirectoryThatTakesAFile) {
  close_game_log();
  const std::string here = directory_ + "/here";
  const std::string state = directory_ + "/state/trevask";
  // A regular file where a directory should be: no one can make a file
  // below it, root included.
  const std::string blocked = directory_ + "/file/trevask";
  std::ofstream(directory_ + "/file") << "x";
  std::vector<HeldFile> holders;  // other engines' logs
  const auto hold = [&holders](const std::string& path) {
    holders.push_back(hold_file(path));
    ASSERT_EQ(holders.back().outcome, HoldOutcome::HELD) << path;
  };
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> directories;
    std::string expected;
  };
  const Case cases[] = {
      {"a free first name", [] {}, {here, state}, here + "/trevask.log"},
      {"the first held", [&] { hold(here + "/trevask.log"); }, {here, state}, here + "/trevask-2.log"},
      {"the second in the way, the first held",
       [&] {
         std::filesystem::remove(here + "/trevask-2.log");
         ASSERT_EQ(mkdir((here + "/trevask-2.log").c_str(), 0700), 0);
       },
       {here, state}, here + "/trevask-3.log"},
      {"a directory that takes no file", [] {}, {blocked, state}, state + "/trevask.log"},
      {"no directory takes a file", [] {}, {blocked, blocked + "/deeper"}, ""},
  };
  ASSERT_TRUE(make_private_directories(here));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    const std::string foretold = expected_session_log(c.directories);
    const std::string opened = open_session_log(c.directories);
    EXPECT_EQ(foretold, c.expected);
    EXPECT_EQ(opened, c.expected);
    log_game_header();
    flush_game_log();
    if (!c.expected.empty()) {
      EXPECT_EQ(read_file(c.expected), "[Event \"Computer chess game\"]\n");
    }
    close_game_log();
  }
  // The logs the other engines held were never written.
  EXPECT_EQ(read_file(here + "/trevask.log"), "");
  for (HeldFile& holder : holders) std::fclose(holder.stream);
  // After they end, the first name is free again.
  EXPECT_EQ(open_session_log({here}), here + "/trevask.log");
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
    chmod(directory_.c_str(), 0700);
    std::system(("rm -rf '" + directory_ + "'").c_str());
  }
  // The user's state directory is one of the test's own, so that no log
  // lands in the home of whoever runs the tests.
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"XDG_STATE_HOME", state_home()}};
  }
  std::string state_home() const { return directory_ + "/state"; }
  ProcessResult run(const std::string& input, const std::vector<std::string>& arguments = {}) {
    return run_process(TREVASK_ENGINE_PATH, arguments, input, directory_, environment());
  }

  std::string directory_;
  std::string log_;
};

TEST_F(LoggedEngine, WritesTheGameInTheWorkingDirectory) {
  const ProcessResult result = run("new\nforce\ne2e4\ne7e5\nquit\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(log_), "[Event \"Computer chess game\"]\n1.   e4 ({})\n1... e5 ({})\n");
  // Each run starts the log empty.
  run("ping 1\n");
  EXPECT_EQ(read_file(log_), "");
}

TEST_F(LoggedEngine, AnalyseAndExitEmptiesTheLogInTheWorkingDirectoryToo) {
  std::ofstream(log_) << "an old game\n";
  std::ofstream(directory_ + "/endgame.pos") << "b\nre1\npe2\nn\nre8\n";
  const ProcessResult result = run("", {"-pendgame.pos", "-t1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(access(log_.c_str(), F_OK), 0);
  EXPECT_EQ(read_file(log_), "");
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
  ASSERT_EQ(mkdir(state_home().c_str(), 0700), 0);
  ASSERT_EQ(chmod(directory_.c_str(), 0500), 0);
  const ProcessResult result = run("new\nforce\ne2e4\nping 1\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(split_lines(result.output), expected_lines_without_log());
  EXPECT_NE(access(log_.c_str(), F_OK), 0);
  // The log is kept in the user's state directory instead.
  EXPECT_EQ(read_file(state_home() + "/trevask/trevask.log"), "[Event \"Computer chess game\"]\n1.   e4 ({})\n");
}

// A book of one record: the initial position with e2e4, never played.
std::string one_record_book() {
  const std::string key = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";
  constexpr uint16_t e2e4 = 12 | (28 << 6);
  std::string record(100, '\0');
  record.replace(0, key.size(), key);
  record[74] = static_cast<char>(e2e4 & 0xFF);
  record[75] = static_cast<char>(e2e4 >> 8);
  return record;
}

// One interface playing the engine against itself with one working
// directory: each engine keeps a log of its own, and both learn into the
// one book.
TEST_F(LoggedEngine, TwoLiveEnginesInOneDirectoryKeepALogEachAndShareTheBook) {
  std::ofstream(directory_ + "/Trevask.bo2", std::ios::binary) << one_record_book();
  const auto is_pong = [](const std::string& line) { return line == "pong 1"; };
  InteractiveEngine first(TREVASK_ENGINE_PATH, directory_, environment());
  first.send("new");
  first.send("go");
  ASSERT_EQ(first.read_starting_with("move ", 5000 * SLOWDOWN), "move e2e4");
  // The second engine starts while the first holds trevask.log; what the
  // first has written stays.
  InteractiveEngine second(TREVASK_ENGINE_PATH, directory_, environment());
  second.send("new");
  second.send("go");
  ASSERT_EQ(second.read_starting_with("move ", 5000 * SLOWDOWN), "move e2e4");
  const std::string first_game = "[Event \"Computer chess game\"]\n1.   e4 ({ e2e4 })\n";
  EXPECT_EQ(read_file(log_), first_game);
  // --help, asked meanwhile, foretells the name a third engine would take.
  const ProcessResult help = run("", {"--help"});
  EXPECT_NE(help.output.find("  game log       xboard: " + directory_ + "/trevask-3.log (trevask.log is in use)\n"),
            std::string::npos)
      << help.output;
  // Their lines interleaved in time.
  for (InteractiveEngine* engine : {&first, &second}) engine->send("force");
  first.send("e7e5");
  second.send("c7c5");
  first.send("result 1-0 {White mates}");
  second.send("result 1/2-1/2 {Draw agreed}");
  for (InteractiveEngine* engine : {&first, &second}) {
    engine->send("ping 1");
    EXPECT_EQ(engine->read_until(is_pong, 5000 * SLOWDOWN), "pong 1");
    engine->send("quit");
    EXPECT_EQ(engine->finish(5000 * SLOWDOWN), 0);
  }
  EXPECT_EQ(read_file(log_), first_game + "1... e5 ({})\n");
  const std::string second_log = "[Event \"Computer chess game\"]\n1.   e4 ({ e2e4 })\n1... c5 ({})\n";
  EXPECT_EQ(read_file(directory_ + "/trevask-2.log"), second_log);
  // Both results are in the book: two games, a win (2 points) and a draw (1).
  const std::string book = read_file(directory_ + "/Trevask.bo2");
  ASSERT_EQ(book.size(), 100u);
  EXPECT_EQ(book[70], 2);
  EXPECT_EQ(book[72], 3);
  // Once both have ended, the next engine takes trevask.log again.
  run("new\nforce\nd2d4\nquit\n");
  EXPECT_EQ(read_file(log_), "[Event \"Computer chess game\"]\n1.   d4 ({})\n");
  EXPECT_EQ(read_file(directory_ + "/trevask-2.log"), second_log);
  EXPECT_FALSE(std::filesystem::exists(directory_ + "/trevask-3.log"));
}

TEST_F(LoggedEngine, AUciSessionWritesNoLog) {
  for (const std::string old_log : {"", "an old game\n"}) {
    SCOPED_TRACE(old_log);
    std::filesystem::remove(log_);
    if (!old_log.empty()) std::ofstream(log_) << old_log;
    const ProcessResult result =
        run("uci\nucinewgame\nposition startpos moves e2e4\ngo depth 3\nisready\nquit\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("readyok"), std::string::npos) << result.output;
    EXPECT_EQ(std::filesystem::exists(log_), !old_log.empty());
    if (!old_log.empty()) {
      EXPECT_EQ(read_file(log_), old_log);
    }
    EXPECT_FALSE(std::filesystem::exists(directory_ + "/trevask-2.log"));
    EXPECT_FALSE(std::filesystem::exists(state_home()));
  }
}

// A working directory that takes no file, as an interface may start the
// engine in a directory of the system: the log goes to the user's state
// directory, and --help says so. The directory here is one removed after
// the engine entered it, which no one can write, root included.
TEST_F(LoggedEngine, AnXboardSessionInADirectoryThatTakesNoFileLogsInTheStateDirectory) {
  std::ofstream(directory_ + "/file") << "x";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string log;  // "" for none
  };
  const std::string home = directory_ + "/home";
  const Case cases[] = {
      {"XDG_STATE_HOME", {{"XDG_STATE_HOME", directory_ + "/xdg"}, {"HOME", home}},
       directory_ + "/xdg/trevask/trevask.log"},
      {"HOME alone", {{"XDG_STATE_HOME", ""}, {"HOME", home}}, home + "/.local/state/trevask/trevask.log"},
      {"a relative XDG_STATE_HOME", {{"XDG_STATE_HOME", "state"}, {"HOME", home}},
       home + "/.local/state/trevask/trevask.log"},
      {"no state directory can be made", {{"XDG_STATE_HOME", directory_ + "/file/state"}, {"HOME", ""}}, ""},
  };
  int32_t removed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home);
    const std::string gone = directory_ + "/gone-" + std::to_string(removed++);
    ASSERT_TRUE(std::filesystem::create_directory(gone));
    // The shell enters the directory, removes it and becomes the engine.
    const auto in_removed_directory = [&](const std::string& argument, const std::string& input) {
      const std::string script = "cd \"$0\" && rmdir \"$0\" && exec \"$1\" $2";
      return run_process("/bin/sh", {"-c", script, gone, TREVASK_ENGINE_PATH, argument}, input, "", c.environment);
    };
    const ProcessResult help = in_removed_directory("--help", "");
    const std::string told = c.log.empty() ? "xboard: none (no file can be made in the working directory"
                                           : "xboard: " + c.log + " (the working directory cannot take a file)\n";
    EXPECT_NE(help.output.find("  game log       " + told), std::string::npos) << help.output;
    EXPECT_FALSE(std::filesystem::exists(c.log));

    ASSERT_TRUE(std::filesystem::create_directory(gone));
    const ProcessResult result = in_removed_directory("", "new\nforce\ne2e4\nping 1\nquit\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(split_lines(result.output), expected_lines_without_log());
    EXPECT_EQ(result.errors, "");
    if (!c.log.empty()) {
      EXPECT_EQ(read_file(c.log), "[Event \"Computer chess game\"]\n1.   e4 ({})\n");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(home + "/.local/state/trevask/trevask-2.log"));
}

}  // namespace
