// Root preparation: counters, values, the phase and the piece-square tables.
#include "eval/root_preparation.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/start_tables.h"
#include "tests/eval/eval_fixture.h"

namespace {

using namespace eval_test;

TEST(RootPreparation, StartPositionCountersAndValues) {
  Position p = start_position();
  EXPECT_EQ(prepare_evaluation(p), PHASE_OPENING);
  EXPECT_EQ(p.piece_count[WHITE], 7);
  EXPECT_EQ(p.piece_count[BLACK], 7);
  EXPECT_EQ(p.pawn_count[WHITE], 8);
  EXPECT_EQ(p.pawn_count[BLACK], 8);
  EXPECT_EQ(root_counts, (std::array<int32_t, 4>{7, 7, 8, 8}));
  EXPECT_EQ(root_king_squares, (std::array<int32_t, 2>{E1, E8}));
  // The new game's 1300 and 1200 give way to the search values.
  EXPECT_EQ(p.value[SLOT_QUEEN_BISHOP], 1440);
  EXPECT_EQ(p.value[SLOT_KING_KNIGHT + BLACK_SLOT_OFFSET], 1400);
  // Queen, two rooks, two bishops, two knights and eight pawns.
  EXPECT_EQ(p.piece_material[WHITE], 4400 + 2 * 2200 + 2 * 1440 + 2 * 1400);
  EXPECT_EQ(p.piece_material[BLACK], p.piece_material[WHITE]);
  EXPECT_EQ(p.material, 0);
  EXPECT_EQ(root_material, 0);
  EXPECT_EQ(p.pawn_files[WHITE], 0xFF);
  EXPECT_EQ(p.pawn_files[BLACK], 0xFF);
  EXPECT_EQ(p.piece_square, 0);  // the two tables mirror each other
}

TEST(RootPreparation, KnightTableDrawsTowardsTheEnemyKing) {
  Position p = start_position();
  prepare_evaluation(p);
  // b + 5d with d = 7 - distance to e8: b1 is on the edge ring and seven
  // steps from e8; e6 is on the second ring (20) and two steps from e8.
  EXPECT_EQ(white_piece_square[KNIGHT][B1], 0);
  EXPECT_EQ(white_piece_square[KNIGHT][E6], 20 + 5 * 5);
  // The corners lose 40 at home and 75 in the enemy's camp on top of b + 5d:
  // a1 is seven steps from e8 (d = 0), a8 four (d = 3).
  EXPECT_EQ(white_piece_square[KNIGHT][A1], -40);
  EXPECT_EQ(white_piece_square[KNIGHT][A8], 5 * 3 - 75);
  for (int32_t type = KING; type <= KNIGHT; ++type)
    for (int32_t s = 0; s < 64; ++s) EXPECT_EQ(black_piece_square[type][mirror_rank(s)], white_piece_square[type][s]);
  for (int32_t s = 0; s < 64; ++s)
    EXPECT_EQ(black_piece_square[BLACK_PAWN][mirror_rank(s)], white_piece_square[WHITE_PAWN][s]);
  // The rook pawns' advances to the fifth and sixth ranks count nothing while
  // the middlegame lasts.
  EXPECT_EQ(white_piece_square[WHITE_PAWN][A5], 0);
  EXPECT_EQ(white_piece_square[WHITE_PAWN][H6], 0);
  EXPECT_EQ(white_piece_square[WHITE_PAWN][B6], 32);
}

TEST(RootPreparation, CentreAndRankBonuses) {
  EXPECT_EQ(centre_bonus[D4], 30);
  EXPECT_EQ(centre_bonus[E5], 30);
  EXPECT_EQ(centre_bonus[C3], 20);
  EXPECT_EQ(centre_bonus[F6], 20);
  EXPECT_EQ(centre_bonus[B7], 10);
  EXPECT_EQ(centre_bonus[G4], 10);
  EXPECT_EQ(centre_bonus[A4], 0);
  EXPECT_EQ(centre_bonus[H8], 0);
  // The queen's entry (b + c)/4 + o/2 + 3d reads the rank bonus from each
  // colour's own side: on the seventh rank for White, the second for Black.
  Position p = start_position();
  prepare_evaluation(p);
  // d7: b = 10, c = 70, d = 7 - 1; d2 the same for Black.
  EXPECT_EQ(white_piece_square[QUEEN][D7], (10 + 70) / 4 + 3 * 6);
  EXPECT_EQ(black_piece_square[QUEEN][D2], (10 + 70) / 4 + 3 * 6);
}

TEST(RootPreparation, KingAvoidsTheFilesWithoutPawnsInAPawnEnding) {
  // Pawns only on the f-, g- and h-files: lo = 5, so every king square on the
  // a- to d-files (below lo - 1 = 4) takes -40 in both king tables.
  Position p = place({{0, G1}, {16, G8}, {13, F2}, {14, G2}, {15, H3}, {29, F7}, {30, G7}, {31, H7}});
  EXPECT_EQ(prepare_evaluation(p), PHASE_PAWN_ENDING);
  for (int32_t s = 0; s < 64; ++s) {
    if (file_of(s) <= 3) {
      EXPECT_EQ(white_piece_square[KING][s], -40) << s;
      EXPECT_EQ(black_piece_square[KING][s], -40) << s;
    } else {
      // d + b/4 as usual on the e- to h-files.
      EXPECT_EQ(white_piece_square[KING][s], 7 - distance_table[s][G8] + centre_bonus[s] / 4) << s;
      EXPECT_EQ(black_piece_square[KING][s], 7 - distance_table[s][G1] + centre_bonus[s] / 4) << s;
    }
  }
  // No knight corner penalty outside the middlegame.
  EXPECT_EQ(white_piece_square[KNIGHT][H8], 5 * (7 - 1));
}

TEST(RootPreparation, OpenFileBonusOnlyWhileOpenFilesAreFew) {
  // A rook each keeps the phase at 3, where open files still count.
  // Three files without pawns: a, b and h get 40 each.
  Position three = place({{0, E1}, {16, E8}, {3, H1}, {19, H8}, {10, C2}, {11, D2}, {12, E4}, {29, F7}, {30, G7}});
  EXPECT_EQ(prepare_evaluation(three), PHASE_ENDGAME);
  EXPECT_EQ(open_file_bonus, (std::array<int32_t, 8>{40, 40, 0, 0, 0, 0, 0, 40}));
  // Rooks gain it on those files: c + 3d + o + b/2, a4 being four steps from
  // e8 on the edge ring.
  EXPECT_EQ(white_piece_square[ROOK][A4], 0 + 3 * (7 - 4) + 40 + 0);
  // A pawn on the last rank does not close its file.
  Position edge =
      place({{0, E1}, {16, E8}, {3, H1}, {19, H8}, {10, C2}, {11, D2}, {12, E4}, {29, F7}, {30, G7}, {8, A8}});
  prepare_evaluation(edge);
  EXPECT_EQ(open_file_bonus[0], 40);
  // Four open files (a, b, g, h): no bonus anywhere.
  Position four = place({{0, E1}, {16, E8}, {3, H1}, {19, H8}, {10, C2}, {11, D2}, {12, E4}, {29, F7}});
  EXPECT_EQ(prepare_evaluation(four), PHASE_ENDGAME);
  EXPECT_EQ(open_file_bonus, (std::array<int32_t, 8>{}));
  // Nor in a pawn ending, whatever the files.
  Position pawn_ending = place({{0, E1}, {16, E8}, {10, C2}, {11, D2}, {12, E4}, {29, F7}, {30, G7}});
  EXPECT_EQ(prepare_evaluation(pawn_ending), PHASE_PAWN_ENDING);
  EXPECT_EQ(open_file_bonus, (std::array<int32_t, 8>{}));
}

TEST(RootPreparation, PromotedPieceCountsAsItsNewType) {
  // White's e-pawn slot has become a queen: it is a piece worth 4400, no pawn.
  Position p = place({{0, E1}, {16, E8}, {12, E5, QUEEN}, {13, F2}, {29, F7}});
  prepare_evaluation(p);
  EXPECT_EQ(p.value[12], 4400);
  EXPECT_EQ(p.piece_count[WHITE], 1);
  EXPECT_EQ(p.pawn_count[WHITE], 1);
  EXPECT_EQ(p.piece_material[WHITE], 4400);
  EXPECT_EQ(p.material, 4400);
  EXPECT_EQ(p.pawn_files[WHITE], 1 << 5);
}

struct PhaseCase {
  const char* name;
  Position position;
  int32_t phase;
};

// Minor pieces developed, so only the castling states count towards the
// opening: two for each state still allowed.
Position developed_with(std::initializer_list<int32_t> castling) {
  Position p;
  set_start_board(p);
  const std::pair<int32_t, int32_t> developed[] = {{4, F4}, {5, C4}, {6, C3}, {7, F3},
                                                   {20, F5}, {21, C5}, {22, C6}, {23, F6}};
  for (const auto& [slot, sq] : developed) {
    p.board[p.square[slot]] = EMPTY;
    p.square[slot] = sq;
    p.board[sq] = slot;
  }
  int32_t i = 0;
  for (int32_t state : castling) p.castling[i++] = state;
  return p;
}

TEST(ComputePhase, OpeningCountsCastlingStatesAndHomeMinorPieces) {
  const std::vector<PhaseCase> cases = {
      {"start position", start_position(), PHASE_OPENING},
      {"three rights still held: 6 > 4", developed_with({0, 0, 0, -1}), PHASE_OPENING},
      // A castled (1) or lost (-1) state no longer counts 2.
      {"two rights held, one castled: 4", developed_with({0, 0, 1, -1}), PHASE_MIDDLEGAME},
      {"no rights", developed_with({1, 1, -1, -1}), PHASE_MIDDLEGAME},
  };
  for (const PhaseCase& c : cases) {
    Position p = c.position;
    prepare_evaluation(p);
    EXPECT_EQ(compute_phase(p), c.phase) << c.name;
    EXPECT_EQ(p.phase, c.phase) << c.name;
  }
}

TEST(ComputePhase, ByPawnsAndPieces) {
  // Kings on e1/e8 plus the listed men; no development left to do.
  const std::vector<PhaseCase> cases = {
      {"12 pawns, 10 pieces", place({{0, E1}, {16, E8}, {1, D1}, {2, A1}, {3, H1}, {6, B3}, {7, G3},
                                     {17, D8}, {18, A8}, {19, H8}, {22, B6}, {23, G6},
                                     {8, A2}, {9, B2}, {10, C2}, {11, D2}, {12, E2}, {13, F2},
                                     {24, A7}, {25, B7}, {26, C7}, {27, D7}, {28, E7}, {29, F7}}),
       PHASE_MIDDLEGAME},
      {"11 pawns", place({{0, E1}, {16, E8}, {1, D1}, {2, A1}, {3, H1}, {6, B3}, {7, G3},
                          {17, D8}, {18, A8}, {19, H8}, {22, B6}, {23, G6},
                          {8, A2}, {9, B2}, {10, C2}, {11, D2}, {12, E2},
                          {24, A7}, {25, B7}, {26, C7}, {27, D7}, {28, E7}, {29, F7}}),
       PHASE_LATE_MIDDLEGAME},
      {"9 pieces", place({{0, E1}, {16, E8}, {1, D1}, {2, A1}, {3, H1}, {6, B3},
                          {17, D8}, {18, A8}, {19, H8}, {22, B6}, {23, G6},
                          {8, A2}, {9, B2}, {10, C2}, {11, D2}, {12, E2}, {13, F2},
                          {24, A7}, {25, B7}, {26, C7}, {27, D7}, {28, E7}, {29, F7}}),
       PHASE_LATE_MIDDLEGAME},
      {"6 pieces", place({{0, E1}, {16, E8}, {2, A1}, {3, H1}, {6, B3}, {18, A8}, {19, H8}, {22, B6},
                          {8, A2}, {24, A7}}),
       PHASE_ENDGAME},
      {"no pieces", place({{0, E1}, {16, E8}, {8, A2}}), PHASE_PAWN_ENDING},
      {"no pawns, 4 pieces", place({{0, E1}, {16, E8}, {2, A1}, {3, H1}, {18, A8}, {19, H8}}), PHASE_PAWNLESS},
      {"bare kings", place({{0, E1}, {16, E8}}), PHASE_PAWNLESS},
      {"no pawns, 5 pieces", place({{0, E1}, {16, E8}, {2, A1}, {3, H1}, {6, B1}, {18, A8}, {19, H8}}),
       PHASE_ENDGAME},
  };
  for (const PhaseCase& c : cases) {
    Position p = c.position;
    EXPECT_EQ(prepare_evaluation(p), c.phase) << c.name;
  }
}

TEST(ComputePhase, NeverReturnsToTheOpening) {
  Position p = start_position();
  p.phase = PHASE_MIDDLEGAME;  // a later search of the same game
  prepare_evaluation(p);
  EXPECT_EQ(p.phase, PHASE_MIDDLEGAME);
}

}  // namespace
