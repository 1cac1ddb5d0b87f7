// Iterative deepening at the root: the depth limit, single replies, mates
// ending the deepening, the +1 rule, the book step, the root-list helpers
// and the thinking and stat01 lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/clock.h"
#include "search/pv_lists.h"
#include "tests/support/game_helpers.h"
#include "tests/support/search_helpers.h"

namespace {

using search_test::search_fen;

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

int32_t score_in_list(Move move) {
  for (int32_t i = 0; game.root_moves[i] != 0; ++i)
    if ((game.root_moves[i] & MOVE_MASK) == move) return move_score(game.root_moves[i]);
  return 99999;
}

TEST(IterativeDeepening, StopsAtTheDepthLimitAndReportsIt) {
  for (int32_t limit : {1, 3, 5}) {
    const auto run = search_fen(START, limit);
    EXPECT_EQ(run.depth, limit);
    EXPECT_NE(run.score, NO_SCORE);
    EXPECT_TRUE(root_moves_hold(run.best));
  }
}

TEST(IterativeDeepening, ASingleLegalReplyIsSearchedToDepthTwoOnly) {
  // The king on h1, in check from the rook on a1, has h2 only.
  const auto run = search_fen("6k1/8/8/8/8/8/6P1/r6K w - - 0 1", 20);
  EXPECT_EQ(run.depth, 2);
  EXPECT_EQ(format_move(run.best), "h1h2");
}

TEST(IterativeDeepening, AMateScoreEndsTheDeepening) {
  const auto run = search_fen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 20);
  EXPECT_EQ(run.score, 32699);
  EXPECT_EQ(run.depth, 1);
}

TEST(IterativeDeepening, ANewBestMoveWithTheOldScoreRanksAboveIt) {
  // At depth 4 castling scores -132 first; d5xc4 then passes the null
  // window but confirms exactly -132, and is scored -131 so that it ranks
  // first. (A change of search behaviour may move this example.)
  const auto run = search_fen("r2qk2r/pb1nbppp/1pp1pn2/3p4/2PP4/1PN1PN2/PB1QBPPP/R3K2R b KQkq - 0 9", 4);
  EXPECT_EQ(format_move(run.best), "d5c4");
  EXPECT_EQ(run.score, -131);
  EXPECT_EQ(score_in_list(BLACK_CASTLE_KING_SIDE), -132);
}

Move planted_book_move = 0;
int32_t fake_book(MoveList& list, const Position&) {
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & MOVE_MASK) == planted_book_move) {
      std::swap(list[0], list[i]);
      return 1;
    }
  return 0;
}

TEST(IterativeDeepening, ABookMoveReturnsOneWithItsThinkingLine) {
  search_test::reset_search_state();
  ASSERT_EQ(setup_from_fen(game, START), 0);
  planted_book_move = make_move(square_named("d2"), square_named("d4"));
  book_probe_hook = fake_book;
  post_enabled.store(1);
  testing::internal::CaptureStdout();
  const auto run = search_test::search_game_position(8);
  const std::string out = testing::internal::GetCapturedStdout();
  book_probe_hook = nullptr;
  post_enabled.store(0);
  EXPECT_EQ(run.score, 1);
  EXPECT_EQ(run.best, planted_book_move);
  EXPECT_EQ(root_score.load(), NO_SCORE);
  EXPECT_EQ(out, "2   0   100       0 d2d4 \n");
  EXPECT_EQ(node_count.load(), 1u);
  EXPECT_EQ(iteration_depth.load(), 0);
}

TEST(RootList, SortingIsStableAndResetMarksEveryEntryUnsearched) {
  MoveList list{};
  const Move a = 0x0111, b = 0x0222, c = 0x0333, d = 0x0444 | ILLEGAL;
  list[0] = with_score(a, 5);
  list[1] = with_score(b, 9);
  list[2] = with_score(c, 5);
  list[3] = with_score(d, -32767);
  list[4] = 0;
  sort_root_moves(list);
  EXPECT_EQ(list[0] & MOVE_MASK, b);
  EXPECT_EQ(list[1] & MOVE_MASK, a);  // earlier of the two 5s stays first
  EXPECT_EQ(list[2] & MOVE_MASK, c);
  EXPECT_EQ(list[3] & MOVE_MASK, d);
  reset_root_scores(list);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(move_score(list[i]), -32767);
  move_to_front(c, list);
  EXPECT_EQ(list[0] & MOVE_MASK, c);
  EXPECT_EQ(list[2] & MOVE_MASK, b);
}

TEST(RootList, SingleReplyBringsTheOnlyLegalMoveFirst) {
  MoveList list{};
  list[0] = 0x0111 | ILLEGAL;
  list[1] = 0x0222;
  list[2] = 0x0333 | ILLEGAL;
  list[3] = 0;
  EXPECT_TRUE(single_reply(list));
  EXPECT_EQ(list[0], 0x0222u);
  list[2] = 0x0333;
  EXPECT_FALSE(single_reply(list));
}

TEST(RootList, MateScoresAreThoseFrom32001To32700) {
  EXPECT_FALSE(is_mate_score(32000));
  EXPECT_TRUE(is_mate_score(32001));
  EXPECT_TRUE(is_mate_score(-32700));
  EXPECT_FALSE(is_mate_score(32761));
  EXPECT_FALSE(is_mate_score(-32767));
}

TEST(PrincipalVariation, PublishedFromTheFirstChainAndClearedWithIt) {
  // Chain 1 reads e2e4 e7e5 g1f3, then the 0 that ends it.
  const Move line[] = {0x0000071C, 0x00000934, 0x00000546};
  PvNode* n = pv_chain[1];
  for (Move m : line) {
    n->move = m;
    n = n->next;
  }
  n->move = 0;
  publish_pv();
  {
    LockGuard guard(pv_lock);
    EXPECT_EQ(stored_pv[0], line[0]);
    EXPECT_EQ(stored_pv[2], line[2]);
    EXPECT_EQ(stored_pv[3], 0u);
    EXPECT_EQ(display_pv, stored_pv);
  }
  clear_pv();
  {
    LockGuard guard(pv_lock);
    EXPECT_EQ(stored_pv[0], 0u);
    EXPECT_EQ(display_pv[0], line[0]);  // what the interface was shown stays
  }
  for (int32_t k = 1; k <= PV_MAX_PLY; ++k) EXPECT_EQ(pv_chain[k]->move, 0u);
}

TEST(ThinkingLine, FormatsDepthCentipawnsCentisecondsNodesAndTheVariation) {
  {
    LockGuard guard(pv_lock);
    display_pv.fill(0);
    display_pv[0] = make_move(square_named("e2"), square_named("e4"));
    display_pv[1] = BLACK_CASTLE_KING_SIDE;
    display_pv[2] = make_move(square_named("a7"), square_named("a8"), PROMOTE_KNIGHT);
  }
  node_count.store(1500);
  post_enabled.store(1);
  struct Case {
    int32_t depth, score;
    uint32_t seconds;
    const char* head;
  };
  const Case cases[] = {
      {5, -7, 0, "5  -1   100    1000 "},  // truncation toward zero; never less than 100
      {12, 3, 1, "12   0   100    1000 "},
      {7, 401, 12, "7 100  1200    1000 "},
      {2, -32699, 3, "2 -8174   300    1000 "},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    print_thinking_line(c.depth, c.score, 500, c.seconds);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.head) + "e2e4 O-O a7a8N \n");
  }
  post_enabled.store(0);
  testing::internal::CaptureStdout();
  print_thinking_line(5, 0, 0, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ThinkingLine, Stat01ShowsTheSearchProgressWhateverPostSays) {
  post_enabled.store(0);
  node_count.store(4321);
  iteration_depth.store(6);
  root_moves_left.store(11);
  root_move_count.store(20);
  current_root_move.store(make_move(square_named("g1"), square_named("f3")));
  search_start_tick.store(tick_ms());
  testing::internal::CaptureStdout();
  print_stat01();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex("stat01: [0-9]+ 4321 6 11 20 g1f3\n"))) << out;
}

}  // namespace
