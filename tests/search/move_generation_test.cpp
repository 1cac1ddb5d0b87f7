// The search's generators and orderings: the quiescence list, the frontier
// selection, the full ordering and the table updates behind it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "search/move_generation.h"
#include "tests/support/game_helpers.h"
#include "tests/support/search_helpers.h"

namespace {

// The ordering tables the generators read here.
OrderingTables ordering;

Move square_move(const char* from, const char* to, Move kind = NORMAL) {
  return make_move(square_named(from), square_named(to), kind);
}

// Moves of a list by their coordinate text, with their scores.
std::map<std::string, uint32_t> scores_of(const Move* list) {
  std::map<std::string, uint32_t> scores;
  for (const Move* m = list; *m != 0; ++m) scores[format_move(*m & MOVE_MASK)] = *m >> 16;
  return scores;
}

Position root_of(const char* fen) {
  EXPECT_EQ(setup_from_fen(game, fen), 0) << fen;
  return search_test::prepared_root(game.side_to_move);
}

TEST(GenerateCaptures, QueenPromotionsAndCapturesOnlyScoredByGain) {
  // The b7 pawn can push to b8 or take the rook on a8; the c5 pawn may take
  // d6 en passant after d7-d5 but never does so here; the rook takes the
  // knight on h4; the king takes nothing.
  const Position p = root_of("r3k3/1P6/8/2Pp4/7n/8/8/4K2R w - - 0 1");
  MoveList list;
  generate_captures<WHITE>(p, board_sets_of(p), list.data());
  const auto scores = scores_of(list.data());
  const std::map<std::string, uint32_t> expected = {
      {"b7b8Q", 103},
      {"b7a8Q", 103},
      // knight 1400 - rook 2200 = -800 -> (-800 >> 4) / 25 = -2, + 10
      {"h1h4", 8},
  };
  EXPECT_EQ(scores, expected);
}

TEST(GenerateMoves, EnPassantOnlyAfterTheDoubleStepFromBesideTheArrival) {
  ASSERT_EQ(setup_from_fen(game, "4k3/3p4/8/2P1P3/8/8/8/4K3 b - - 0 1"), 0);
  ASSERT_EQ(play_one("d7d5"), 0);
  const Position p = search_test::prepared_root(WHITE);
  MoveList list;
  generate_moves<WHITE>(p, board_sets_of(p), square_move("d7", "d5"), list.data());
  std::vector<std::string> en_passant;
  for (const Move* m = list.data(); *m != 0; ++m)
    if (move_kind(*m) == EN_PASSANT) en_passant.push_back(format_move(*m));
  EXPECT_EQ(en_passant, (std::vector<std::string>{"c5d6", "e5d6"}));
  // The same position reached by a single step allows none.
  generate_moves<WHITE>(p, board_sets_of(p), square_move("d6", "d5"), list.data());
  for (const Move* m = list.data(); *m != 0; ++m) EXPECT_NE(move_kind(*m), EN_PASSANT);
}

TEST(GenerateMoves, CastlingIsListedInCheckAndTheChildRefusesIt) {
  // The rook on e8 checks the White king; castling is still listed.
  const Position p = root_of("4r1k1/8/8/8/8/8/8/4K2R w K - 0 1");
  MoveList list;
  generate_moves<WHITE>(p, board_sets_of(p), 0, list.data());
  bool listed = false;
  for (const Move* m = list.data(); *m != 0; ++m) listed |= *m == WHITE_CASTLE_KING_SIDE;
  EXPECT_TRUE(listed);
  search_test::reset_search_state();
  EXPECT_EQ(search_black(search_test::main_worker(), WHITE_CASTLE_KING_SIDE, CHECK_LEGAL, 3 * DEPTH_UNIT, -32767, 32767, p), ILLEGAL_MOVE_SCORE);
}

TEST(FrontierSelection, QuietMovesOnlyWithTwoPliesLeft) {
  // White: queen d1 (d1-d7 ends next to the king on e8), pawn b7 (quiet
  // promotions), pawn g6 takes h7, knight b1.
  const char* fen = "4k3/1P5p/6P1/8/8/8/8/1N1QK3 w - - 0 1";
  const Position p = root_of(fen);
  MoveList list;
  generate_moves<WHITE>(p, board_sets_of(p), 0, list.data());
  MoveList two = list;
  select_frontier_moves<WHITE>(two.data(), 0, 0, true, p, ordering);
  const auto with_quiet = scores_of(two.data());
  EXPECT_EQ(with_quiet.at("b7b8Q"), 2996u);
  EXPECT_EQ(with_quiet.count("b7b8R"), 0u);  // two squares from the king: dropped
  EXPECT_EQ(with_quiet.at("g6h7"), 900u);     // pawn takes pawn: 0 + 900
  EXPECT_EQ(with_quiet.at("d1d7"), 302u);     // next to the king
  EXPECT_EQ(with_quiet.count("b1c3"), 0u);
  select_frontier_moves<WHITE>(list.data(), 0, 0, false, p, ordering);
  const auto captures_only = scores_of(list.data());
  EXPECT_EQ(captures_only, (std::map<std::string, uint32_t>{{"b7b8Q", 2996}, {"g6h7", 900}}));
}

TEST(FrontierSelection, UnderPromotionNextToTheKingSurvivesAndThePreferredMoveGains) {
  // The Black king on c7 stands next to b8.
  const Position p = root_of("8/1Pk5/8/8/8/8/8/4K3 w - - 0 1");
  MoveList list;
  generate_moves<WHITE>(p, board_sets_of(p), 0, list.data());
  select_frontier_moves<WHITE>(list.data(), 0, 0, true, p, ordering);
  auto scores = scores_of(list.data());
  EXPECT_EQ(scores.at("b7b8N"), 20u);
  EXPECT_EQ(scores.at("b7b8R"), 20u);
  EXPECT_EQ(scores.at("b7b8Q"), 2996u);
  // The preferred move gains 2000, but only if it survives the filter: Kd2
  // is far from the enemy king and stays dropped.
  generate_moves<WHITE>(p, board_sets_of(p), 0, list.data());
  select_frontier_moves<WHITE>(list.data(), square_move("e1", "d2"), 0, true, p, ordering);
  EXPECT_EQ(scores_of(list.data()).count("e1d2"), 0u);
  generate_moves<WHITE>(p, board_sets_of(p), 0, list.data());
  select_frontier_moves<WHITE>(list.data(), square_move("b7", "b8", PROMOTE_KNIGHT), 0, true, p, ordering);
  EXPECT_EQ(scores_of(list.data()).at("b7b8N"), 2020u);
}

TEST(OrderMoves, EachSourceOfOrderingGetsItsScore) {
  search_test::clear_ordering_tables();
  // White to move: the bishop on c4 can take f7 and the knight on f3 can
  // take e5, neither square guarded by a pawn; the pawn on b7 promotes by
  // pushing and by taking the knight on a8; the pawn on e5 attacks d4.
  const Position p = root_of("n3k3/1P3p2/8/4p3/2B1p3/5N2/8/R3K3 w Q - 0 1");
  const Move hash = square_move("a1", "a7");
  const Move counter = square_move("a1", "a5");
  const Move first_killer = square_move("a1", "a4");
  const Move second_killer = square_move("a1", "a3");
  const Move incoming = square_move("d7", "e5");
  ordering.countermove_table[WHITE][incoming & FROM_TO_MASK] = static_cast<uint16_t>(counter);
  ordering.killer_moves[WHITE][p.ply] = (second_killer << 16) | first_killer;
  ordering.history_table[WHITE][square_move("e1", "e2") & FROM_TO_MASK] = 40000;
  ordering.history_max[WHITE] = 40000;
  MoveList list;
  generate_moves<WHITE>(p, board_sets_of(p), incoming, list.data());
  order_moves<WHITE>(list.data(), hash, incoming, p, board_sets_of(p), ordering);
  const auto scores = scores_of(list.data());
  EXPECT_EQ(ordering.history_shift, 1);  // 40000 needs one bit above 15
  EXPECT_EQ(scores.at("a1a7"), 65535u);
  EXPECT_EQ(scores.at("b7b8Q"), 65526u);
  EXPECT_EQ(scores.at("b7b8N"), 65523u);
  EXPECT_EQ(scores.at("b7a8Q"), 65526u);  // a promotion first, a capture second
  EXPECT_EQ(scores.at("f3e5"), 65520u - 2u);     // pawn 400 - knight 1400 -> -2, e5 not guarded by a pawn
  EXPECT_EQ(scores.at("c4f7"), 65520u - 2u);     // pawn 400 - bishop 1440 -> -2
  EXPECT_EQ(scores.at("f3d4"), 0u);              // a knight onto a square the e5 pawn attacks
  EXPECT_EQ(scores.at("a1a5"), 65511u);
  EXPECT_EQ(scores.at("a1a4"), 65509u);
  EXPECT_EQ(scores.at("a1a3"), 65508u);
  EXPECT_EQ(scores.at("e1e2"), 20000u);
  EXPECT_EQ(scores.at("e1d1"), 0u);
}

TEST(NextBest, PicksTheHighestScoreFirstPlacedLikeAScanOfEveryEntry) {
  // Lists of every length up to 40 with few distinct scores (many ties),
  // picked through to the end: each pick must be what the plain scan picks.
  uint32_t seed = 12345;
  const auto next_random = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int32_t length = 1; length <= 40; ++length)
    for (int32_t round = 0; round < 20; ++round) {
      std::vector<Move> list(static_cast<size_t>(length) + 1, 0);
      const uint32_t spread = round % 2 == 0 ? 3 : 65536;
      for (int32_t i = 0; i < length; ++i)
        list[i] = (static_cast<Move>(i + 1) & MOVE_MASK) | (((next_random() >> 8) % spread) << 16);
      if (round % 5 == 0) list[length - 1] |= 0xFFFF0000u;  // the highest score last
      std::vector<Move> expected = list;
      for (int32_t at = 0; at < length; ++at) {
        int32_t best = at;
        for (int32_t i = at + 1; i < length; ++i)
          if ((expected[i] >> 16) > (expected[best] >> 16)) best = i;
        std::swap(expected[at], expected[best]);
        ASSERT_EQ(next_best(list.data() + at, list.data() + length), expected[at]) << length << " " << round;
      }
      EXPECT_EQ(list, expected);
    }
}

TEST(OrderingTables, FailHighKeepsCapturesAsKillersAndNullMoveRefutationsUnderZero) {
  search_test::clear_ordering_tables();
  const Move capture = square_move("c4", "f7");
  ordering.record_fail_high(WHITE, capture, 0, 5, 3);
  EXPECT_EQ(ordering.countermove_table[WHITE][0], capture);
  EXPECT_EQ(ordering.killer_moves[WHITE][5] & MOVE_MASK, capture);
  const Move quiet = square_move("e1", "e2");
  ordering.record_fail_high(WHITE, quiet, square_move("e7", "e5"), 5, 4);
  EXPECT_EQ(ordering.killer_moves[WHITE][5], (capture << 16) | quiet);
  EXPECT_EQ(ordering.history_table[WHITE][capture & FROM_TO_MASK], 9u);
  EXPECT_EQ(ordering.history_max[WHITE], 16u);
  ordering.age_history();
  EXPECT_EQ(ordering.history_table[WHITE][quiet & FROM_TO_MASK], 0u);
  EXPECT_EQ(ordering.history_max[WHITE], 0u);
}

}  // namespace
