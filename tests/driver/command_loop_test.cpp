// The command loop, driven through the engine's real standard input and
// output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/command_loop.h"
#include "tests/support/test_engine.h"
#include "tests/support/engine_process.h"

namespace {

// First output line of a session, even when no input comes; it is compared on its own and stripped
// before the answers are checked.
const std::string BANNER = "Trevask 0.01, a chess engine for xboard-compatible interfaces";
// One output line, though written as two literals: the compiler joins them, and the blank that
// ends the first keeps ics=1 apart from variants.
const std::string FEATURES =
    "feature myname=\"Trevask 0.01a\" setboard=1 memory=1 smp=1 egt=\"gaviota\" sigint=0 ping=1 name=1 analyze=1 ics=1 "
    "variants=\"normal,fischerandom\" done=1";

struct SessionCase {
  const char* name;
  std::string input;
  std::vector<std::string> expected;  // output lines after the banner
};

// gtest finds this overload through the namespace of SessionCase and uses it in failure messages;
// without it the parameter would be printed as raw bytes.
void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class CommandLoopSession : public ::testing::TestWithParam<SessionCase> {};

// Each case gets its own engine run, so no setting carries over from one case to the next. The
// whole list of lines is compared: an unexpected extra line fails a case just as a missing one
// does.
TEST_P(CommandLoopSession, AnswersExactly) {
  const SessionCase& c = GetParam();
  const ProcessResult result = run_engine(c.input);
  ASSERT_EQ(result.status, 0);
  std::vector<std::string> lines = split_lines(result.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), BANNER);
  lines.erase(lines.begin());
  EXPECT_EQ(lines, c.expected);
}

// The case name becomes part of the gtest name, so it must be unique and hold only letters, digits
// and underscores. Of the five level lines, the three valid ones print nothing and the last two
// give the two errors. In the overlong case 205 characters are sent; the refusal echoes 151 of
// them, PING, a blank and 146 nines, and the rest is dropped, so ping 5 is answered normally.
INSTANTIATE_TEST_SUITE_P(
    Protocol, CommandLoopSession,
    ::testing::Values(
        SessionCase{"feature_line", "xboard\nprotover 2\naccepted myname\n", {FEATURES}},
        SessionCase{"ping_pong", "ping 7\nPING\nping 12345678901234567890\n",
                    {"pong 7", "pong", "pong 12345678901234567890"}},
        SessionCase{"unknown_commands", "go \nprotover 3\nhello there\n",
                    {"Error (unknown command): GO ", "Error (unknown command): PROTOVER 3",
                     "Error (unknown command): HELLO THERE"}},
        SessionCase{"level_forms_and_error",
                    "level 40 5 0\nlevel 0 2 12\nlevel 40 0:30 0\nlevel\nlevel x y\nping 1\n",
                    {"Error (command not legal)", "Error (command not legal)", "pong 1"}},
        SessionCase{"settings_are_silent",
                    "force\npost\nnopost\nhard\neasy\nwhite\nblack\ntime 995\notim 0\nexit\n"
                    "name Crafty 23\n",
                    {}},
        // What interfaces send at the start of a game, and a draw offer
        // (declined by saying nothing).
        SessionCase{"game_start_commands_are_silent",
                    "random\ncomputer\nics -\nics freechess.org\nics\nrating 2600 1500\ndraw\nhint\nbk\n"
                    "memory 64\ncores 1\negtpath nalimov /tmp\nping 1\n",
                    {"pong 1"}},
        // Not offered: node-rate timing and pausing are refused as the
        // protocol asks of an engine without them.
        SessionCase{"nps_and_pause_are_unknown", "nps 100000\npause\nresume\n",
                    {"Error (unknown command): NPS 100000", "Error (unknown command): PAUSE",
                     "Error (unknown command): RESUME"}},
        SessionCase{"quit_ends_the_loop", "ping 1\nquit\nping 2\n", {"pong 1"}},
        SessionCase{"end_of_input_without_newline", "ping 3", {"pong 3"}},
        SessionCase{"crlf_lines", "ping 4\r\nprotover 2\r\n", {"pong 4", FEATURES}},
        SessionCase{"overlong_line_is_refused_whole",
                    "ping " + std::string(200, '9') + "\nping 5\n",
                    {"Error (unknown command): PING " + std::string(146, '9'), "pong 5"}}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

TEST(CommandLoopSession, EmptyInputEndsWithStatusZero) {
  const ProcessResult result = run_engine("");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(split_lines(result.output), std::vector<std::string>{BANNER});
}

// The clock commands, on the parsing functions themselves.
struct LevelCase {
  const char* arguments;
  bool accepted;
  int32_t moves, base, increment;
};

TEST(Level, ReadsAllThreeForms) {
  // The base is given in minutes, optionally with seconds, and stored in seconds: 5:30 gives 5 *
  // 60 + 30 = 330. 99999999 minutes do not fit in 32 bits that way and saturate. A lone 40 is
  // refused, yet its move count has been stored by then.
  const LevelCase cases[] = {
      {" 40 5 0", true, 40, 300, 0},     {" 0 2 12", true, 0, 120, 12},
      {" 40 0:30 0", true, 40, 30, 0},   {" 40 5:30", true, 40, 330, 0},
      {" 40 5", true, 40, 300, 0},       {" 1 1:", true, 1, 60, 0},
      {"", false, 0, 0, 0},              {" X", false, 0, 0, 0},
      {" 40", false, 40, 0, 0},          {" 1 99999999 0", true, 1, INT32_MAX, 0},
  };
  for (const LevelCase& c : cases) {
    ClockSettings clock;
    // Starts at 7 so that the expected 0 shows the increment being reset, even by refused
    // arguments.
    clock.level_increment = 7;
    EXPECT_EQ(set_level(clock, c.arguments), c.accepted) << c.arguments;
    EXPECT_EQ(clock.level_moves, c.moves) << c.arguments;
    EXPECT_EQ(clock.level_base, c.base) << c.arguments;
    EXPECT_EQ(clock.level_increment, c.increment) << c.arguments;
  }
}

TEST(Level, FailureKeepsFieldsConvertedBeforeIt) {
  ClockSettings clock;
  clock.level_moves = 5;
  clock.level_base = 77;
  EXPECT_FALSE(set_level(clock, " 12 X"));
  EXPECT_EQ(clock.level_moves, 12);
  EXPECT_EQ(clock.level_base, 77);
}

// The number is divided by ten, truncating toward zero: 995 gives 99 and -25 gives -2. Zero, or a
// word without a number, leaves the clock as it was.
TEST(Clock, TimeAndOtimInTenths) {
  ClockSettings clock;
  set_clock(clock, "TIME 995");
  EXPECT_EQ(clock.own_clock, 99);
  set_clock(clock, "TIME 0");
  EXPECT_EQ(clock.own_clock, 99);
  set_clock(clock, "TIME NONE");
  EXPECT_EQ(clock.own_clock, 99);
  set_clock(clock, "TIME -25");
  EXPECT_EQ(clock.own_clock, -2);
  set_clock(clock, "OTIM 12345");
  EXPECT_EQ(clock.opponent_clock, 1234);
  EXPECT_EQ(clock.own_clock, -2);
}

// The names are searched for anywhere in the text, in upper case only. The loop upper-cases its
// line first, which is why the lower-case gnu-crafty in the next test counts.
TEST(Name, DrawishOpponents) {
  EXPECT_TRUE(opponent_wants_draw_score(" CRAFTY-23.4"));
  EXPECT_TRUE(opponent_wants_draw_score(" MY RUFFIAN"));
  EXPECT_TRUE(opponent_wants_draw_score("YACE"));
  EXPECT_FALSE(opponent_wants_draw_score(" CRAFT"));
  EXPECT_FALSE(opponent_wants_draw_score(" crafty"));
}

}  // namespace

namespace {

TEST(Name, CraftySetsTheDrawScoreOtherNamesLeaveIt) {
  Engine& engine = test_engine();
  XboardState state;
  // The engine is shared with other tests, so the score is set here and put back to 0 at the end.
  engine.draw_score.store(0);
  char other[] = "name Stranger\n";
  // One byte less than the array, so that the terminating NUL stays out of the stream.
  std::FILE* input = fmemopen(other, sizeof other - 1, "r");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(run_command_loop(engine, state, input), 0);
  std::fclose(input);
  EXPECT_EQ(engine.draw_score.load(), 0);

  char crafty[] = "name gnu-crafty 20\n";
  input = fmemopen(crafty, sizeof crafty - 1, "r");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(run_command_loop(engine, state, input), 0);
  std::fclose(input);
  EXPECT_EQ(engine.draw_score.load(), 100);
  engine.draw_score.store(0);
}

}  // namespace

namespace {

// The clock commands through the loop's own input stream.
TEST(ClockCommands, LevelAndTimeThroughTheLoop) {
  XboardState state;
  // The conversions seen end to end: 995 gives 99, the later 0 is ignored, 6000 gives 600, and 5
  // minutes give 300 seconds.
  char lines[] = "level 40 5 0\ntime 995\ntime 0\notim 6000\n";
  std::FILE* input = fmemopen(lines, sizeof lines - 1, "r");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(run_command_loop(test_engine(), state, input), 0);
  std::fclose(input);
  EXPECT_EQ(state.clock.level_moves, 40);
  EXPECT_EQ(state.clock.level_base, 300);
  EXPECT_EQ(state.clock.level_increment, 0);
  EXPECT_EQ(state.clock.own_clock, 99);
  EXPECT_EQ(state.clock.opponent_clock, 600);
}

}  // namespace
