// The playing engine through its real standard input and output: moves
// answered with thinking lines, "?" and ".", analysis, pondering and the
// ponder hit, resignation, the book move with its pause, learning on
// RESULT, the log closed by QUIT, and stops at every stage of the search
// thread (the thread-sanitizer build runs these against a real thread,
// timer and command loop).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/game_helpers.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/slowdown.h"

namespace {

const std::regex THINKING_LINE("([0-9]+) +(-?[0-9]+) +[0-9]+ +[0-9]+ (.*)");
const std::regex MOVE_LINE("move ([a-h][1-8][a-h][1-8][QRBN]?|O-O|O-O-O)");

bool is_thinking(const std::string& line) { return std::regex_match(line, THINKING_LINE); }
bool is_move(const std::string& line) { return line.rfind("move ", 0) == 0; }

// The first move of a thinking line's variation.
std::string first_pv_move(const std::string& line) {
  std::smatch m;
  if (!std::regex_match(line, m, THINKING_LINE)) return "";
  std::istringstream moves(m[3].str());
  std::string first;
  moves >> first;
  return first;
}

std::vector<std::string> pv_of(const std::string& line) {
  std::smatch m;
  std::vector<std::string> moves;
  if (!std::regex_match(line, m, THINKING_LINE)) return moves;
  std::istringstream in(m[3].str());
  for (std::string move; in >> move;) moves.push_back(move);
  return moves;
}

// The engine's move ("move e7e5") is legal in the position after the given
// moves from the start.
void expect_legal(const std::vector<std::string>& before, const std::string& move_line) {
  ASSERT_TRUE(std::regex_match(move_line, MOVE_LINE)) << move_line;
  start_new_game();
  for (const std::string& m : before) ASSERT_EQ(play_one(m), PLAY_OK) << m;
  EXPECT_EQ(play_one(move_line.substr(5)), PLAY_OK) << move_line;
  start_new_game();
}

// Every test runs with one search thread and with four (the main thread and
// three helpers, THREADS in the working directory's trevask.cfg).
class PlayingEngine : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    directory_ = make_scratch_directory();
    write_file("trevask.cfg", "THREADS=" + std::to_string(GetParam()) + "\n");
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }
  void write_file(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  std::string directory_;
};

TEST_P(PlayingEngine, AnswersATypedMoveWithThinkingLinesFirst) {
  InteractiveEngine engine(directory_);
  for (const char* line : {"xboard", "new", "level 40 1 0", "post", "time 6000", "otim 6000", "e2e4"})
    engine.send(line);
  const std::string move = engine.read_until(is_move, 10000 * SLOWDOWN);
  ASSERT_TRUE(std::regex_match(move, MOVE_LINE)) << move;
  int32_t thinking = 0;
  for (const std::string& line : engine.lines()) thinking += is_thinking(line);
  EXPECT_GT(thinking, 0);
  expect_legal({"e2e4"}, move);
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST_P(PlayingEngine, MoveNowAndStat01DuringALongSearch) {
  InteractiveEngine engine(directory_);
  // Sixty minutes for the game: the first search aims at ninety seconds.
  for (const char* line : {"new", "level 0 60 0", "time 360000", "post", "go"}) engine.send(line);
  ASSERT_FALSE(engine.read_until(is_thinking, 5000 * SLOWDOWN).empty());
  engine.send(".");
  const std::string status = engine.read_starting_with("stat01: ", 2000 * SLOWDOWN);
  EXPECT_TRUE(std::regex_match(status, std::regex("stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ 20 ([a-h][1-8]){2}")))
      << status;
  const int64_t asked = now_ms();
  engine.send("?");
  const std::string move = engine.read_until(is_move, 3000 * SLOWDOWN);
  const int64_t took = now_ms() - asked;
  expect_legal({}, move);
  EXPECT_LT(took, 100 * SLOWDOWN) << "the move came " << took << " ms after '?'";
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST_P(PlayingEngine, AnalysisFollowsMovesUndoAndNewAndNeverMoves) {
  InteractiveEngine engine(directory_);
  for (const char* line : {"new", "post", "analyze"}) engine.send(line);
  ASSERT_FALSE(engine.read_until(is_thinking, 5000 * SLOWDOWN).empty());
  engine.send(".");
  EXPECT_FALSE(engine.read_starting_with("stat01: ", 2000 * SLOWDOWN).empty());
  // Each of these restarts the analysis on the new position: its first
  // thinking lines start again from depth 1 with a move of the side to move.
  struct Step {
    const char* command;
    const char* first_moves;  // from-square ranks of the side to move
  };
  for (const Step& step : {Step{"e2e4", "78"}, Step{"undo", "12"}, Step{"d2d4", "78"}, Step{"new", "12"}}) {
    engine.send(step.command);
    // The analysis before may still show a line or two at depth 1 (of the
    // other side, since every step changes the side to move); the new one
    // must show its own.
    const std::string restart = engine.read_until(
        [&](const std::string& l) {
          std::smatch m;
          if (!std::regex_match(l, m, THINKING_LINE) || m[1].str() != "1") return false;
          const std::string first = first_pv_move(l);
          return first.size() >= 2 && std::string(step.first_moves).find(first[1]) != std::string::npos;
        },
        5000 * SLOWDOWN);
    ASSERT_FALSE(restart.empty()) << step.command;
  }
  engine.send("exit");
  engine.send("ping 7");
  EXPECT_FALSE(engine.read_starting_with("pong 7", 3000 * SLOWDOWN).empty());
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
  for (const std::string& line : engine.lines()) EXPECT_FALSE(is_move(line)) << line;
}

// Plays 1.e4 in new games until the engine's answer comes with a predicted
// reply in its last thinking line (a search cut short in the middle of a
// new best move may show that move alone, and then it has nothing to ponder
// on; on a loaded machine the short searches end that way often); returns
// that reply, or "" after twenty tries.
std::string answer_e4_with_a_prediction(InteractiveEngine& engine, const char* own_time,
                                        std::string* answer = nullptr) {
  for (int32_t attempt = 0; attempt < 20; ++attempt) {
    for (const char* line : {"new", "hard", "post", "level 40 1 0", own_time, "otim 6000", "e2e4"}) engine.send(line);
    std::string last_thinking;
    const std::string move = engine.read_until(
        [&](const std::string& l) {
          if (is_thinking(l)) last_thinking = l;
          return is_move(l);
        },
        10000 * SLOWDOWN);
    if (!std::regex_match(move, MOVE_LINE)) return "";
    const std::vector<std::string> pv = pv_of(last_thinking);
    if (pv.size() >= 2) {
      if (answer != nullptr) *answer = move.substr(5);
      return pv[1];
    }
  }
  return "";
}

uint32_t stat01_nodes(InteractiveEngine& engine) {
  engine.send(".");
  std::smatch m;
  const std::string line = engine.read_starting_with("stat01: ", 3000 * SLOWDOWN);
  static const std::regex STAT01("stat01: [0-9]+ ([0-9]+) .*");
  return std::regex_match(line, m, STAT01) ? static_cast<uint32_t>(std::stoul(m[1].str())) : 0;
}

TEST_P(PlayingEngine, APonderHitPastTheTargetTimeIsAnsweredWithoutSearching) {
  InteractiveEngine engine(directory_);
  // A tenth of a second per move: the pondering soon outlasts the target.
  std::string answer;
  const std::string predicted = answer_e4_with_a_prediction(engine, "time 100", &answer);
  ASSERT_FALSE(predicted.empty());
  // The pondering search shows its own thinking lines; give it well over
  // the target time.
  ASSERT_FALSE(engine.read_until(is_thinking, 5000 * SLOWDOWN).empty());
  for (int i = 0; i < 10; ++i) engine.read_until(is_thinking, 100);
  const uint32_t pondered_nodes = stat01_nodes(engine);
  ASSERT_GT(pondered_nodes, 0u);
  engine.send("time 100");
  engine.send(predicted);
  const std::string move = engine.read_until(is_move, 5000 * SLOWDOWN);
  expect_legal({"e2e4", answer, predicted}, move);
  // The answer is one the pondering found: the first move of one of its
  // thinking lines. (Not always of the last one: a new best move is shown
  // with its null-window score, and should its confirming search fail low,
  // the old best move can still rank first in the list.)
  std::vector<std::string> pondered;
  for (size_t i = 0; i + 1 < engine.lines().size(); ++i)
    if (is_thinking(engine.lines()[i])) pondered.push_back(first_pv_move(engine.lines()[i]));
  EXPECT_NE(std::find(pondered.begin(), pondered.end(), move.substr(5)), pondered.end()) << move;
  // ... and no search ran for it: a new search would have started its node
  // count again from 0, a tenth of a second against a second of pondering.
  EXPECT_GE(stat01_nodes(engine), pondered_nodes);
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST_P(PlayingEngine, ResignsAfterThreeHopelessScoresInARow) {
  // White (the engine) has its king alone against king and queen.
  write_file("lost.pgn", "[FEN 7k/8/4q3/8/8/8/8/K7 w - - 0 1]\n");
  InteractiveEngine engine(directory_);
  for (const char* line : {"new", "force", "partie lost.pgn", "level 40 1 0", "time 100", "go"}) engine.send(line);
  // Black's king walks away along the last rank, so that no position comes
  // twice (a repetition would offer White a draw score).
  const char* replies[] = {"h8g8", "g8f8"};
  std::string reply;
  for (int32_t n = 0; n < 2; ++n) {
    const std::string move = engine.read_until([](const std::string& l) { return is_move(l) || l == "resign"; },
                                               10000 * SLOWDOWN);
    ASSERT_TRUE(std::regex_match(move, MOVE_LINE)) << "move " << n + 1 << ": " << move;
    engine.send(replies[n]);
  }
  EXPECT_EQ(engine.read_until([](const std::string& l) { return is_move(l) || l == "resign"; }, 10000 * SLOWDOWN),
            "resign");
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
}

std::string book_record(const std::string& key, uint16_t move) {
  std::string record(100, '\0');
  record.replace(0, key.size(), key);
  record[74] = static_cast<char>(move & 0xFF);
  record[75] = static_cast<char>(move >> 8);
  return record;
}

uint16_t u16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

TEST_P(PlayingEngine, BookMoveAfterItsPauseThenLearningAndTheLogClosedByQuit) {
  const uint16_t e2e4 = 12 | (28 << 6);
  write_file("Trevask.bo2", book_record("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -", e2e4));
  const int64_t start = now_ms();
  InteractiveEngine engine(directory_);
  for (const char* line : {"new", "post", "level 40 1 0", "go"}) engine.send(line);
  const std::string move = engine.read_until(is_move, 5000 * SLOWDOWN);
  const int64_t took = now_ms() - start;
  EXPECT_EQ(move, "move e2e4");
  EXPECT_GE(took, 300);
  ASSERT_GE(engine.lines().size(), 2u);
  // The book line: depth 2, score 0, the lookup's time (well under a
  // second) and no nodes.
  EXPECT_TRUE(std::regex_match(engine.lines()[engine.lines().size() - 2],
                               std::regex("2   0 +[0-9]{1,2}       0 e2e4 ")))
      << engine.lines()[engine.lines().size() - 2];
  engine.send("result 1-0 {White mates}");
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
  std::ifstream in(path("Trevask.bo2"), std::ios::binary);
  const std::string book((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(book.size(), 100u);
  EXPECT_EQ(u16(book, 70), 1);  // games
  EXPECT_EQ(u16(book, 72), 2);  // points for a win
  EXPECT_EQ(u16(book, 74), e2e4);
}

TEST_P(PlayingEngine, QuitClosesTheLogWithEveryLineWritten) {
  const ProcessResult r =
      run_process(TREVASK_ENGINE_PATH, {}, "new\nforce\ne2e4\ne7e5\ng1f3\nquit\n", directory_);
  EXPECT_EQ(r.status, 0);
  std::ifstream in(path("trevask.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"[Event \"Computer chess game\"]", "1.   e4 ({})", "1... e5 ({})",
                                             "2.   Nf3 ({})"}));
}

TEST_P(PlayingEngine, StopsAtEveryStageOfTheSearchThread) {
  InteractiveEngine engine(directory_);
  for (const char* line : {"new", "hard", "post", "level 40 1 0", "time 200", "otim 6000", "e2e4"}) engine.send(line);
  // Right after the move: the stop falls into the pause before pondering.
  std::string move = engine.read_until(is_move, 10000 * SLOWDOWN);
  expect_legal({"e2e4"}, move);
  const std::string reply = move.substr(5);
  engine.send("force");
  engine.send("ping 1");
  EXPECT_FALSE(engine.read_starting_with("pong 1", 3000 * SLOWDOWN).empty());
  // During thinking, and "." while it searches.
  engine.send("level 0 60 0");
  engine.send("time 360000");
  engine.send("go");
  ASSERT_FALSE(engine.read_until(is_thinking, 5000 * SLOWDOWN).empty());
  engine.send(".");
  EXPECT_FALSE(engine.read_starting_with("stat01: ", 3000 * SLOWDOWN).empty());
  engine.send("?");
  move = engine.read_until(is_move, 3000 * SLOWDOWN);
  expect_legal({"e2e4", reply}, move);
  // During pondering (a stop from "?" ends the thread without pondering, so
  // a new game gives it its pondering): "." while it ponders, then QUIT
  // ends the program at once with status 0.
  ASSERT_FALSE(answer_e4_with_a_prediction(engine, "time 200").empty());
  ASSERT_FALSE(engine.read_until(is_thinking, 5000 * SLOWDOWN).empty());
  engine.send(".");
  EXPECT_FALSE(engine.read_starting_with("stat01: ", 3000 * SLOWDOWN).empty());
  const int64_t asked = now_ms();
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
  EXPECT_LT(now_ms() - asked, 1000 * SLOWDOWN);
}

INSTANTIATE_TEST_SUITE_P(Threads, PlayingEngine, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return std::to_string(info.param) + (info.param == 1 ? "Thread" : "Threads");
                         });

}  // namespace
