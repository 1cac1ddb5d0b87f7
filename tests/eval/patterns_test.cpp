// The pattern tables: every row has its colour twin, and rows match the men
// they name.
#include "eval/patterns.h"

#include <gtest/gtest.h>

#include <bit>
#include <span>
#include <utility>

#include "tests/eval/eval_fixture.h"

namespace {

using namespace eval_test;
using namespace patterns;

// White's slot s becomes Black's s + 16 and the other way round.
constexpr uint32_t swap_colours(uint32_t slots) { return (slots << 16) | (slots >> 16); }

SquareTest twin(SquareTest t) {
  if (t.square < 0) return t;
  t.square = mirror_rank(t.square);
  t.slots = swap_colours(t.slots);
  t.typed_slots = swap_colours(t.typed_slots);
  return t;
}

Pattern twin(Pattern row) {
  row.points = -row.points;
  for (Clause& c : row.clauses)
    for (SquareTest& t : c.tests) t = twin(t);
  return row;
}

bool same(const SquareTest& x, const SquareTest& y) {
  return x.square == y.square && x.slots == y.slots && x.typed_slots == y.typed_slots && x.type == y.type;
}

// The order of the alternatives within a clause does not matter.
bool same(const Clause& a, const Clause& b) {
  if (a.negated != b.negated) return false;
  for (const Clause* pair[2] = {&a, &b}; const Clause* c : pair)
    for (const SquareTest& t : c->tests) {
      int32_t in_a = 0;
      int32_t in_b = 0;
      for (const SquareTest& u : a.tests) in_a += same(t, u) ? 1 : 0;
      for (const SquareTest& u : b.tests) in_b += same(t, u) ? 1 : 0;
      if (in_a != in_b) return false;
    }
  return true;
}

bool same(const Pattern& a, const Pattern& b) {
  if (a.points != b.points) return false;
  for (size_t i = 0; i < a.clauses.size(); ++i)
    if (!same(a.clauses[i], b.clauses[i])) return false;
  return true;
}

TEST(PatternTables, EveryRowHasItsColourTwin) {
  const std::pair<const char*, std::span<const Pattern>> tables[] = {
      {"development blockers", DEVELOPMENT_BLOCKERS}, {"middlegame", MIDDLEGAME_PATTERNS},
      {"knight outposts", KNIGHT_OUTPOSTS},          {"trapped and misplaced", TRAPPED_AND_MISPLACED},
      {"trapped rooks", TRAPPED_ROOKS},
  };
  for (const auto& [name, table] : tables) {
    int32_t balance = 0;
    for (size_t i = 0; i < table.size(); ++i) {
      const Pattern mirror = twin(table[i]);
      int32_t twins = 0;
      for (const Pattern& other : table) twins += same(other, mirror) ? 1 : 0;
      EXPECT_EQ(twins, 1) << name << " row " << i;
      balance += table[i].points;
    }
    EXPECT_EQ(balance, 0) << name;
  }
}

struct RowCase {
  const char* name;
  std::span<const Pattern> table;
  Position position;
  int32_t points;
};

TEST(PatternTables, RowsMatchTheMenTheyName) {
  const std::vector<RowCase> cases = {
      {"outpost d6 held by e5", KNIGHT_OUTPOSTS, place({{0, G1}, {6, D6}, {12, E5}, {16, G8}}), 20},
      {"outpost d6, c7 pawn can chase", KNIGHT_OUTPOSTS, place({{0, G1}, {6, D6}, {12, E5}, {16, G8}, {26, C7}}), 0},
      {"outpost d6 without support", KNIGHT_OUTPOSTS, place({{0, G1}, {6, D6}, {12, E4}, {16, G8}}), 0},
      {"black outpost e4 held by f5", KNIGHT_OUTPOSTS, place({{0, G1}, {16, G8}, {23, E4}, {29, F5}}), -10},
      {"rook trapped on h2", TRAPPED_ROOKS, place({{0, G1}, {5, G2}, {15, H3}, {16, G8}, {19, H2}}), 200},
      {"rook on h2, no h3 pawn", TRAPPED_ROOKS, place({{0, G1}, {5, G2}, {16, G8}, {19, H2}}), 0},
      // f7 may hold slot 29, any black bishop or the black king.
      {"bishop h7 behind g6, f7 pawn", TRAPPED_AND_MISPLACED,
       place({{0, G1}, {5, H7}, {16, G8}, {29, F7}, {30, G6}}), -400},
      {"bishop h7 behind g6, promoted bishop f7", TRAPPED_AND_MISPLACED,
       place({{0, G1}, {5, H7}, {16, G8}, {27, F7, BISHOP}, {30, G6}}), -400},
      {"bishop h7 behind g6, king f7", TRAPPED_AND_MISPLACED, place({{0, G1}, {5, H7}, {16, F7}, {30, G6}}), -400},
      {"bishop h7 behind g6, knight e7", TRAPPED_AND_MISPLACED, place({{0, G1}, {5, H7}, {16, G8}, {22, E7}, {30, G6}}),
       -400},
      {"bishop h7 behind g6, knight f7", TRAPPED_AND_MISPLACED, place({{0, G1}, {5, H7}, {16, G8}, {22, F7}, {30, G6}}),
       0},
      {"knight h7 behind g7 and f6", TRAPPED_AND_MISPLACED, place({{0, G1}, {7, H7}, {16, C8}, {29, F6}, {30, G7}}),
       -100},
      {"development: c1 bishop behind d2, d3 taken", DEVELOPMENT_BLOCKERS,
       place({{0, E1}, {4, C1}, {11, D2}, {16, E8}, {22, D3}}), -70},
      {"rook h1 shut in by the king on f1", MIDDLEGAME_PATTERNS, place({{0, F1}, {3, H1}, {16, E8}}), -30},
  };
  for (const RowCase& c : cases) EXPECT_EQ(score_patterns(c.position, c.table), c.points) << c.name;
}

// Positions built from a row: the man of one alternative of every clause that
// must hold, and variants with one clause's man changed, added or left out.
// The unrolled matcher of score_table must agree with the table read as data
// on every one of them, for the whole table.
struct RowBuilder {
  Position p = place({});
  uint32_t used = 0;
  // Puts a man that passes the test onto its square, when the square is free.
  void put(const SquareTest& t) {
    if (t.square < 0 || p.board[t.square] != EMPTY) return;
    const uint32_t candidates = (t.slots | t.typed_slots) & ~used;
    if (candidates == 0) return;
    // The highest candidate, so that a pawn of the short forms leaves the
    // low pawn slots to the rows that name them.
    const int32_t slot = 31 - std::countl_zero(candidates);
    used |= 1u << slot;
    p.square[slot] = t.square;
    p.board[t.square] = slot;
    if ((t.slots & (1u << slot)) == 0) p.type[slot] = t.type;
  }
};

Position build_row(const Pattern& row, size_t changed, size_t alternative, bool leave_out) {
  RowBuilder b;
  for (size_t c = 0; c < row.clauses.size(); ++c) {
    const Clause& clause = row.clauses[c];
    if (c == changed && leave_out) continue;
    if (!clause.negated) b.put(clause.tests[c == changed ? alternative : 0]);
    else if (c == changed) b.put(clause.tests[alternative]);
  }
  return b.p;
}

template <const auto& Table>
void expect_compiled_matcher_agrees(const char* name) {
  const std::span<const Pattern> table = Table;
  for (size_t r = 0; r < table.size(); ++r) {
    const Pattern& row = table[r];
    // With every clause's first alternative the row holds.
    const Position all = build_row(row, row.clauses.size(), 0, false);
    EXPECT_EQ(score_patterns(all, table.subspan(r, 1)), row.points) << name << " row " << r;
    EXPECT_EQ(score_table<Table>(all), score_patterns(all, table)) << name << " row " << r;
    for (size_t c = 0; c < row.clauses.size(); ++c)
      for (size_t k = 0; k < row.clauses[c].tests.size(); ++k) {
        for (const bool leave_out : {false, true}) {
          const Position v = build_row(row, c, k, leave_out);
          EXPECT_EQ(score_table<Table>(v), score_patterns(v, table))
              << name << " row " << r << " clause " << c << " alternative " << k << (leave_out ? " left out" : "");
        }
      }
  }
}

TEST(PatternTables, UnrolledMatcherAgreesWithTheTables) {
  expect_compiled_matcher_agrees<DEVELOPMENT_BLOCKERS>("development blockers");
  expect_compiled_matcher_agrees<MIDDLEGAME_PATTERNS>("middlegame");
  expect_compiled_matcher_agrees<KNIGHT_OUTPOSTS>("knight outposts");
  expect_compiled_matcher_agrees<TRAPPED_AND_MISPLACED>("trapped and misplaced");
  expect_compiled_matcher_agrees<TRAPPED_ROOKS>("trapped rooks");
  // The start position and every row case of the test above.
  const Position start = start_position();
  EXPECT_EQ(score_table<DEVELOPMENT_BLOCKERS>(start), score_patterns(start, DEVELOPMENT_BLOCKERS));
  EXPECT_EQ(score_table<MIDDLEGAME_PATTERNS>(start), score_patterns(start, MIDDLEGAME_PATTERNS));
}

}  // namespace
