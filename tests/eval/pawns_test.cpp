// The pawn structure term and the pawn hash table's pairs of entries.
#include "eval/pawns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "eval/pawn_hash.h"
#include "board/start_tables.h"
#include "tests/eval/eval_fixture.h"

namespace {

using namespace eval_test;

// Queen and two rooks each: both sides have more than two pieces, so the
// passers count rank x (40 - 5 x 3) = rank x 25 and the king terms are off.
const std::initializer_list<Man> PIECES_BOTH = {{0, E1}, {1, D1}, {2, A1}, {3, H1},
                                                {16, E8}, {17, D8}, {18, A8}, {19, H8}};

Position with_pieces(std::initializer_list<Man> pawns) {
  std::vector<Man> men(PIECES_BOTH);
  men.insert(men.end(), pawns);
  Position p = place({});
  for (const Man& m : men) {
    p.square[m.slot] = m.square;
    p.board[m.square] = m.slot;
  }
  return p;
}

// The score without the table.
int32_t uncached(const Position& p, int32_t side) {
  return without_pawn_table([&] { return evaluate_pawns(p, side); });
}

struct PawnCase {
  const char* name;
  Position position;
  int32_t side;
  int32_t expected;
};

TEST(EvaluatePawns, StructureAndPassers) {
  EvalEnvironment env;
  const std::vector<PawnCase> cases = {
      {"no pawns at all", with_pieces({}), WHITE, 0},
      // b5 stands above a4 on the neighbouring file, so a4 is not passed; nor
      // is b5 (a4 has not yet passed it). Lone files on both sides cancel.
      {"a4 against b5", with_pieces({{8, A4}, {25, B5}}), WHITE, 0},
      // A pawn on b4 (the same rank) does not stop a4: +3 x 25. b4 is passed
      // too: it has come 4 ranks, -4 x 25.
      {"a4 against b4", with_pieces({{8, A4}, {25, B4}}), WHITE, 75 - 100},
      // c5 and d6 are passed: 4 x 25 + 5 x 25, and the run of two adds
      // (5 + 2) x 25 for the d-pawn. The c-pawn lags behind d6: backward,
      // -15. Files c and d only: one island of two files where only White has
      // pawns, table value 2 - 1 = 1, +20.
      {"c5 and d6 run", with_pieces({{10, C5}, {11, D6}}), WHITE, 100 + 125 + 175 - 15 + 20},
      // e2 and e3: one doubled pawn -2 x 15, a single island -2 x 20, and
      // the front pawn e3 passed, 2 x 25.
      {"doubled e-pawns", with_pieces({{11, E2}, {12, E3}}), WHITE, -30 - 40 + 50},
  };
  for (const PawnCase& c : cases) {
    const Position p = prepare_root(c.position, c.side);
    EXPECT_EQ(evaluate_pawns(p, c.side), c.expected) << c.name;
  }
}

TEST(EvaluatePawns, PawnSetsOfTheEvaluationGiveTheSameScore) {
  EvalEnvironment env;
  // The sets of the pawn slots only: a queen from a promotion in a pawn slot
  // is no pawn, and the men's sets of the evaluation hold the same pawns.
  const std::vector<Position> positions = {
      with_pieces({{10, C5}, {11, D6}, {27, D7}, {30, G6}}),
      place({{0, G1}, {16, G8}, {8, A4}, {9, B2}, {12, E7, QUEEN}, {25, B5}, {31, H3}}),
      start_position(),
  };
  for (const Position& position : positions)
    for (int32_t side : {WHITE, BLACK}) {
      const Position p = prepare_root(position, side);
      const PawnSets sets = pawn_sets_of(p);
      const Occupancy occupancy = occupancy_of(p);
      EXPECT_EQ(occupancy.pawn_slots.white, sets.white);
      EXPECT_EQ(occupancy.pawn_slots.black, sets.black);
      EXPECT_EQ(occupancy.pawn_slots.white_pawns, sets.white_pawns);
      EXPECT_EQ(occupancy.pawn_slots.black_pawns, sets.black_pawns);
      without_pawn_table([&] {
        EXPECT_EQ(evaluate_pawns(p, side, sets), evaluate_pawns(p, side));
        return 0;
      });
    }
}

// The pawn structure by per-file summaries, file by file, as the rules
// describe it, to hold the evaluation's set arithmetic against.
int32_t by_file_summaries(const Position& p, int32_t side) {
  std::array<int32_t, 8> white_front{}, white_back{}, black_front{}, black_back{};
  int32_t white_pawns = 0, black_pawns = 0;
  uint32_t white_files = 0, black_files = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t w = SLOT_FIRST_PAWN + i;
    if (p.square[w] >= 0 && p.type[w] == WHITE_PAWN) {
      const int32_t f = file_of(p.square[w]), r = rank_of(p.square[w]);
      ++white_pawns;
      white_files |= 1u << f;
      white_front[f] = std::max(white_front[f], r);
      white_back[f] = std::max(white_back[f], 7 - r);
    }
    const int32_t b = w + BLACK_SLOT_OFFSET;
    if (p.square[b] >= 0 && p.type[b] == BLACK_PAWN) {
      const int32_t f = file_of(p.square[b]), r = rank_of(p.square[b]);
      ++black_pawns;
      black_files |= 1u << f;
      black_back[f] = std::max(black_back[f], r);
      black_front[f] = std::max(black_front[f], 7 - r);
    }
  }
  const auto has = [](uint32_t files, int32_t f) { return f >= 0 && f < 8 && ((files >> f) & 1u) != 0; };
  const auto backward = [&](const std::array<int32_t, 8>& back, uint32_t files) {
    int32_t count = 0;
    for (int32_t f = 0; f < 8; ++f) {
      if (!has(files, f)) continue;
      bool neighbour = false, lags = true;
      for (int32_t n : {f - 1, f + 1})
        if (has(files, n)) {
          neighbour = true;
          if (back[f] <= back[n]) lags = false;
        }
      if (neighbour && lags) ++count;
    }
    return count;
  };
  const int32_t K = p.square[WHITE_KING_SLOT], k = p.square[BLACK_KING_SLOT];
  const int32_t white_pieces = p.piece_count[WHITE], black_pieces = p.piece_count[BLACK];
  int32_t R = ((black_pawns - std::popcount(black_files) - white_pawns + std::popcount(white_files)) * 2 +
               backward(black_back, black_files) - backward(white_back, white_files)) *
                  15 +
              20 * pawn_file_table[p.pawn_files[WHITE] & 0xFF][p.pawn_files[BLACK] & 0xFF];
  struct Scan {
    int32_t score = 0, highest = 0, last_file = -1;
  };
  const auto scan = [&](const std::array<int32_t, 8>& front, const std::array<int32_t, 8>& enemy_back,
                        int32_t enemy_pieces, auto unstoppable) {
    Scan s;
    const int32_t per_rank = 40 - 5 * enemy_pieces;
    int32_t run = 0, run_last = 0;
    for (int32_t f = 0; f <= 8; ++f) {
      const int32_t D = f < 8 ? front[f] : 0;
      const bool passed = f < 8 && D > 0 && enemy_back[f] < D && (f == 0 || enemy_back[f - 1] <= D) &&
                          (f == 7 || enemy_back[f + 1] <= D);
      if (!passed) {
        if (run >= 2) s.score += (run_last + run) * per_rank;
        run = 0;
        continue;
      }
      s.score += D * (enemy_pieces == 0 && unstoppable(f, D) ? 600 : per_rank);
      ++run;
      run_last = D;
      s.highest = std::max(s.highest, D);
      s.last_file = f;
    }
    return s;
  };
  const int32_t t = side == BLACK ? 1 : 0, u = side == WHITE ? 1 : 0;
  const Scan white = scan(white_front, black_back, black_pieces, [&](int32_t f, int32_t D) {
    return rank_of(k) < D - t || std::abs(file_of(k) - f) > 7 - D + t;
  });
  const Scan black = scan(black_front, white_back, white_pieces, [&](int32_t f, int32_t F) {
    return rank_of(K) > 7 - F + u || std::abs(file_of(K) - f) > 7 - F + u;
  });
  R += white.score - black.score;
  const bool facing = file_of(K) == file_of(k) && rank_of(k) - rank_of(K) == 2;
  const auto first_on_board = [&](int32_t first) {
    for (int32_t slot = first; slot < first + 8; ++slot)
      if (p.square[slot] >= 0) return p.square[slot];
    return -1;
  };
  if (p.phase == PHASE_PAWN_ENDING && p.pawn_count[WHITE] == 1 && p.pawn_count[BLACK] == 0) {
    const int32_t pawn = first_on_board(SLOT_FIRST_PAWN), J = rank_of(pawn);
    if (rank_of(k) < J - t || std::abs(file_of(k) - file_of(pawn)) > 7 - J + t) return 2000 + 266 * J;
    R += 335 * ((J == 5 && facing) + (J == 4 && rank_of(K) >= 5 && facing) +
                (pawn < 32 && rank_of(K) > J && facing && side == BLACK));
  } else if (p.phase == PHASE_PAWN_ENDING && p.pawn_count[BLACK] == 1 && p.pawn_count[WHITE] == 0) {
    const int32_t pawn = first_on_board(SLOT_FIRST_PAWN + BLACK_SLOT_OFFSET), I = rank_of(pawn);
    if (rank_of(K) > I + u || std::abs(file_of(K) - file_of(pawn)) > I + u) return 266 * I - 3862;
    R -= 335 * ((I == 2 && facing) + (I == 3 && rank_of(k) <= 2 && facing) +
                (pawn > 31 && rank_of(k) < I && facing && side == WHITE));
  }
  if (white_pieces <= 2 || black_pieces <= 2) {
    if (white.last_file >= 0) {
      const int32_t w = white.highest * 8 + white.last_file;
      R += (distance_table[k][w] - distance_table[K][w]) * rank_of(w) * 2;
    }
    if (black.last_file >= 0) {
      const int32_t b = (7 - black.highest) * 8 + black.last_file;
      R += (distance_table[k][b] - distance_table[K][b]) * (7 - rank_of(b)) * 2;
    }
  }
  return R;
}

TEST(EvaluatePawns, AgreesWithTheFileSummariesOverPlayedGames) {
  EvalEnvironment env;
  const std::vector<PlayedPosition> positions = played_positions(0x706177u, 3000);
  int32_t endings = 0;
  for (const PlayedPosition& played : positions)
    for (int32_t side : {WHITE, BLACK}) {
      const int32_t expected = by_file_summaries(played.position, side);
      ASSERT_EQ(uncached(played.position, side), expected) << "side " << side;
      endings += played.position.phase >= PHASE_ENDGAME ? 1 : 0;
    }
  EXPECT_GT(endings, 0);
}

// The parts that depend on the pawns alone are kept between evaluations,
// found by the pawn key: positions that all share one key, with pawns that
// change now and then and pieces that change more often, each get their own
// score.
TEST(EvaluatePawns, PawnsSharingAKeyAreToldApart) {
  EvalEnvironment env;
  const std::vector<PlayedPosition> positions = played_positions(0x6B6579u, 1500);
  for (const PlayedPosition& played : positions) {
    Position p = played.position;
    p.pawn_key[0] = 0;
    for (int32_t side : {WHITE, BLACK}) {
      const int32_t expected = by_file_summaries(p, side);
      ASSERT_EQ(uncached(p, side), expected) << "side " << side;
      ASSERT_EQ(uncached(p, side), expected) << "again, side " << side;
    }
  }
}

TEST(EvaluatePawns, KingAndPawnAgainstKing) {
  EvalEnvironment env;
  const std::vector<PawnCase> cases = {
      // White pawn e6 (rank index 5), white king d6, white to move. With the
      // black king on d8 the pawn can be caught (file distance 1 is not
      // above 7 - 5); the kings face each other two ranks apart: +335.
      // Also: passer 5 x 40, single e-file island -2 x 20, and the king
      // distance to the passer (2 - 1) x 5 x 2.
      {"black king d8", place({{0, D6}, {16, D8}, {12, E6}}), WHITE, 200 - 40 + 335 + 10},
      // On c8 the kings are on different files: no 335.
      {"black king c8", place({{0, D6}, {16, C8}, {12, E6}}), WHITE, 200 - 40 + 10},
      // On a8 the file distance 4 exceeds 7 - 5: a won race, 2000 + 266 x 5.
      {"black king a8", place({{0, D6}, {16, A8}, {12, E6}}), WHITE, 3330},
      // The mirror images with Black to move.
      {"white king d1", place({{16, D3}, {0, D1}, {28, E3}}), BLACK, -(200 - 40 + 335 + 10)},
      {"white king a1", place({{16, D3}, {0, A1}, {28, E3}}), BLACK, -3330},
      // The tempo: with Black to move the black king on a8 reaches the square
      // of the pawn on e5 (rank index 4): 4 is not above 7 - 4 + 1. White to
      // move, it does not.
      {"e5, black to move", place({{0, H1}, {16, A8}, {12, E5}}), BLACK, 4 * 40 - 40 + (4 - 4) * 4 * 2},
      {"e5, white to move", place({{0, H1}, {16, A8}, {12, E5}}), WHITE, 2000 + 266 * 4},
  };
  for (const PawnCase& c : cases) {
    const Position p = prepare_root(c.position, c.side);
    ASSERT_EQ(p.phase, PHASE_PAWN_ENDING) << c.name;
    EXPECT_EQ(evaluate_pawns(p, c.side), c.expected) << c.name;
  }
}

TEST(EvaluatePawns, WonRaceStoresNothingAndOtherResultsAreStored) {
  EvalEnvironment env;
  const Position won = prepare_root(place({{0, D6}, {16, A8}, {12, E6}}), WHITE);
  const uint32_t i = pawn_entry_index(won, WHITE);
  EXPECT_EQ(evaluate_pawns(won, WHITE), 3330);
  EXPECT_EQ(pawn_entry(i).key, 0u);
  EXPECT_EQ(pawn_entry(i).score, 0);

  const Position held = prepare_root(place({{0, D6}, {16, D8}, {12, E6}}), WHITE);
  ASSERT_EQ(pawn_entry_index(held, WHITE), i);  // same pawns, same entry
  EXPECT_EQ(evaluate_pawns(held, WHITE), 505);
  const PawnHashEntry stored = pawn_entry(i);
  EXPECT_EQ(stored.key, held.pawn_key[1]);
  EXPECT_EQ(stored.score, 505);
  EXPECT_EQ(stored.kings, D6 | D8 << 8);
  EXPECT_EQ(stored.counts, 0);
}

constexpr int16_t PLANTED = 1234;
constexpr int16_t PLANTED_PARTNER = 4321;

// White has a rook only; Black a queen and two rooks.
Position few_white_pieces(int32_t white_king) {
  return place({{0, white_king}, {3, H1}, {16, E8}, {17, D8}, {18, A8}, {19, H8},
                {8, A2}, {9, B3}, {12, E4}, {24, A7}, {27, D5}, {31, H6}});
}

TEST(PawnHash, BothSidesWithManyPiecesShareThePairWhateverTheKings) {
  EvalEnvironment env;
  const Position p = prepare_root(with_pieces({{8, A2}, {9, B3}, {12, E4}, {24, A7}, {27, D5}, {31, H6}}), WHITE);
  const uint32_t even = pawn_entry_index(p, WHITE);
  const uint32_t odd = pawn_entry_index(p, BLACK);
  EXPECT_EQ(even % 2, 0u);
  EXPECT_EQ(odd, even + 1);
  const int32_t score = evaluate_pawns(p, WHITE);
  EXPECT_EQ(pawn_entry(even).score, score);
  pawn_entry(even).score = PLANTED;
  // Black to move: the own entry misses, the partner serves.
  EXPECT_EQ(evaluate_pawns(p, BLACK), PLANTED);
  EXPECT_EQ(pawn_entry(odd).key, 0u);  // a hit stores nothing
  // Other king squares do not matter with more than two pieces each.
  Position moved = p;
  moved.board[E1] = EMPTY;
  moved.square[0] = F2;
  moved.board[F2] = 0;
  EXPECT_EQ(evaluate_pawns(moved, WHITE), PLANTED);
  // Other piece counts do: one black rook fewer.
  Position fewer = prepare_root(with_pieces({{8, A2}, {9, B3}, {12, E4}, {24, A7}, {27, D5}, {31, H6}}), WHITE);
  fewer.board[A8] = EMPTY;
  fewer.square[18] = -1;
  fewer.piece_count[BLACK] = 2;
  EXPECT_EQ(evaluate_pawns(fewer, WHITE), uncached(fewer, WHITE));
  EXPECT_NE(pawn_entry(even).score, PLANTED);  // recomputed and stored over it
}

TEST(PawnHash, FewPiecesNeedTheSameKingsAndStopAtAStaleOwnEntry) {
  EvalEnvironment env;
  const Position p = prepare_root(few_white_pieces(E1), WHITE);
  const uint32_t even = pawn_entry_index(p, WHITE);
  const uint32_t odd = even + 1;
  evaluate_pawns(p, WHITE);
  pawn_entry(even).score = PLANTED;
  // Same kings: the partner serves Black to move.
  EXPECT_EQ(evaluate_pawns(p, BLACK), PLANTED);

  // The white king elsewhere: the partner's kings differ, so Black to move
  // computes afresh and stores in its own entry.
  const Position moved = prepare_root(few_white_pieces(F1), BLACK);
  const int32_t moved_black = uncached(moved, BLACK);
  EXPECT_EQ(evaluate_pawns(moved, BLACK), moved_black);
  EXPECT_EQ(pawn_entry(odd).key, moved.pawn_key[1]);
  EXPECT_EQ(pawn_entry(odd).kings, F1 | E8 << 8);

  // White to move with the moved king: the own entry matches key and counts
  // but not the kings, which ends the probe even though the partner now
  // holds these kings.
  pawn_entry(odd).score = PLANTED_PARTNER;
  EXPECT_EQ(evaluate_pawns(moved, WHITE), uncached(moved, WHITE));
  EXPECT_EQ(pawn_entry(even).kings, F1 | E8 << 8);
}

TEST(PawnHash, PartnerIgnoredWhenASideHasNoPieces) {
  EvalEnvironment env;
  // White has no piece: the side to move may change the result.
  const Position p = prepare_root(place({{0, E1}, {16, E8}, {17, D8}, {18, A8}, {19, H8}, {8, A2}, {12, E4},
                                         {24, A7}, {27, D5}}),
                                  WHITE);
  const uint32_t even = pawn_entry_index(p, WHITE);
  evaluate_pawns(p, WHITE);
  pawn_entry(even).score = PLANTED;
  EXPECT_EQ(evaluate_pawns(p, BLACK), uncached(p, BLACK));
  EXPECT_EQ(pawn_entry(even + 1).key, p.pawn_key[1]);
  EXPECT_EQ(evaluate_pawns(p, WHITE), PLANTED);  // its own entry still serves
}

TEST(PawnHash, OneEntryTableAndNoTable) {
  // A table of one entry has no pairs: both sides share entry 0.
  EvalEnvironment env(1);
  const Position p = prepare_root(with_pieces({{8, A2}, {12, E4}, {27, D5}}), BLACK);
  const int32_t expected = uncached(p, BLACK);
  EXPECT_EQ(evaluate_pawns(p, BLACK), expected);
  EXPECT_EQ(pawn_entry(0).score, expected);
  EXPECT_EQ(evaluate_pawns(p, WHITE), expected);
  state().pawn_hash.release();
  EXPECT_EQ(evaluate_pawns(p, WHITE), expected);
}

}  // namespace
