// The xboard lines of a search: the thinking line, the book move's line and
// the stat01 status line.
#include "driver/thinking_output.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/clock.h"
#include "tests/support/game_helpers.h"
#include "tests/support/search_helpers.h"

namespace {

PvLine sample_line() {
  PvLine pv = {};
  pv[0] = make_move(square_named("e2"), square_named("e4"));
  pv[1] = BLACK_CASTLE_KING_SIDE;
  pv[2] = make_move(square_named("a7"), square_named("a8"), PROMOTE_KNIGHT);
  return pv;
}

TEST(ThinkingLine, FormatsDepthCentipawnsCentisecondsNodesAndTheVariation) {
  struct Case {
    int32_t depth, score;
    uint32_t elapsed_ms;
    const char* head;
  };
  const Case cases[] = {
      {5, -7, 0, "5  -1     0    1000 "},  // truncation toward zero; the real time, 0 at first
      {12, 3, 1999, "12   0   199    1000 "},
      {7, 401, 12000, "7 100  1200    1000 "},
      {3, 0, 9, "3   0     0    1000 "},
      {4, 0, 10, "4   0     1    1000 "},
      {2, -32698, 3500, "2 -100001   350    1000 "},  // mated in one move
  };
  XboardReporter reporter;
  reporter.post_enabled.store(1);
  for (const Case& c : cases) {
    ThinkingReport report;
    report.depth = c.depth;
    report.score = c.score;
    report.nodes = 1000;
    report.elapsed_ms = c.elapsed_ms;
    report.pv = sample_line();
    testing::internal::CaptureStdout();
    reporter.thinking(report);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.head) + "e2e4 O-O a7a8N \n");
  }
  // Node counts past 32 bits are shown whole.
  EXPECT_EQ(thinking_line(20, 0, uint64_t{5000000000}, 100000, sample_line()),
            "20   0 100000 5000000000 e2e4 O-O a7a8N \n");
  reporter.post_enabled.store(0);
  testing::internal::CaptureStdout();
  reporter.thinking(ThinkingReport{});
  reporter.book_move(make_move(square_named("d2"), square_named("d4")), 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Centipawns, and mates in the protocol's form: a side mated at ply p scores
// p - 32700, and mate in N moves shows as 100000 + N.
TEST(ThinkingLine, MateScoresInMovesAsTheProtocolWantsThem) {
  const struct {
    int32_t score, shown;
  } cases[] = {
      {32699, 100001},    // the root side mates with its move
      {32697, 100002},    // ... with its second
      {-32698, -100001},  // the root side is mated after its move
      {-32696, -100002},
      {-32700, -100000},  // mated already
      {32001, 100350},    // the deepest mate score
      {32000, 8000},      // no mate: centipawns
      {-32000, -8000},
      {-7, -1},
      {32761, 8190},      // no score known (a book move's)
  };
  for (const auto& c : cases) EXPECT_EQ(xboard_score(c.score), c.shown) << c.score;
}

TEST(ThinkingLine, ABookMoveShowsDepthTwoScoreZeroTheLookupTimeAndNoNodes) {
  XboardReporter reporter;
  reporter.post_enabled.store(1);
  testing::internal::CaptureStdout();
  reporter.book_move(make_move(square_named("d2"), square_named("d4")), 57);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "2   0     5       0 d2d4 \n");
}

// An analysis of a position without a legal move: depth 0, the mated
// side's score or the stalemate's, no time, nodes or moves; its status line
// the time since it began and nothing else.
TEST(ThinkingLine, AFinishedGameShowsItsScoreAndTheStatusLineItsTime) {
  XboardReporter reporter;
  reporter.post_enabled.store(1);
  testing::internal::CaptureStdout();
  reporter.finished_game(-MATE_SCORE);
  reporter.finished_game(0);
  reporter.post_enabled.store(0);
  reporter.finished_game(-MATE_SCORE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 -100000     0       0 \n0   0     0       0 \n");
  testing::internal::CaptureStdout();
  print_finished_stat01(tick_ms() - 1234);
  const std::string status = testing::internal::GetCapturedStdout();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(status, m, std::regex("stat01: ([0-9]+) 0 0 0 0\n"))) << status;
  EXPECT_GE(std::stoi(m[1]), 123);
  EXPECT_LT(std::stoi(m[1]), 1234);
}

TEST(ThinkingLine, Stat01ShowsTheSearchProgressWhateverPostSays) {
  SearchWorker& w = search_test::main_worker();
  w.node_count.store(4321);
  w.iteration_depth.store(6);
  w.root_moves_left.store(11);
  w.root_move_count.store(20);
  w.current_root_move.store(make_move(square_named("g1"), square_named("f3")));
  w.search_start_tick.store(tick_ms());
  testing::internal::CaptureStdout();
  print_stat01(test_engine());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex("stat01: [0-9]+ 4321 6 11 20 g1f3\n"))) << out;
  // Past 32 bits the count is shown whole.
  w.node_count.store(uint64_t{1} << 33);
  testing::internal::CaptureStdout();
  print_stat01(test_engine());
  const std::string wide = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(wide, std::regex("stat01: [0-9]+ 8589934592 6 11 20 g1f3\n"))) << wide;
  w.node_count.store(0);
}

}  // namespace
