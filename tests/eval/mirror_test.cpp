// The evaluation is colour-symmetric: a position and its colour-flipped
// mirror (colours swapped, ranks mirrored, the other side to move, White's
// slot s standing as Black's slot s + 16) score the same for their sides to
// move, and every term changes sign. No term is asymmetric under this
// mapping, the bishop rules included: mirroring the ranks swaps the colours
// of the squares together with the bishops' slots (White's light-square slot
// 5 becomes Black's dark-square slot 21), so no position needs excluding.
// The pattern rows are checked twin against twin in patterns_test; this
// holds every term together over played openings and hand-placed endings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/apply.h"
#include "eval/evaluate.h"
#include "tests/eval/eval_fixture.h"

namespace {

using namespace eval_test;

struct Sample {
  std::string name;
  Position position;
  int32_t side;
};

int32_t square_of(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

// Plays a line of coordinate moves from the start position and keeps every
// position on the way. Each move is looked up in the list of legal replies,
// which gives it its kind (castling, en passant).
std::vector<Sample> along(const std::string& name, const std::string& line) {
  std::vector<Sample> samples;
  Position p;
  set_start_board(p);
  MoveList list;
  apply_black_move(&list, 0, p);  // White's moves in the start position
  int32_t side = WHITE;
  size_t at = 0;
  int32_t ply = 0;
  while (at < line.size()) {
    const size_t end = std::min(line.find(' ', at), line.size());
    const std::string text = line.substr(at, end - at);
    at = end + 1;
    const int32_t from = square_of(text.c_str());
    const int32_t to = square_of(text.c_str() + 2);
    Move chosen = 0;
    for (Move m : list) {
      if (m == 0) break;
      if ((m & ILLEGAL) == 0 && move_from(m) == from && move_to(m) == to) {
        chosen = m & MOVE_MASK;
        break;
      }
    }
    EXPECT_NE(chosen, 0u) << name << ": " << text << " is not legal";
    if (chosen == 0) break;
    const Move result = side == WHITE ? apply_white_move(&list, chosen, p) : apply_black_move(&list, chosen, p);
    EXPECT_EQ(result & ILLEGAL, 0u) << name << ": " << text;
    side ^= 1;
    ++ply;
    Position root = p;
    root.phase = 0;  // as after a set-up: every sample starts its own game
    samples.push_back({name + " ply " + std::to_string(ply), root, side});
  }
  return samples;
}

std::vector<Sample> samples() {
  std::vector<Sample> all;
  const std::pair<const char*, const char*> lines[] = {
      {"open game", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d4 e5d4 c3d4 c5b4 b1c3 f6e4 e1g1 b4c3 d4d5 c3f6 "
                    "f1e1 c6e7 e1e4 d7d6"},
      {"queen's gambit", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 b8d7 a1c1 c7c6 f1d3 d5c4 d3c4 "
                         "f6d5 g5e7 d8e7 e1g1 d5c3 c1c3 e6e5"},
      {"opposite castling", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 g7g6 c1e3 f8g7 f2f3 e8g8 d1d2 b8c6 "
                            "e1c1 c6d4 e3d4 c8e6 c1b1 d8c7 g2g4 a8c8 h2h4"},
      {"pawn chain", "e2e4 e7e6 d2d4 d7d5 e4e5 c7c5 c2c3 b8c6 g1f3 d8b6 a2a3 c5c4 b2b4 c4b3 f1d3"},
      {"fianchetto", "d2d4 g8f6 c2c4 g7g6 g2g3 f8g7 f1g2 e8g8 g1f3 d7d6 e1g1 b8d7 b1c3 e7e5 e2e4 c7c6 h2h3 d8b6"},
      {"queenless", "e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1 f6e4 d2d4 e4d6 b5c6 d7c6 d4e5 d6f5 d1d8 e8d8"},
      {"early queen", "e2e4 e7e5 d1h5 b8c6 f1c4 g7g6 h5f3 g8f6 g2g4 f8g7 g4g5"},
  };
  for (const auto& [name, line] : lines) {
    const std::vector<Sample> played = along(name, line);
    all.insert(all.end(), played.begin(), played.end());
  }

  const std::pair<const char*, Position> placed[] = {
      {"rook ending", place({{0, E1}, {3, H1}, {12, E4}, {16, E8}, {18, A8}})},
      {"king and pawn", place({{0, D6}, {12, E6}, {16, D8}})},
      {"king and pawn, far king", place({{0, D5}, {12, E5}, {16, A8}})},
      {"pawn race", place({{0, H1}, {9, B4}, {16, A8}, {30, G5}})},
      {"rook pawn and bishop", place({{0, C3}, {5, F1}, {8, A5}, {16, H8}, {31, H7}})},
      {"minor piece each, both wings", place({{0, G1}, {6, C3}, {8, A2}, {12, E4}, {15, H2}, {16, G8}, {22, C6},
                                              {24, A7}, {31, H7}})},
      {"passer run", place({{0, G1}, {1, D1}, {2, A1}, {10, C5}, {11, D6}, {16, G8}, {17, D8}, {19, F8}, {29, F7},
                            {30, G7}})},
      {"trapped bishop", place({{0, G1}, {5, H7}, {14, G2}, {16, G8}, {29, F7}, {30, G6}, {31, H5}})},
      {"stranded knight", place({{0, G1}, {7, H7}, {13, F2}, {14, G2}, {16, C8}, {21, C5}, {29, F6}, {30, G7}})},
      {"trapped rook", place({{0, G1}, {4, B2}, {5, G2}, {3, D1}, {8, A3}, {15, H3}, {16, G8}, {19, H2}, {30, G7}})},
      {"promoted queen", place({{0, G1}, {12, E7, QUEEN}, {14, G2}, {16, H8}, {18, A8}, {31, H7}})},
      {"queen against rook", place({{0, D4}, {1, D1}, {16, F6}, {18, A8}})},
      {"bishop and knight", place({{0, C3}, {5, F1}, {6, B1}, {16, B7}})},
      {"two knights", place({{0, E1}, {6, B1}, {7, G1}, {16, E8}})},
      {"knight against pawn", place({{0, E1}, {6, C3}, {16, E8}, {24, A7}})},
      {"connected rooks", place({{0, G1}, {2, A1}, {3, E1}, {8, A2}, {9, B2}, {14, G2}, {16, G8}, {18, A8},
                                 {19, F8}, {24, A7}, {25, B6}, {30, G7}})},
      {"kings in the centre", place({{0, E2}, {1, D1}, {2, A1}, {3, H1}, {4, C1}, {6, C3}, {8, A2}, {9, B2},
                                     {13, F2}, {14, G2}, {15, H2}, {16, E7}, {17, D8}, {18, A8}, {19, H8},
                                     {20, C8}, {23, F6}, {24, A7}, {25, B7}, {29, F7}, {30, G7}, {31, H7}})},
  };
  for (const auto& [name, position] : placed)
    for (int32_t side : {WHITE, BLACK})
      all.push_back({std::string(name) + (side == WHITE ? ", w" : ", b"), position, side});
  return all;
}

TEST(EvaluationMirror, PositionAndMirrorScoreTheSameForTheSideToMove) {
  EvalEnvironment env;
  set_draw_score(40);  // D changes sign with the root side as well
  const std::vector<Sample> all = samples();
  ASSERT_GE(all.size(), 48u);
  for (const Sample& s : all) {
    Position original = prepare_root(s.position, s.side);
    const EvalTerms a = evaluate_terms(s.side, original);
    const int32_t score = evaluate(s.side, original);

    Position flipped = prepare_root(mirrored(s.position), s.side ^ 1);
    const EvalTerms b = evaluate_terms(s.side ^ 1, flipped);
    EXPECT_EQ(evaluate(s.side ^ 1, flipped), score) << s.name;
    EXPECT_EQ(b.phase, a.phase) << s.name;
    EXPECT_EQ(b.material, -a.material) << s.name;
    EXPECT_EQ(b.piece_square, -a.piece_square) << s.name;
    EXPECT_EQ(b.patterns, -a.patterns) << s.name;
    EXPECT_EQ(b.pawns, -a.pawns) << s.name;
    EXPECT_EQ(b.mobility, -a.mobility) << s.name;
  }
}

TEST(EvaluationMirror, MirrorMapsSlotsAndBishopColours) {
  Position p;
  set_start_board(p);
  const Position m = mirrored(p);
  // The start position is its own mirror, slot for slot.
  EXPECT_EQ(std::memcmp(m.board, p.board, sizeof p.board), 0);
  EXPECT_EQ(std::memcmp(m.square, p.square, sizeof p.square), 0);
  // A white bishop of slot 4 on the dark c1... wherever it goes, Black's
  // slot 20 takes the mirrored square.
  Position q = place({{0, E1}, {4, G5}, {16, E8}});
  const Position n = mirrored(q);
  EXPECT_EQ(n.square[20], G4);
  EXPECT_EQ(n.board[G4], 20);
  EXPECT_EQ(n.square[4], -1);
}

}  // namespace
