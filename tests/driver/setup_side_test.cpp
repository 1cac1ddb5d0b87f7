// How an interface without FEN set-up gives a position with Black to move:
// new, force, BLACK (or WHITE), edit mode, then the clocks, the colours and
// go, in the order real xboard sends them. WHITE and BLACK name the side to
// move until the first move of the game; afterwards they only give the
// engine its colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_helpers.h"

namespace {

// rnbqk2r/pp3ppp/4pn2/2pP4/3P4/P1P2P2/4P1PP/R1BQKBNR b KQkq - as xboard's
// edit mode sends it: no White pawn on a2, so xboard says BLACK rather than
// playing a2a3 first.
constexpr const char* SETUP_FEN = "rnbqk2r/pp3ppp/4pn2/2pP4/3P4/P1P2P2/4P1PP/R1BQKBNR b KQkq -";
constexpr const char* EDIT_MEN =
    "edit\n#\nPd5\nPd4\nPa3\nPc3\nPf3\nPe2\nPg2\nPh2\nRa1\nBc1\nQd1\nKe1\nBf1\nNg1\nRh1\nc\n"
    "Ra8\nNb8\nBc8\nQd8\nKe8\nRh8\nPa7\nPb7\nPf7\nPg7\nPh7\nPe6\nNf6\nPc5\n.\n";

std::string engine_move(const std::string& output) {
  for (const std::string& line : split_lines(output))
    if (line.rfind("move ", 0) == 0) return line.substr(5);
  return "";
}

bool has_line_starting(const std::string& output, const std::string& start) {
  for (const std::string& line : split_lines(output))
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// The engine's reply must be a legal move of the side to move in the set-up
// position after the given moves.
void expect_legal_reply(const std::string& output, const std::vector<std::string>& moves_before) {
  const std::string reply = engine_move(output);
  ASSERT_FALSE(reply.empty()) << output;
  ASSERT_EQ(setup_from_fen(game, SETUP_FEN), 0);
  for (const std::string& m : moves_before) ASSERT_EQ(play_one(m), PLAY_OK) << m;
  EXPECT_EQ(play_one(reply), PLAY_OK) << "reply " << reply << "\n" << output;
  start_new_game();
}

TEST(SetUpSideToMove, XboardSessionsWithBlackToMove) {
  const std::string head = std::string("xboard\nprotover 2\nnew\nforce\nblack\n") + EDIT_MEN;
  // The engine plays White: Black's move comes first, then WHITE (which no
  // longer changes the side to move) and go.
  const ProcessResult white = run_engine(head + "time 1000\notim 1000\nf6d5\nwhite\ngo\n");
  EXPECT_FALSE(has_line_starting(white.output, "Illegal move")) << white.output;
  expect_legal_reply(white.output, {"f6d5"});
  // The engine plays Black: WHITE then BLACK before any move, then go.
  const ProcessResult black = run_engine(head + "computer\nwhite\ntime 1000\notim 1000\nblack\ngo\n");
  expect_legal_reply(black.output, {});
}

TEST(SetUpSideToMove, OnlyTheColourChangesOnceAMoveIsPlayed) {
  // After e2e4 Black is to move; WHITE makes the engine play Black and go
  // answers for Black.
  const ProcessResult result = run_engine("new\nforce\ne2e4\nwhite\ngo\n");
  const std::string reply = engine_move(result.output);
  ASSERT_FALSE(reply.empty()) << result.output;
  start_new_game();
  ASSERT_EQ(play_one("e2e4"), PLAY_OK);
  EXPECT_EQ(play_one(reply), PLAY_OK) << reply;
  start_new_game();
}

TEST(SetUpSideToMove, GameLevelRules) {
  start_new_game();
  EXPECT_TRUE(set_side_to_move(game, BLACK));
  EXPECT_EQ(game.side_to_move, BLACK);
  EXPECT_TRUE(root_moves_hold(make_move(square_named("e7"), square_named("e5"))));
  EXPECT_FALSE(root_moves_hold(make_move(square_named("e2"), square_named("e4"))));
  EXPECT_TRUE(set_side_to_move(game, WHITE));
  EXPECT_TRUE(root_moves_hold(make_move(square_named("e2"), square_named("e4"))));
  ASSERT_EQ(play_one("e2e4"), PLAY_OK);
  EXPECT_FALSE(set_side_to_move(game, WHITE));
  EXPECT_EQ(game.side_to_move, BLACK);

  // White in check with Black to move is no position to play from.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/r3K3 w - -"), 0);
  EXPECT_TRUE(set_side_to_move(game, BLACK));
  EXPECT_EQ(game.game_over, 1);
  EXPECT_TRUE(legal_root_moves().empty());
  // Back with White to move it is legal again.
  EXPECT_TRUE(set_side_to_move(game, WHITE));
  EXPECT_EQ(game.game_over, 0);
  EXPECT_FALSE(legal_root_moves().empty());
  start_new_game();
}

}  // namespace
