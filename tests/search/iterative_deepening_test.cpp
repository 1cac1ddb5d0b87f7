// Iterative deepening at the root: the depth limit, single replies, mates
// ending the deepening, the +1 rule, the book step and the root-list
// helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// A reporter that keeps what the search told it.
struct RecordingReporter final : SearchReporter {
  void thinking(const ThinkingReport& report) override { lines.push_back(report); }
  void book_move(Move move, uint32_t) override { book_moves.push_back(move); }
  std::vector<ThinkingReport> lines;
  std::vector<Move> book_moves;
};

TEST(IterativeDeepening, ABookMoveIsFlaggedAndReportedWithoutASearch) {
  search_test::reset_search_state();
  ASSERT_EQ(setup_from_fen(game, START), 0);
  const Move planted = make_move(square_named("d2"), square_named("d4"));
  SearchLimits limits;
  limits.depth_limit = 8;
  limits.book = [planted](MoveList& list, const Position&) {
    for (int32_t i = 0; list[i] != 0; ++i)
      if ((list[i] & MOVE_MASK) == planted) {
        std::swap(list[0], list[i]);
        return 1;
      }
    return 0;
  };
  RecordingReporter reporter;
  load_search_position(game);
  const SearchResult result = test_engine().search(game.side_to_move, game.root_moves, limits, game.search_position,
                                                   game.repetitions.data(), reporter);
  EXPECT_TRUE(result.from_book);
  EXPECT_EQ(result.best, planted);
  EXPECT_EQ(game.root_moves[0] & MOVE_MASK, planted);
  EXPECT_EQ(result.score, NO_SCORE);
  EXPECT_EQ(search_test::main_worker().root_score.load(), NO_SCORE);
  EXPECT_EQ(reporter.book_moves, std::vector<Move>{planted});
  EXPECT_TRUE(reporter.lines.empty());
  EXPECT_EQ(search_test::main_worker().node_count.load(), 1u);
  EXPECT_EQ(search_test::main_worker().iteration_depth.load(), 0);
}

TEST(IterativeDeepening, ASearchedMoveIsNeverFlaggedAsABookMove) {
  // A searched move may score exactly 1 (an equal score lifted by one to
  // rank a new best move above the old); only the flag tells a book move.
  search_test::reset_search_state();
  ASSERT_EQ(setup_from_fen(game, START), 0);
  SearchLimits limits;
  limits.depth_limit = 3;
  limits.book = [](MoveList&, const Position&) { return 0; };
  RecordingReporter reporter;
  load_search_position(game);
  const SearchResult result = test_engine().search(game.side_to_move, game.root_moves, limits, game.search_position,
                                                   game.repetitions.data(), reporter);
  EXPECT_FALSE(result.from_book);
  EXPECT_EQ(result.depth, 3);
  ASSERT_FALSE(reporter.lines.empty());
  EXPECT_EQ(reporter.lines.back().depth, 3);
  EXPECT_EQ(reporter.lines.back().score, result.score);
  EXPECT_EQ(reporter.lines.back().pv[0] & MOVE_MASK, result.best);
}

// A search of the Game's position (set up from fen) with the limits given,
// its reports kept.
SearchResult search_with(const char* fen, const SearchLimits& limits, RecordingReporter& reporter) {
  search_test::reset_search_state();
  EXPECT_EQ(setup_from_fen(game, fen), 0) << fen;
  load_search_position(game);
  return test_engine().search(game.side_to_move, game.root_moves, limits, game.search_position,
                              game.repetitions.data(), reporter);
}

// An analysis goes on deepening where a search that plays its move stops:
// past a mate (the one above stops at depth 1), with a single legal move
// (searched to depth 2 otherwise), and with the other lines of a search of
// several lines, which a mate on the first line used to leave at depth 1.
TEST(IterativeDeepening, AnAnalysisDeepensToItsDepthLimit) {
  const struct {
    const char* fen;
    int32_t pv_lines;
    int32_t depth_limit;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, 6},
      {"6k1/8/8/8/8/8/6P1/r6K w - - 0 1", 1, 7},
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 3, 5},
  };
  for (const auto& c : cases) {
    SearchLimits limits;
    limits.analysis = true;
    limits.depth_limit = c.depth_limit;
    limits.pv_lines = c.pv_lines;
    RecordingReporter reporter;
    const SearchResult result = search_with(c.fen, limits, reporter);
    EXPECT_EQ(result.depth, c.depth_limit) << c.fen;
    // Every line is seen at the last depth.
    for (int32_t line = 1; line <= c.pv_lines; ++line)
      EXPECT_TRUE(std::any_of(reporter.lines.begin(), reporter.lines.end(),
                              [&](const ThinkingReport& r) { return r.depth == c.depth_limit && r.line == line; }))
          << c.fen << " line " << line;
  }
}

// Past a mate the iterations search with the whole window: the mate in one
// keeps its score at every depth.
TEST(IterativeDeepening, AnAnalysisKeepsTheMateScoreAtEveryDepth) {
  SearchLimits limits;
  limits.analysis = true;
  limits.depth_limit = 6;
  RecordingReporter reporter;
  const SearchResult result = search_with("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", limits, reporter);
  EXPECT_EQ(result.score, 32699);
  EXPECT_EQ(format_move(result.best), "d1d8");
  std::vector<int32_t> depths;
  for (const ThinkingReport& r : reporter.lines) {
    EXPECT_EQ(r.score, 32699) << r.depth;
    if (depths.empty() || depths.back() != r.depth) depths.push_back(r.depth);
  }
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// The moves of a reported line, played from fen in a Game of their own:
// how many were legal one after the other.
int32_t legal_moves_of(const char* fen, const PvLine& pv) {
  Game checker;
  create_game(checker);
  int32_t n = 0;
  if (setup_from_fen(checker, fen) == 0)
    while (n < PV_LENGTH && pv[static_cast<size_t>(n)] != 0 && play_move(checker, pv[static_cast<size_t>(n)]) >= 0)
      ++n;
  destroy_game(checker);
  return n;
}

int32_t moves_of(const PvLine& pv) {
  int32_t n = 0;
  while (n < PV_LENGTH && pv[static_cast<size_t>(n)] != 0) ++n;
  return n;
}

// A new best root move is shown at once with the bound of its null-window
// search, below which the search holds no line: the line shown goes on with
// the reply that refuted the move before, and from the table after it. Every
// line shown is legal, and none is shorter than three moves from depth 6 on.
// (A change of search behaviour may move the new best moves of this
// example, which has some at depths 6 to 8.)
TEST(IterativeDeepening, ANewBestMoveShowsALineBelowIt) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  SearchLimits limits;
  limits.depth_limit = 8;
  RecordingReporter reporter;
  search_with(fen, limits, reporter);
  int32_t bound_lines = 0;
  for (const ThinkingReport& r : reporter.lines) {
    EXPECT_EQ(legal_moves_of(fen, r.pv), moves_of(r.pv)) << r.depth;
    if (r.depth < 6) continue;
    EXPECT_GE(moves_of(r.pv), 3) << r.depth;
    bound_lines += r.bound == SCORE_LOWER_BOUND;
  }
  EXPECT_GT(bound_lines, 0);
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
  SearchWorker& w = search_test::main_worker();
  PvNode* n = w.pv.chain(1);
  for (Move m : line) {
    n->move = m;
    n = n->next;
  }
  n->move = 0;
  publish_pv(w);
  {
    LockGuard guard(w.pv_lock);
    EXPECT_EQ(w.stored_pv[0], line[0]);
    EXPECT_EQ(w.stored_pv[2], line[2]);
    EXPECT_EQ(w.stored_pv[3], 0u);
    EXPECT_EQ(w.display_pv, w.stored_pv);
  }
  clear_pv(w);
  {
    LockGuard guard(w.pv_lock);
    EXPECT_EQ(w.stored_pv[0], 0u);
    EXPECT_EQ(w.display_pv[0], line[0]);  // what the interface was shown stays
  }
  for (int32_t k = 1; k <= PV_MAX_PLY; ++k) EXPECT_EQ(w.pv.chain(k)->move, 0u);
}

// The line the engine expects (for pondering and UCI's ponder move): the
// stored variation, unless that holds the move alone and the line shown for
// the same move goes on.
TEST(PrincipalVariation, TheExpectedLineIsTheShownOneWhereTheStoredHoldsTheMoveAlone) {
  const Move e4 = 0x0000071C, e5 = 0x00000934, nf3 = 0x00000546, d4 = 0x000006DB;
  const struct {
    std::vector<Move> stored, shown, expected;
  } cases[] = {
      {{e4}, {e4, e5, nf3}, {e4, e5, nf3}},
      {{e4, e5}, {e4, e5, nf3}, {e4, e5}},
      {{e4}, {d4, e5}, {e4}},
      {{}, {e4, e5}, {}},
  };
  SearchWorker& w = search_test::main_worker();
  const auto line_of = [](const std::vector<Move>& moves) {
    PvLine line = {};
    for (size_t i = 0; i < moves.size(); ++i) line[i] = moves[i];
    return line;
  };
  for (const auto& c : cases) {
    {
      LockGuard guard(w.pv_lock);
      w.stored_pv = line_of(c.stored);
      w.display_pv = line_of(c.shown);
    }
    EXPECT_EQ(expected_line(w), line_of(c.expected)) << c.stored.size() << " " << c.shown.size();
  }
  clear_pv(w);
}

}  // namespace
