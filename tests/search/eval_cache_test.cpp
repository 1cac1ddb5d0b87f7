// The evaluation cache answers only for the very position it remembered:
// positions that share a hash key but differ in what the evaluation reads
// get their own scores.
#include "search/eval_cache.h"

#include <gtest/gtest.h>

#include <functional>

#include "eval/evaluate.h"
#include "tests/eval/eval_fixture.h"

namespace {

using namespace eval_test;

uint64_t key_of(const Position& p) { return p.hash_key[0] | (uint64_t{p.hash_key[1]} << 32); }

// The cache under test, evaluating in the test's context.
EvalCache& cache() {
  static EvalCache c;
  return c;
}
int32_t cached_evaluate(int32_t side, Position& p, const BoardSets& sets) {
  return cache().evaluate(side, p, sets, context());
}

// White's king-side castling still allowed and all four knights at home,
// a few pawns: 6 points of undone development, so the position is in the
// opening only while it has not left it. The white rooks see each other,
// which counts only after the opening.
Position opening_root() {
  Position p = place({{SLOT_KING, E1},
                      {SLOT_QUEEN_ROOK, H2},
                      {SLOT_KING_ROOK, H1},
                      {SLOT_QUEEN_KNIGHT, B1},
                      {SLOT_KING_KNIGHT, G1},
                      {SLOT_FIRST_PAWN + 3, D4},
                      {SLOT_FIRST_PAWN + 4, E3},
                      {BLACK_SLOT_OFFSET + SLOT_KING, E8},
                      {BLACK_SLOT_OFFSET + SLOT_QUEEN_ROOK, A8},
                      {BLACK_SLOT_OFFSET + SLOT_QUEEN_KNIGHT, B8},
                      {BLACK_SLOT_OFFSET + SLOT_KING_KNIGHT, G8},
                      {BLACK_SLOT_OFFSET + SLOT_FIRST_PAWN + 3, D5}},
                     {CASTLING_ALLOWED, CASTLING_LOST, CASTLING_LOST, CASTLING_LOST});
  p = prepare_root(p, WHITE);
  p.phase = PHASE_OPENING;
  return p;
}

TEST(EvalCache, PositionsSharingAKeyKeepTheirOwnScores) {
  EvalEnvironment env;
  const Position base = opening_root();
  struct Variant {
    const char* name;
    std::function<void(Position&)> change;
  };
  const Variant variants[] = {
      {"knights swapped between their slots",
       [](Position& p) {
         // The same men on the same squares, so the same key; but neither
         // knight is on its own home square any more.
         std::swap(p.square[SLOT_QUEEN_KNIGHT], p.square[SLOT_KING_KNIGHT]);
         p.board[p.square[SLOT_QUEEN_KNIGHT]] = SLOT_QUEEN_KNIGHT;
         p.board[p.square[SLOT_KING_KNIGHT]] = SLOT_KING_KNIGHT;
       }},
      {"castled rather than lost", [](Position& p) { p.castling[BLACK_KING_SIDE] = CASTLING_DONE; }},
      {"deficit plies", [](Position& p) { p.black_deficit_plies = 7; }},
      {"opening left already", [](Position& p) { p.phase = PHASE_MIDDLEGAME; }},
  };
  for (const Variant& variant : variants) {
    Position changed = base;
    variant.change(changed);
    ASSERT_EQ(key_of(changed), key_of(base)) << variant.name;
    Position fresh_base = base;
    Position fresh_changed = changed;
    const int32_t base_score = evaluate(WHITE, fresh_base);
    const int32_t changed_score = evaluate(WHITE, fresh_changed);
    // Otherwise the case would show nothing.
    ASSERT_NE(base_score, changed_score) << variant.name;

    cache().clear();
    for (int32_t round = 0; round < 2; ++round) {
      Position a = base;
      EXPECT_EQ(cached_evaluate(WHITE, a, board_sets_of(a)), base_score) << variant.name;
      EXPECT_EQ(a.phase, fresh_base.phase) << variant.name;
      Position b = changed;
      EXPECT_EQ(cached_evaluate(WHITE, b, board_sets_of(b)), changed_score) << variant.name;
      EXPECT_EQ(b.phase, fresh_changed.phase) << variant.name;
    }
  }
}

TEST(EvalCache, AnswersARepeatedPositionWithTheScoreAndPhaseItMade) {
  EvalEnvironment env;
  const Position base = opening_root();
  Position fresh = base;
  const int32_t score = evaluate(WHITE, fresh);
  cache().clear();
  Position first = base;
  EXPECT_EQ(cached_evaluate(WHITE, first, board_sets_of(first)), score);
  const uint64_t hits = cache().hits();
  Position again = base;
  again.phase = PHASE_OPENING;
  EXPECT_EQ(cached_evaluate(WHITE, again, board_sets_of(again)), score);
  EXPECT_EQ(again.phase, fresh.phase);
  EXPECT_EQ(cache().hits(), hits + 1);
  // Black to move is another position.
  Position black = base;
  Position fresh_black = base;
  EXPECT_EQ(cached_evaluate(BLACK, black, board_sets_of(black)), evaluate(BLACK, fresh_black));
  EXPECT_EQ(cache().hits(), hits + 1);
}

TEST(EvalCache, NewTablesOrAnotherDrawScoreAreNotAnsweredFromOldScores) {
  EvalEnvironment env;
  // King and knight cannot mate: the score is capped at the draw score.
  Position p = place({{SLOT_KING, E1}, {SLOT_KING_KNIGHT, G1}, {BLACK_SLOT_OFFSET + SLOT_KING, E8}});
  p = prepare_root(p, WHITE);
  cache().clear();
  Position a = p;
  const int32_t at_zero = cached_evaluate(WHITE, a, board_sets_of(a));
  set_draw_score(400);
  Position b = p;
  Position fresh = p;
  const int32_t at_pawn = evaluate(WHITE, fresh);
  ASSERT_NE(at_zero, at_pawn);
  EXPECT_EQ(cached_evaluate(WHITE, b, board_sets_of(b)), at_pawn);

  // A new search's tables: the same position is evaluated again.
  const uint64_t hits = cache().hits();
  Position root = prepare_root(p, WHITE);
  Position c = root;
  Position fresh_root = root;
  EXPECT_EQ(cached_evaluate(WHITE, c, board_sets_of(c)), evaluate(WHITE, fresh_root));
  EXPECT_EQ(cache().hits(), hits);
}

}  // namespace
