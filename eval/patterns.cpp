// Matching the pattern tables against a Position.
#include "eval/patterns.h"

namespace patterns {

namespace {

bool passes(const Position& p, const SquareTest& t) {
  const int32_t slot = p.board[t.square];
  if (slot == EMPTY) return false;
  const uint32_t b = bit(slot);
  return (t.slots & b) != 0 || ((t.typed_slots & b) != 0 && p.type[slot] == t.type);
}

bool holds(const Position& p, const Clause& c) {
  if (c.tests[0].square < 0) return true;
  bool any = false;
  for (const SquareTest& t : c.tests) {
    if (t.square < 0) break;
    if (passes(p, t)) {
      any = true;
      break;
    }
  }
  return any != c.negated;
}

}  // namespace

int32_t score_patterns(const Position& p, std::span<const Pattern> table) {
  int32_t sum = 0;
  for (const Pattern& row : table) {
    bool all = true;
    for (const Clause& c : row.clauses)
      if (!holds(p, c)) {
        all = false;
        break;
      }
    if (all) sum += row.points;
  }
  return sum;
}

}  // namespace patterns
