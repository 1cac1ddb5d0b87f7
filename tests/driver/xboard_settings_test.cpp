// The settings today's interfaces send before each game: MEMORY, CORES,
// EGTPATH, the fixed time per move ST and the depth limit SD, and the
// commands accepted without an answer; and the thinking lines of a short
// search and of a mate.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "driver/command_loop.h"
#include "driver/startup.h"
#include "driver/time_budget.h"
#include "driver/xboard_state.h"
#include "platform/tablebase.h"
#include "search/transposition.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_helpers.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/slowdown.h"
#include "tests/support/test_engine.h"

namespace {

// Runs the command loop of this process on the lines, with the test engine
// and the given state; returns what it printed. No line may start a search.
std::string run_loop(XboardState& state, std::string lines) {
  std::FILE* input = fmemopen(lines.data(), lines.size(), "r");
  EXPECT_NE(input, nullptr);
  testing::internal::CaptureStdout();
  run_command_loop(test_engine(), state, input);
  std::fclose(input);
  return testing::internal::GetCapturedStdout();
}

TEST(Memory, ExponentOfTheLargestTableThatFits) {
  const struct {
    int32_t megabytes, exponent;
  } cases[] = {
      {36, 21},  {32, 21},     {31, 20},  {64, 22}, {68, 22}, {16, 20},  // 16 bytes an entry
      {8, 19},   {4, 19},      {1, 19},   {0, 19},                       // never below 2^19 entries
      {256, 24}, {300, 24},    {512, 25}, {16384, 30}, {32767, 30},     // up to
      {32768, 31}, {100000, 31},                                         // 2^31, 32 GB
  };
  for (const auto& c : cases)
    EXPECT_EQ(TranspositionTable::exponent_for_megabytes(c.megabytes), c.exponent) << c.megabytes;
}

// MEMORY resizes the transposition table and the pawn tables sized from it;
// a size that cannot be read is refused and changes nothing.
TEST(Memory, ResizesTheTables) {
  Engine& engine = test_engine();
  const int32_t before = engine.shared.tt.exponent();
  XboardState state;
  const struct {
    const char* line;
    int32_t exponent;
    const char* reply;
  } cases[] = {
      {"memory 36", 21, ""},
      {"memory 16", 20, ""},
      {"memory 16", 20, ""},  // unchanged: the table is kept
      {"memory 0", 20, "Error (command not legal)\n"},
      {"memory lots", 20, "Error (command not legal)\n"},
      {"memory 300", 24, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_loop(state, std::string(c.line) + "\n"), c.reply) << c.line;
    EXPECT_EQ(engine.shared.tt.exponent(), c.exponent) << c.line;
    EXPECT_EQ(engine.shared.tt.mask(), (uint32_t{1} << c.exponent) - 1) << c.line;
    EXPECT_EQ(engine.main_worker().pawn_hash.mask(), (uint32_t{1} << c.exponent) / 8 - 1) << c.line;
  }
  ASSERT_EQ(engine.allocate_tables(before), before);
}

TEST(Cores, SetsTheSearchThreads) {
  Engine& engine = test_engine();
  XboardState state;
  const struct {
    const char* line;
    int32_t threads;
  } cases[] = {{"cores 2", 2}, {"cores 3", 3}, {"cores 0", 1}, {"cores -4", 1}, {"cores 2", 2}, {"cores 1", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(run_loop(state, std::string(c.line) + "\n"), "") << c.line;
    EXPECT_EQ(engine.threads(), c.threads) << c.line;
  }
}

// EGTPATH gives the tablebase kit its directories, as TABLEBASE does; other
// kinds of tables are not read.
TEST(EgtPath, GaviotaDirectoriesReachTheKit) {
  const std::string tables = "/usr/share/gaviotatb/gtb4";
  if (!std::filesystem::exists(tables)) GTEST_SKIP() << "no Gaviota tables installed";
  // White: king e1, queen d1; Black: king e8; White to move wins.
  TablebaseInputs kqk;
  for (auto& side : kqk.squares)
    for (int32_t& square : side) square = -1;
  kqk.squares[0][0] = 4;
  kqk.squares[0][1] = 3;
  kqk.counts[4] = 1;
  kqk.squares[1][0] = 60;
  XboardState state;
  EXPECT_EQ(run_loop(state, "egtpath gaviota /nonexistent/tables\n"), "");
  EXPECT_EQ(tb_probe(0, -1, kqk), TB_UNKNOWN);
  EXPECT_EQ(run_loop(state, "egtpath gaviota " + tables + "\n"), "");
  EXPECT_GT(tb_probe(0, -1, kqk), 32640);
  EXPECT_EQ(run_loop(state, "egtpath nalimov /nonexistent/tables\negtpath syzygy /tmp\n"), "");
  EXPECT_GT(tb_probe(0, -1, kqk), 32640);
  EXPECT_EQ(run_loop(state, "egtpath GAVIOTA /nonexistent/tables\n"), "");
  EXPECT_EQ(tb_probe(0, -1, kqk), TB_UNKNOWN);
  tb_release();
  tb_ready = 0;
}

// ST gives every move the same time, less a margin, until LEVEL or NEW; SD
// limits the depth of game searches until NEW (LEVEL leaves it, as the
// protocol says). Each case runs its lines on from the case before.
TEST(SecondsPerMoveAndDepth, LastUntilLevelOrNew) {
  XboardState state;
  start_new_game();
  const struct {
    const char* lines;
    int32_t seconds, depth;  // the clock settings after the lines
    int32_t target, max;     // the budget of the next game search
    const char* reply;
  } cases[] = {
      // 40 moves in 5 minutes, a minute left: (600 - 20) / 40 ticks.
      {"level 40 5 0\ntime 6000\n", 0, NO_DEPTH_LIMIT, 14, 21, ""},
      {"st 1\n", 1, NO_DEPTH_LIMIT, 8, 8, ""},
      {"st 30\nsd 7\n", 30, 7, 298, 298, ""},
      {"st 0\nst x\nsd 0\nsd\n", 30, 7, 298, 298,
       "Error (command not legal)\nError (command not legal)\nError (command not legal)\n"
       "Error (unknown command): SD\n"},
      {"sd 5000\n", 30, NO_DEPTH_LIMIT, 298, 298, ""},
      {"sd 4\nlevel 40 5 0\n", 0, 4, 14, 21, ""},
      {"st 2\nnew\n", 0, NO_DEPTH_LIMIT, 14, 21, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_loop(state, c.lines), c.reply) << c.lines;
    EXPECT_EQ(state.clock.seconds_per_move, c.seconds) << c.lines;
    EXPECT_EQ(state.clock.depth_limit, c.depth) << c.lines;
    time_budget(game, state.clock, false);
    EXPECT_EQ(game.target_time, c.target) << c.lines;
    EXPECT_EQ(game.max_time, c.max) << c.lines;
    EXPECT_EQ(game.depth_limit, c.depth) << c.lines;
    // An analysis is not limited.
    time_budget(game, state.clock, true);
    EXPECT_EQ(game.depth_limit, NO_DEPTH_LIMIT) << c.lines;
  }
  start_new_game();
}

bool is_move(const std::string& line) { return line.rfind("move ", 0) == 0; }

const std::regex THINKING_LINE("([0-9]+) +(-?[0-9]+) +([0-9]+) +([0-9]+) (.*)");

struct Thinking {
  int32_t depth, score, centiseconds;
};

std::vector<Thinking> thinking_lines(const std::vector<std::string>& lines) {
  std::vector<Thinking> found;
  std::smatch m;
  for (const std::string& line : lines)
    if (std::regex_match(line, m, THINKING_LINE))
      found.push_back({std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str())});
  return found;
}

// With ST 1 the engine thinks for most of its second, on two threads and a
// table sized by MEMORY; its thinking lines give the time in real
// centiseconds, below 100 throughout (they showed 100 for every line once),
// and its move is legal.
TEST(SecondsPerMove, UsesTheSecondAndShowsRealCentiseconds) {
  const std::string directory = make_scratch_directory();
  {
    InteractiveEngine engine(directory);
    for (const char* line : {"xboard", "protover 2", "memory 36", "cores 2", "new", "random", "ics -", "st 1", "post",
                             "computer", "go"})
      engine.send(line);
    const int64_t asked = now_ms();
    const std::string move = engine.read_until(is_move, 3000 * SLOWDOWN);
    const int64_t took = now_ms() - asked;
    ASSERT_FALSE(move.empty());
    // The budget is 0.8 s; the bound above leaves room for a loaded machine
    // (the acceptance test has xboard's clock judge it).
    EXPECT_GE(took, 500);
    EXPECT_LE(took, 1500 * SLOWDOWN);
    start_new_game();
    EXPECT_EQ(play_one(move.substr(5)), PLAY_OK) << move;
    const std::vector<Thinking> thinking = thinking_lines(engine.lines());
    ASSERT_FALSE(thinking.empty());
    int32_t previous = 0;
    for (const Thinking& t : thinking) {
      EXPECT_GE(t.centiseconds, previous);
      EXPECT_LT(t.centiseconds, 100);
      previous = t.centiseconds;
    }
    EXPECT_GT(previous, 0) << "the last line of a search of most of a second";
    for (const std::string& line : engine.lines()) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    engine.send("quit");
    EXPECT_EQ(engine.finish(5000), 0);
  }
  std::filesystem::remove_all(directory);
  start_new_game();
}

// A mate is shown as 100000 + N for mate in N moves, and being mated in N
// as -100000 - N; SD stops the search at its depth.
TEST(ThinkingLines, MateScoresInMoves) {
  const struct {
    const char* fen;
    int32_t shown;
  } cases[] = {
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 100002},   // 1.Kb6 (or Kc7) and 2.Rh8 (or Ra1)
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -100001},  // 1...Kb8 2.Rh8
  };
  const std::string directory = make_scratch_directory();
  for (const auto& c : cases) {
    InteractiveEngine engine(directory);
    for (const std::string& line : {std::string("new"), std::string("force"), std::string("setboard ") + c.fen,
                                   std::string("sd 4"), std::string("post"), std::string("go")})
      engine.send(line);
    ASSERT_FALSE(engine.read_until(is_move, 10000 * SLOWDOWN).empty()) << c.fen;
    const std::vector<Thinking> thinking = thinking_lines(engine.lines());
    ASSERT_FALSE(thinking.empty()) << c.fen;
    EXPECT_EQ(thinking.back().score, c.shown) << c.fen;
    for (const Thinking& t : thinking) EXPECT_LE(t.depth, 4) << c.fen;
    engine.send("quit");
    EXPECT_EQ(engine.finish(5000), 0);
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
