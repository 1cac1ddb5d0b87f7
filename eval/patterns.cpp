// Matching the pattern tables against a Position.
#include "eval/patterns.h"

#include <algorithm>

#include "eval/root_preparation.h"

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

// ---------------------------------------------------------------------------
// All tables at once. Every row of every table starts with a clause of plain
// slot tests, so a row can hold only while one of the slots of that clause
// stands on the clause's square. The squares of those few slots, looked up in
// a table built here, give the rows that may hold at all. The rows of a rook
// shut in by its king would pass that test whenever a rook is at home; their
// second clause, on the king alone, is looked up the same way. In nearly
// every position no row may hold, and only the rows that may hold are matched
// in full.

namespace {

using RowScore = int32_t (*)(const Position&);

template <const auto& Table, size_t Row>
int32_t row_score(const Position& p) {
  constexpr size_t clauses = std::tuple_size_v<decltype(Pattern::clauses)>;
  return compiled::row_points<Table, Row>(p, std::make_index_sequence<clauses>{});
}

template <const auto& Table, size_t... Row>
constexpr std::array<RowScore, sizeof...(Row)> row_scores(std::index_sequence<Row...>) {
  return {&row_score<Table, Row>...};
}

template <const auto& Table>
constexpr auto scores_of() {
  return row_scores<Table>(std::make_index_sequence<std::size(Table)>{});
}

// The row functions of several tables, one after the other.
template <size_t... N>
constexpr std::array<RowScore, (N + ...)> joined(const std::array<RowScore, N>&... parts) {
  std::array<RowScore, (N + ...)> all{};
  size_t i = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + i), i += N), ...);
  return all;
}

struct PhasedTable {
  std::span<const Pattern> rows;
  int32_t first_phase;
  int32_t last_phase;
};
constexpr PhasedTable PHASED_TABLES[] = {
    {DEVELOPMENT_BLOCKERS, PHASE_OPENING, PHASE_OPENING},
    {MIDDLEGAME_PATTERNS, PHASE_OPENING, PHASE_LATE_MIDDLEGAME},
    {KNIGHT_OUTPOSTS, PHASE_OPENING, PHASE_LATE_MIDDLEGAME},
    {TRAPPED_AND_MISPLACED, PHASE_OPENING, PHASE_ENDGAME},
    {TRAPPED_ROOKS, PHASE_LATE_MIDDLEGAME, PHASE_ENDGAME},
};
constexpr int32_t PHASE_COUNT = PHASE_PAWNLESS + 1;

// In the order of PHASED_TABLES, row by row.
constexpr auto ROW_SCORES = joined(scores_of<DEVELOPMENT_BLOCKERS>(), scores_of<MIDDLEGAME_PATTERNS>(),
                                   scores_of<KNIGHT_OUTPOSTS>(), scores_of<TRAPPED_AND_MISPLACED>(),
                                   scores_of<TRAPPED_ROOKS>());
constexpr size_t ROW_COUNT = ROW_SCORES.size();
static_assert(ROW_COUNT <= 64, "the rows that may hold are a 64-bit set");

// A clause that holds only while one of its slots stands on its square.
constexpr bool plain_slot_clause(const Clause& c) {
  if (c.negated || compiled::used_tests(c) == 0) return false;
  for (size_t k = 0; k < compiled::used_tests(c); ++k)
    if (c.tests[k].typed_slots != 0 || c.tests[k].slots == ANY_SLOT) return false;
  return true;
}

constexpr uint32_t clause_slots(const Clause& c) {
  uint32_t slots = 0;
  for (size_t k = 0; k < compiled::used_tests(c); ++k) slots |= c.tests[k].slots;
  return slots;
}

// The second clauses looked up: those on the kings alone.
constexpr uint32_t SECOND_KEY_SLOTS = bit(WHITE_KING_SLOT) | bit(BLACK_KING_SLOT);
constexpr bool second_clause_is_key(const Pattern& row) {
  const Clause& c = row.clauses[1];
  return plain_slot_clause(c) && (clause_slots(c) & ~SECOND_KEY_SLOTS) == 0;
}

constexpr bool first_clauses_are_plain() {
  for (const PhasedTable& t : PHASED_TABLES)
    for (const Pattern& row : t.rows)
      if (!plain_slot_clause(row.clauses[0])) return false;
  return true;
}
static_assert(first_clauses_are_plain());

// The slots of the first clauses, or of the second clauses looked up.
constexpr uint32_t key_slots(bool second) {
  uint32_t slots = 0;
  for (const PhasedTable& t : PHASED_TABLES)
    for (const Pattern& row : t.rows) {
      if (!second) slots |= clause_slots(row.clauses[0]);
      if (second && second_clause_is_key(row)) slots |= clause_slots(row.clauses[1]);
    }
  return slots;
}

// The n-th slot of a set.
constexpr int32_t nth_slot(uint32_t slots, int32_t n) {
  for (int32_t i = 0; i < n; ++i) slots &= slots - 1;
  return std::countr_zero(slots);
}

// The rows whose first or second clause a key slot passes on a square. By
// the n-th key slot and that slot's square + 1 (0 for a slot off the board).
template <bool Second>
struct KeyTable {
  static constexpr uint32_t slots = key_slots(Second);
  static constexpr int32_t count = std::popcount(slots);
  using Rows = std::array<std::array<uint64_t, 65>, count>;
  static constexpr Rows build() {
    Rows table{};
    size_t row_index = 0;
    for (const PhasedTable& t : PHASED_TABLES)
      for (const Pattern& row : t.rows) {
        if (!Second || second_clause_is_key(row)) {
          const Clause& c = row.clauses[Second ? 1 : 0];
          for (size_t k = 0; k < compiled::used_tests(c); ++k)
            for (int32_t n = 0; n < count; ++n)
              if ((c.tests[k].slots >> nth_slot(slots, n) & 1u) != 0)
                table[n][c.tests[k].square + 1] |= uint64_t{1} << row_index;
        }
        ++row_index;
      }
    return table;
  }
  static constexpr Rows rows = build();
};

// The rows without a second key clause.
constexpr uint64_t rows_without_second_key() {
  uint64_t rows = 0;
  size_t row_index = 0;
  for (const PhasedTable& t : PHASED_TABLES)
    for (const Pattern& row : t.rows) {
      if (!second_clause_is_key(row)) rows |= uint64_t{1} << row_index;
      ++row_index;
    }
  return rows;
}
constexpr uint64_t WITHOUT_SECOND_KEY = rows_without_second_key();

// The rows of the tables that score in each phase.
constexpr std::array<uint64_t, PHASE_COUNT> build_phase_rows() {
  std::array<uint64_t, PHASE_COUNT> rows{};
  size_t row_index = 0;
  for (const PhasedTable& t : PHASED_TABLES)
    for (size_t r = 0; r < t.rows.size(); ++r, ++row_index)
      for (int32_t phase = t.first_phase; phase <= t.last_phase; ++phase) rows[phase] |= uint64_t{1} << row_index;
  return rows;
}
constexpr std::array<uint64_t, PHASE_COUNT> PHASE_ROWS = build_phase_rows();

// The rows whose key clauses a slot of the table passes.
template <bool Second, int32_t... N>
uint64_t key_rows(const Position& p, std::integer_sequence<int32_t, N...>) {
  using Table = KeyTable<Second>;
  // Indexed from entry 1, so that square -1 reads entry 0.
  return ((Table::rows[N].data() + 1)[p.square[nth_slot(Table::slots, N)]] | ...);
}

template <bool Second>
uint64_t key_rows(const Position& p) {
  return key_rows<Second>(p, std::make_integer_sequence<int32_t, KeyTable<Second>::count>{});
}

[[gnu::noinline]] int32_t score_rows(const Position& p, uint64_t rows) {
  int32_t sum = 0;
  for (; rows != 0; rows &= rows - 1) sum += ROW_SCORES[std::countr_zero(rows)](p);
  return sum;
}

}  // namespace

int32_t score_tables_of_phase(const Position& p, int32_t phase) {
  const uint64_t rows = key_rows<false>(p) & (key_rows<true>(p) | WITHOUT_SECOND_KEY) & PHASE_ROWS[phase];
  return rows == 0 ? 0 : score_rows(p, rows);
}

}  // namespace patterns
