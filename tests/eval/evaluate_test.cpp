// The static evaluation: phase-gated terms, endings, draw caps and the final
// rounding.
#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/eval/eval_fixture.h"

namespace {

using namespace eval_test;

TEST(Evaluate, StartPositionScoresZeroForEitherSide) {
  EvalEnvironment env;
  for (int32_t side : {WHITE, BLACK}) {
    Position p = prepare_root(start_position(), side);
    const EvalTerms terms = evaluate_terms(side, p);
    EXPECT_EQ(terms.phase, PHASE_OPENING);
    EXPECT_EQ(terms.material, 0);
    EXPECT_EQ(terms.piece_square, 0);
    EXPECT_EQ(terms.patterns, 0);
    EXPECT_EQ(terms.pawns, 0);
    EXPECT_EQ(terms.mobility, 0);
    EXPECT_EQ(evaluate(side, p), 0);
  }
}

TEST(Evaluate, FinalScoreMovesTowardsZeroToAMultipleOfThree) {
  struct Case {
    int32_t white_score;
    int32_t side;
    int32_t expected;
  };
  const Case cases[] = {
      {5, WHITE, 3}, {-5, WHITE, -3}, {5, BLACK, -3}, {-5, BLACK, 3}, {6, WHITE, 6},
      {2, WHITE, 0}, {-2, BLACK, 0},  {0, BLACK, 0},  {100, WHITE, 99}, {-100, BLACK, 99},
  };
  for (const Case& c : cases)
    EXPECT_EQ(score_for_side(c.white_score, c.side), c.expected) << c.white_score << " side " << c.side;
}

TEST(Evaluate, DevelopmentBlockersOnlyInTheOpening) {
  EvalEnvironment env;
  // A black knight from g8 planted in front of White's minor pieces, in the
  // start position otherwise: a bishop behind its d- or e-pawn with the
  // square in front occupied, or a knight whose natural square is taken. No
  // other pattern applies, and the knight's closeness to White's king counts
  // nothing against a shelter that is whole.
  struct Case {
    int32_t square;
    int32_t patterns;
  };
  for (const Case& c : {Case{D3, -70}, Case{E3, -70}, Case{C3, -50}, Case{F3, -50}}) {
    Position p = start_position();
    p.board[G8] = EMPTY;
    p.square[23] = c.square;
    p.board[c.square] = 23;
    Position opening = prepare_root(p, WHITE);
    EXPECT_EQ(evaluate_terms(WHITE, opening).patterns, c.patterns) << c.square;
    // The same men after the opening: phase 1, no blockers.
    p.phase = PHASE_MIDDLEGAME;
    Position later = prepare_root(p, WHITE);
    const EvalTerms terms = evaluate_terms(WHITE, later);
    EXPECT_EQ(terms.phase, PHASE_MIDDLEGAME);
    EXPECT_EQ(terms.patterns, 0) << c.square;
  }
}

TEST(Evaluate, TrappedBishopGoesBySlot) {
  EvalEnvironment env;
  // White's light-square bishop (slot 5) took on h7 and is shut in by g6 and
  // the f7 pawn (slot 29): -400. A bishop that came from a promotion, in the
  // e-pawn's slot, never matches the row.
  const Position bishop =
      prepare_root(place({{0, G1}, {5, H7}, {14, G2}, {16, G8}, {29, F7}, {30, G6}, {31, H5}}), WHITE);
  const Position promoted =
      prepare_root(place({{0, G1}, {12, H7, BISHOP}, {14, G2}, {16, G8}, {29, F7}, {30, G6}, {31, H5}}), WHITE);
  Position a = bishop;
  Position b = promoted;
  const EvalTerms with_slot = evaluate_terms(WHITE, a);
  const EvalTerms with_promoted = evaluate_terms(WHITE, b);
  ASSERT_EQ(with_slot.phase, PHASE_ENDGAME);
  EXPECT_EQ(with_slot.patterns - with_promoted.patterns, -400);
}

struct EndingCase {
  const char* name;
  Position position;
  int32_t expected;
};

TEST(EvaluatePawnlessEnding, RookDrivesTheKingToTheEdge) {
  EvalEnvironment env;
  // R - d - 2 x edge(k), R = 2200 for the rook.
  const std::vector<EndingCase> cases = {
      {"k centre", place({{0, D3}, {3, H1}, {16, E5}}), 2200 - 2 - 2 * 3},
      {"k one off the edge", place({{0, D3}, {3, H1}, {16, E6}}), 2200 - 3 - 2 * 2},
      {"k next to the edge", place({{0, D3}, {3, H1}, {16, E7}}), 2200 - 4 - 2 * 1},
      {"k on the edge", place({{0, D3}, {3, H1}, {16, E8}}), 2200 - 5 - 0},
      {"K closer", place({{0, D6}, {3, H1}, {16, E8}}), 2200 - 2 - 0},
      // The mirror for Black: R + d + 2 x edge(K).
      {"black rook", place({{0, E8}, {16, D6}, {19, H8}}), -2200 + 2 + 0},
  };
  int32_t previous = -32767;
  for (size_t i = 0; i < 5; ++i) {
    Position p = prepare_root(cases[i].position, WHITE);
    ASSERT_EQ(p.phase, PHASE_PAWNLESS);
    const int32_t score = evaluate_pawnless_ending(p);
    EXPECT_EQ(score, cases[i].expected) << cases[i].name;
    EXPECT_GT(score, previous) << cases[i].name;
    previous = score;
    // The whole evaluation adds nothing else in this phase.
    EXPECT_EQ(evaluate(WHITE, p), score_for_side(score, WHITE)) << cases[i].name;
  }
  Position black = prepare_root(cases[5].position, BLACK);
  EXPECT_EQ(evaluate_pawnless_ending(black), cases[5].expected);
}

TEST(EvaluatePawnlessEnding, MinorPieceMates) {
  EvalEnvironment env;
  const std::vector<EndingCase> cases = {
      // Two bishops: R - d - 2 x corner(k); k on b7 is two steps from the
      // white king and one from a8.
      {"two bishops", place({{0, D5}, {4, C1}, {5, F1}, {16, B7}}), 2 * 1440 - 2 - 2 * 1},
      // Bishop and knight: the corner of the bishop's colour. Slot 5 is the
      // light-square bishop: h1 and a8. k on a1 (dark) is 7 from both.
      {"light bishop, k a1", place({{0, C3}, {5, F1}, {6, B1}, {16, A1}}), 1440 + 1400 - 2 - 2 * 7},
      {"light bishop, k a8", place({{0, C6}, {5, F1}, {6, B1}, {16, A8}}), 1440 + 1400 - 2 - 0},
      // Slot 4, dark squares: h8 and a1.
      {"dark bishop, k a1", place({{0, C3}, {4, C1}, {6, B1}, {16, A1}}), 1440 + 1400 - 2 - 0},
      // A queen against a rook: R - d - 2 x edge(k).
      {"queen against rook", place({{0, D4}, {1, D1}, {16, F6}, {18, A8}}), 4400 - 2200 - 2 - 2 * 2},
  };
  for (const EndingCase& c : cases) {
    Position p = prepare_root(c.position, WHITE);
    ASSERT_EQ(p.phase, PHASE_PAWNLESS) << c.name;
    EXPECT_EQ(evaluate_pawnless_ending(p), c.expected) << c.name;
  }
}

TEST(EvaluatePawnlessEnding, TwoKnightsScoreTheDrawScore) {
  EvalEnvironment env;
  set_draw_score(100);
  // D is draw_score in White's terms: with the root side to move it is the
  // side to move's draw score either way, 100 moved towards zero to 99.
  Position white_knights = prepare_root(place({{0, E1}, {6, B1}, {7, G1}, {16, E8}}), WHITE);
  EXPECT_EQ(evaluate_pawnless_ending(white_knights), 100);
  EXPECT_EQ(evaluate(WHITE, white_knights), 99);
  Position black_to_move = prepare_root(place({{0, E1}, {6, B1}, {7, G1}, {16, E8}}), BLACK);
  EXPECT_EQ(evaluate_pawnless_ending(black_to_move), -100);
  EXPECT_EQ(evaluate(BLACK, black_to_move), 99);
  // A lone minor piece is a draw as well.
  Position lone_bishop = prepare_root(place({{0, E1}, {5, F1}, {16, E8}}), WHITE);
  EXPECT_EQ(evaluate(WHITE, lone_bishop), 99);
}

TEST(Evaluate, DrawCapsForASideThatCannotMate) {
  EvalEnvironment env;
  // White without pawns against a black pawn on a7, White ahead in
  // material: capped at D = 0 exactly when its pieces cannot mate.
  struct Case {
    const char* name;
    Position position;
    bool capped;
  };
  const std::vector<Case> cases = {
      {"knight", place({{0, E1}, {6, C3}, {16, E8}, {24, A7}}), true},
      {"bishop", place({{0, E1}, {4, C3}, {16, E8}, {24, A7}}), true},
      {"two knights", place({{0, E1}, {6, C3}, {7, F3}, {16, E8}, {24, A7}}), true},
      {"rook", place({{0, E1}, {2, C3}, {16, E8}, {24, A7}}), false},
      {"bishop and knight", place({{0, E1}, {4, C3}, {6, F3}, {16, E8}, {24, A7}}), false},
      {"two bishops", place({{0, E1}, {4, C3}, {5, F3}, {16, E8}, {24, A7}}), false},
      // The caps go by slot: a knight from a promotion is not slot 6 or 7.
      {"promoted knight", place({{0, E1}, {12, C3, KNIGHT}, {16, E8}, {24, A7}}), false},
  };
  for (const Case& c : cases) {
    Position p = prepare_root(c.position, WHITE);
    const EvalTerms terms = evaluate_terms(WHITE, p);
    ASSERT_GT(terms.total, 0) << c.name;
    EXPECT_EQ(terms.capped, c.capped ? 0 : terms.total) << c.name;
  }
  // Black's cap holds the score up at D from below.
  Position black = prepare_root(place({{0, E1}, {16, E8}, {22, C6}, {8, A2}}), BLACK);
  const EvalTerms terms = evaluate_terms(BLACK, black);
  ASSERT_LT(terms.total, 0);
  EXPECT_EQ(terms.capped, 0);
  EXPECT_EQ(evaluate(BLACK, black), 0);
}

// Both sides castled short, queen, two rooks, bishop and knight each, every
// piece five or more steps from the enemy king (no pressure either way):
// phase 1, and both shelters whole.
std::vector<Man> castled_middlegame() {
  return {{0, G1},  {1, D2},  {2, A1},  {3, F1},  {4, E3},  {6, C3},  {8, A2},  {9, B2},  {10, C2},
          {13, F2}, {14, G2}, {15, H2}, {16, G8}, {17, D7}, {18, A8}, {19, F8}, {20, E6}, {22, C6},
          {24, A7}, {25, B7}, {26, C7}, {29, F7}, {30, G7}, {31, H7}};
}

Position from_men(const std::vector<Man>& men, std::initializer_list<int32_t> castling) {
  Position p = place({}, castling);
  for (const Man& m : men) {
    p.square[m.slot] = m.square;
    p.board[m.square] = m.slot;
  }
  return p;
}

std::vector<Man> with_square(std::vector<Man> men, int32_t slot, int32_t square) {
  for (Man& m : men)
    if (m.slot == slot) m.square = square;
  return men;
}

std::vector<Man> without(std::vector<Man> men, int32_t slot) {
  std::erase_if(men, [slot](const Man& m) { return m.slot == slot; });
  return men;
}

// P, in a phase where castling and king safety count and no pattern that
// these positions could match comes or goes with a pawn.
int32_t patterns_of(const Position& position) {
  Position p = prepare_root(position, WHITE);
  const EvalTerms terms = evaluate_terms(WHITE, p);
  EXPECT_GE(terms.phase, PHASE_MIDDLEGAME);
  EXPECT_LE(terms.phase, PHASE_LATE_MIDDLEGAME);
  return terms.patterns;
}

TEST(Evaluate, KingShelterOfTheCastledKing) {
  EvalEnvironment env;
  const std::initializer_list<int32_t> both_castled_short = {CASTLING_DONE, CASTLING_DONE, CASTLING_LOST,
                                                             CASTLING_LOST};
  const int32_t base = patterns_of(from_men(castled_middlegame(), both_castled_short));
  // With no pressure the king safety term is -m x 5 pieces x 3 / 2 for a
  // white shelter value m (Black's shelter stays 0), or r x 5 x 3 / 2 for a
  // black one.
  struct Case {
    const char* name;
    std::vector<Man> men;
    int32_t change;
  };
  const std::vector<Case> cases = {
      {"h-pawn one up", with_square(castled_middlegame(), 15, H3), -2 * 15 / 2},
      {"h-pawn two up", with_square(castled_middlegame(), 15, H4), -3 * 15 / 2},
      {"h-pawn far up", with_square(castled_middlegame(), 15, H5), -5 * 15 / 2},
      {"h-file half open", without(castled_middlegame(), 15), -8 * 15 / 2},
      {"black h-file half open", without(castled_middlegame(), 31), 8 * 15 / 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(patterns_of(from_men(c.men, both_castled_short)) - base, c.change) << c.name;

  // Black castled long instead (king c8, rook d8, its shelter on the c-, b-
  // and a-files whole), so that an open h-file weakens White's shelter only:
  // 10, 2 more after castling on that wing, and 1 more since Black has not
  // castled there too.
  const std::initializer_list<int32_t> opposite_wings = {CASTLING_DONE, CASTLING_LOST, CASTLING_LOST, CASTLING_DONE};
  const std::vector<Man> long_castled = with_square(with_square(castled_middlegame(), 16, C8), 18, D8);
  const int32_t opposite_base = patterns_of(from_men(long_castled, opposite_wings));
  EXPECT_EQ(patterns_of(from_men(without(without(long_castled, 15), 31), opposite_wings)) - opposite_base,
            -(10 + 2 + 1) * 15 / 2);
}

TEST(Evaluate, CastlingStatesAfterTheOpening) {
  EvalEnvironment env;
  // Black has castled short (-75 for White) throughout; White's states vary.
  struct Case {
    int32_t king_side;
    int32_t queen_side;
    int32_t castling_term;
  };
  const Case cases[] = {
      {CASTLING_DONE, CASTLING_LOST, 75},   {CASTLING_LOST, CASTLING_DONE, 45},
      {CASTLING_LOST, CASTLING_LOST, -59},  {CASTLING_ALLOWED, CASTLING_LOST, -22},
      {CASTLING_LOST, CASTLING_ALLOWED, -37}, {CASTLING_ALLOWED, CASTLING_ALLOWED, 0},
  };
  for (const Case& c : cases) {
    const Position p = from_men(castled_middlegame(), {c.king_side, CASTLING_DONE, c.queen_side, CASTLING_LOST});
    EXPECT_EQ(patterns_of(p), c.castling_term - 75) << c.king_side << " " << c.queen_side;
  }
}

TEST(Evaluate, EarlyQueenAndWanderingKingCountInS) {
  EvalEnvironment env;
  // The start position with one man moved; phase 0. S is the Position's
  // piece-square sum plus these terms, then S + S/4.
  struct Case {
    const char* name;
    int32_t slot;
    int32_t square;
    int32_t term;
  };
  const Case cases[] = {
      // The queen out with all four minor pieces at home: 12 for each of
      // Black's seven pieces.
      {"queen on h5", 1, H5, -12 * 7},
      {"queen on d2 is still home", 1, D2, 0},
      // The king on the third rank with Black's queen and seven pieces about.
      {"king on e3", 0, E3, -10 * 2},
      {"black queen on a5", 17, A5, +12 * 7},
  };
  for (const Case& c : cases) {
    Position p = start_position();
    p.board[p.square[c.slot]] = EMPTY;
    p.square[c.slot] = c.square;
    p.board[c.square] = c.slot;
    Position root = prepare_root(p, WHITE);
    const int32_t raw = root.piece_square + c.term;
    EXPECT_EQ(evaluate_terms(WHITE, root).piece_square, raw + raw / 4) << c.name;
  }
}

// Takes a man off the board as a capture in the search would, keeping the
// counters the evaluation reads.
Position captured(Position p, int32_t slot) {
  const int32_t colour = is_white_slot(slot) ? WHITE : BLACK;
  const bool piece = p.type[slot] >= QUEEN && p.type[slot] <= KNIGHT;
  const int32_t square = p.square[slot];
  p.board[square] = EMPTY;
  p.square[slot] = -1;
  (piece ? p.piece_count : p.pawn_count)[colour] -= 1;
  if (piece) p.piece_material[colour] -= p.value[slot];
  p.material += colour == WHITE ? -p.value[slot] : p.value[slot];
  if (!piece) p.pawn_files[colour] &= ~(1 << file_of(square));  // one pawn per file here
  return p;
}

TEST(Evaluate, TradingWhenAheadAndDeficitPlies) {
  EvalEnvironment env;
  // Two rooks and three pawns each at the root. The trading term compares
  // with the root's counts: the same position evaluated against its own
  // counts (prepared as a root itself) has none.
  const Position root = prepare_root(place({{0, E1}, {2, A1}, {3, H1}, {8, A2}, {9, B2}, {10, C2}, {16, E8},
                                            {18, A8}, {19, H8}, {24, A7}, {25, B7}, {26, C7}}),
                                     WHITE);
  struct Case {
    const char* name;
    Position position;
    int32_t term;
  };
  const std::vector<Case> cases = {
      // 40 x (white pawns + 2 x black pieces traded - white root pawns).
      {"black rook taken", captured(root, 19), 40 * (3 + 2 * 1 - 3)},
      {"black rook and white a-pawn taken", captured(captured(root, 19), 8), 40 * (2 + 2 * 1 - 3)},
      // 40 x (2 x (white pieces - root) - black pawns + black root pawns).
      {"white rook taken", captured(root, 3), 40 * (2 * (1 - 2) - 3 + 3)},
  };
  for (const Case& c : cases) {
    prepare_root(root, WHITE);  // the root's counts
    Position during_search = c.position;
    const int32_t with_root_counts = evaluate_terms(WHITE, during_search).patterns;
    Position as_root = prepare_root(c.position, WHITE);
    EXPECT_EQ(with_root_counts - evaluate_terms(WHITE, as_root).patterns, c.term) << c.name;
  }
  // Plies spent behind in material: 32 for each of Black's, against White's.
  Position p = root;
  const int32_t base = evaluate_terms(WHITE, p).patterns;
  p.black_deficit_plies = 3;
  p.white_deficit_plies = 1;
  EXPECT_EQ(evaluate_terms(WHITE, p).patterns - base, 32 * (3 - 1));
}

TEST(Evaluate, EndgameKnowledge) {
  EvalEnvironment env;
  struct Case {
    const char* name;
    Position position;
    int32_t patterns;
  };
  const std::vector<Case> cases = {
      // A rook each and White's lone e-pawn: the kings race to it,
      // 16 x (dist(k, e5) - dist(K, e5)).
      {"lone pawn", place({{0, E4}, {2, A1}, {12, E5}, {16, E8}, {18, A8}}), 16 * (3 - 1)},
      // The light-square bishop with an a-pawn (a8 is light) and no black
      // pawn on the a- or b-file: +80; the lone a-pawn against the h-pawn
      // adds nothing (both sides have one).
      {"a-pawn, light bishop", place({{0, C3}, {5, F1}, {8, A4}, {16, G8}, {31, H7}}), 80},
      {"a-pawn, dark bishop", place({{0, C3}, {4, C1}, {8, A4}, {16, G8}, {31, H7}}), 0},
      // One piece each with pawns on both wings: White behind (a knight
      // against a bishop) wants the kings close, (7 - dist(K, k)) x 16; and
      // Black's bishop of the initial set counts 80 against White.
      {"one piece each", place({{0, D3}, {6, C3}, {8, A2}, {15, H2}, {16, D6}, {20, C8}, {24, A7}, {31, H7}}),
       (7 - 3) * 16 - 80},
  };
  for (const Case& c : cases)
    for (int32_t side : {WHITE, BLACK}) {
      Position p = prepare_root(c.position, side);
      const EvalTerms terms = evaluate_terms(side, p);
      ASSERT_EQ(terms.phase, PHASE_ENDGAME) << c.name;
      EXPECT_EQ(terms.patterns, c.patterns) << c.name << " side " << side;
    }
}

TEST(Evaluate, FilePawnLookups) {
  EvalEnvironment env;
  Position p = prepare_root(place({{0, E1}, {16, E8}, {12, E4}, {13, F2}, {28, E6}, {29, F5}}), WHITE);
  EXPECT_EQ(first_white_pawn_on_file(p, E2), E4);
  EXPECT_EQ(first_white_pawn_on_file(p, E5), -1);  // only e6, Black's, above
  EXPECT_EQ(first_white_pawn_on_file(p, G2), -1);
  EXPECT_EQ(first_black_pawn_on_file(p, E7), E6);
  EXPECT_EQ(first_black_pawn_on_file(p, F7), F5);
  EXPECT_EQ(first_black_pawn_on_file(p, F4), -1);
  EXPECT_TRUE(file_has_no_pawns(p, A5));
  EXPECT_FALSE(file_has_no_pawns(p, E1));
  EXPECT_FALSE(file_has_no_pawns(p, F8));
}

}  // namespace
