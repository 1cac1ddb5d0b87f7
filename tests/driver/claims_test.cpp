/*
 * Checks the line report_outcome prints for each listed outcome code by capturing standard output
 * around one call for the move E7E8. The text can depend on the side to move in the process-wide
 * game, so the helper sets that field for the call and then puts it back.
 */
#include "tests/support/test_engine.h"
#include "driver/claims.h"

#include <gtest/gtest.h>

#include <string>

#include "board/game.h"

namespace {

std::string outcome_line(int32_t code, int32_t side_to_move) {
  const int32_t saved = game.side_to_move;
  game.side_to_move = side_to_move;
  ::testing::internal::CaptureStdout();
  report_outcome(game, code, "E7E8");
  game.side_to_move = saved;
  return ::testing::internal::GetCapturedStdout();
}

TEST(ReportOutcome, LinePerCode) {
  struct Case {
    int32_t code;
    int32_t side_to_move;
    const char* line;
  };
  // In code 2 the side to move is the mated one, so BLACK gives 1-0. Codes 0, 7 to 9 and -3 print
  // nothing.
  const Case cases[] = {
      {-2, WHITE, "Illegal move (error): E7E8\n"},
      {-1, WHITE, "Illegal move: E7E8\n"},
      {0, WHITE, ""},
      {1, BLACK, "Illegal move (promote?): E7E8\n"},
      {2, BLACK, "1-0 {White mates}\n"},
      {2, WHITE, "0-1 {Black mates}\n"},
      {3, WHITE, "1/2-1/2 {Stalemate}\n"},
      {4, BLACK, "1/2-1/2 {Triple repetition}\n"},
      {5, WHITE, "1/2-1/2 {50 moves rule}\n"},
      {6, BLACK, "1/2-1/2 {Insufficient material}\n"},
      {7, WHITE, ""},
      {8, WHITE, ""},
      {9, WHITE, ""},
      {10, WHITE, "resign\n"},
      {-3, WHITE, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome_line(c.code, c.side_to_move), c.line) << c.code;
}

}  // namespace
