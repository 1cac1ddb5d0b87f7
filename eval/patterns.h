// The evaluation's hand-written patterns as data: each row names the slots
// or pieces that must stand on given squares and the points it is worth,
// from White's point of view. Every row for White has its twin for Black,
// the ranks mirrored and slot s + 16 for slot s.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>

#include "board/position.h"
#include "eval/bitboards.h"
#include "eval/squares.h"

namespace patterns {

using namespace squares;

constexpr uint32_t bit(int32_t slot) { return 1u << slot; }
constexpr uint32_t WHITE_SLOTS = 0x0000FFFFu;
constexpr uint32_t BLACK_SLOTS = 0xFFFF0000u;
constexpr uint32_t ANY_SLOT = 0xFFFFFFFFu;
constexpr uint32_t WHITE_PAWN_SLOTS = 0x0000FF00u;
constexpr uint32_t BLACK_PAWN_SLOTS = 0xFF000000u;

// What must stand on a square for the test to pass: one of a set of slots,
// or one of a set of slots currently holding a given piece type.
struct SquareTest {
  int32_t square = -1;  // -1: no test
  uint32_t slots = 0;
  uint32_t typed_slots = 0;
  int32_t type = -1;
};

constexpr SquareTest slot_on(int32_t slot, int32_t sq) { return {sq, bit(slot)}; }
constexpr SquareTest occupied(int32_t sq) { return {sq, ANY_SLOT}; }
// The short forms: a pawn, knight, bishop or rook of the initial set.
constexpr SquareTest wp(int32_t sq) { return {sq, WHITE_PAWN_SLOTS}; }
constexpr SquareTest bp(int32_t sq) { return {sq, BLACK_PAWN_SLOTS}; }
constexpr SquareTest wn(int32_t sq) { return {sq, bit(6) | bit(7)}; }
constexpr SquareTest bn(int32_t sq) { return {sq, bit(22) | bit(23)}; }
constexpr SquareTest wb(int32_t sq) { return {sq, bit(4) | bit(5)}; }
constexpr SquareTest bb(int32_t sq) { return {sq, bit(20) | bit(21)}; }
constexpr SquareTest wr(int32_t sq) { return {sq, bit(2) | bit(3)}; }
constexpr SquareTest br(int32_t sq) { return {sq, bit(18) | bit(19)}; }
// Any bishop of that colour, a promoted one included.
constexpr SquareTest a_white_bishop(int32_t sq) { return {sq, 0, WHITE_SLOTS, BISHOP}; }
constexpr SquareTest a_black_bishop(int32_t sq) { return {sq, 0, BLACK_SLOTS, BISHOP}; }
constexpr SquareTest white_king_on(int32_t sq) { return slot_on(WHITE_KING_SLOT, sq); }
constexpr SquareTest black_king_on(int32_t sq) { return slot_on(BLACK_KING_SLOT, sq); }

// Holds when any of its tests passes, or, for a negated clause, when none
// does. A clause without tests is unused and holds.
struct Clause {
  std::array<SquareTest, 4> tests{};
  bool negated = false;
  constexpr Clause() = default;
  // Implicit, so that a single test reads as a clause in a row.
  constexpr Clause(SquareTest t) : tests{t} {}
};

template <typename... T>
constexpr Clause any_of(T... tests) {
  Clause c;
  c.tests = {tests...};
  return c;
}
template <typename... T>
constexpr Clause none_of(T... tests) {
  Clause c = any_of(tests...);
  c.negated = true;
  return c;
}

// Points given when every clause holds.
struct Pattern {
  int32_t points;
  std::array<Clause, 5> clauses;
};

template <typename... C>
constexpr Pattern pattern(int32_t points, C... clauses) {
  return {points, {Clause(clauses)...}};
}

// The sum of the points of the rows that hold, the table read as data.
int32_t score_patterns(const Position& p, std::span<const Pattern> table);

// The same sum for one of the tables below, with the table's squares and
// slot sets built into the code: every row costs a few instructions while
// its first clause fails, which is nearly always. Matches score_patterns
// row for row.
template <const auto& Table>
int32_t score_table(const Position& p);

// Phase 0: a bishop or knight that cannot come out.
constexpr int32_t BLOCKED_BISHOP = 70;
constexpr int32_t BLOCKED_KNIGHT = 50;
inline constexpr Pattern DEVELOPMENT_BLOCKERS[] = {
    pattern(-BLOCKED_BISHOP, slot_on(4, C1), slot_on(11, D2), occupied(D3)),
    pattern(-BLOCKED_BISHOP, slot_on(5, F1), slot_on(12, E2), occupied(E3)),
    pattern(+BLOCKED_BISHOP, slot_on(20, C8), slot_on(27, D7), occupied(D6)),
    pattern(+BLOCKED_BISHOP, slot_on(21, F8), slot_on(28, E7), occupied(E6)),
    pattern(-BLOCKED_KNIGHT, slot_on(6, B1), occupied(C3)),
    pattern(-BLOCKED_KNIGHT, slot_on(7, G1), occupied(F3)),
    pattern(+BLOCKED_KNIGHT, slot_on(22, B8), occupied(C6)),
    pattern(+BLOCKED_KNIGHT, slot_on(23, G8), occupied(F6)),
};

// Phases 0-2.
constexpr int32_t ROOK_SHUT_IN = 30;
constexpr int32_t BISHOP_BEFORE_CENTRE_PAWN = 20;
inline constexpr Pattern MIDDLEGAME_PATTERNS[] = {
    // A rook shut in by its own uncastled king.
    pattern(-ROOK_SHUT_IN, any_of(slot_on(3, H1), slot_on(3, G1)), any_of(white_king_on(F1), white_king_on(G1))),
    pattern(-ROOK_SHUT_IN, any_of(slot_on(2, A1), slot_on(2, B1)), any_of(white_king_on(B1), white_king_on(C1))),
    pattern(+ROOK_SHUT_IN, any_of(slot_on(19, H8), slot_on(19, G8)), any_of(black_king_on(F8), black_king_on(G8))),
    pattern(+ROOK_SHUT_IN, any_of(slot_on(18, A8), slot_on(18, B8)), any_of(black_king_on(B8), black_king_on(C8))),
    // A bishop in front of an unmoved centre pawn.
    pattern(-BISHOP_BEFORE_CENTRE_PAWN, slot_on(5, D3), slot_on(11, D2)),
    pattern(-BISHOP_BEFORE_CENTRE_PAWN, slot_on(4, E3), slot_on(12, E2)),
    pattern(+BISHOP_BEFORE_CENTRE_PAWN, slot_on(21, D6), slot_on(27, D7)),
    pattern(+BISHOP_BEFORE_CENTRE_PAWN, slot_on(20, E6), slot_on(28, E7)),
};

// Phases 0-2: a knight supported by a pawn where no enemy pawn can drive it
// away.
constexpr int32_t DEEP_OUTPOST = 20;
constexpr int32_t CENTRE_OUTPOST = 10;
inline constexpr Pattern KNIGHT_OUTPOSTS[] = {
    pattern(+DEEP_OUTPOST, wn(D6), any_of(wp(E5), wp(C5)), none_of(bp(E7), bp(C7))),
    pattern(+DEEP_OUTPOST, wn(E6), any_of(wp(D5), wp(F5)), none_of(bp(D7), bp(F7))),
    pattern(+CENTRE_OUTPOST, wn(D5), any_of(wp(E4), wp(C4)), none_of(bp(E6), bp(C6), bp(E7), bp(C7))),
    pattern(+CENTRE_OUTPOST, wn(E5), any_of(wp(D4), wp(F4)), none_of(bp(D6), bp(F6), bp(D7), bp(F7))),
    pattern(-DEEP_OUTPOST, bn(D3), any_of(bp(E4), bp(C4)), none_of(wp(E2), wp(C2))),
    pattern(-DEEP_OUTPOST, bn(E3), any_of(bp(D4), bp(F4)), none_of(wp(D2), wp(F2))),
    pattern(-CENTRE_OUTPOST, bn(D4), any_of(bp(E5), bp(C5)), none_of(wp(E2), wp(C2), wp(E3), wp(C3))),
    pattern(-CENTRE_OUTPOST, bn(E4), any_of(bp(D5), bp(F5)), none_of(wp(D2), wp(F2), wp(D3), wp(F3))),
};

// Phases 0-3: bishops and knights caught behind enemy pawns or stranded on
// the rim.
constexpr int32_t TRAPPED_BISHOP = 400;
constexpr int32_t STRANDED_KNIGHT = 100;
inline constexpr Pattern TRAPPED_AND_MISPLACED[] = {
    // A bishop that took a rook pawn and is shut in by the pawn next to it.
    pattern(-TRAPPED_BISHOP, slot_on(5, H7), bp(G6),
            any_of(slot_on(29, F7), a_black_bishop(F7), black_king_on(F7), bn(E7))),
    pattern(-TRAPPED_BISHOP, slot_on(4, A7), bp(B6),
            any_of(slot_on(26, C7), a_black_bishop(C7), black_king_on(C7), bn(D7))),
    pattern(+TRAPPED_BISHOP, slot_on(21, H2), wp(G3),
            any_of(slot_on(13, F2), a_white_bishop(F2), white_king_on(F2), wn(E2))),
    pattern(+TRAPPED_BISHOP, slot_on(20, A2), wp(B3),
            any_of(slot_on(10, C2), a_white_bishop(C2), white_king_on(C2), wn(D2))),
    // A bishop buried behind its own pawns by enemy pawns.
    pattern(-TRAPPED_BISHOP, slot_on(5, B3), slot_on(8, A2), slot_on(10, C2), bp(B5), bp(C4)),
    pattern(+TRAPPED_BISHOP, slot_on(21, B6), slot_on(24, A7), slot_on(26, C7), wp(B4), wp(C5)),
    // Knights on the rim or in the enemy's camp without a way out.
    pattern(-STRANDED_KNIGHT, wn(H7), slot_on(30, G7), any_of(bp(F6), slot_on(31, H6))),
    pattern(-STRANDED_KNIGHT, wn(A7), slot_on(25, B7), any_of(bp(C6), slot_on(24, A6))),
    pattern(+STRANDED_KNIGHT, bn(H2), slot_on(14, G2), any_of(wp(F3), slot_on(15, H3))),
    pattern(+STRANDED_KNIGHT, bn(A2), slot_on(9, B2), any_of(wp(C3), slot_on(8, A3))),
    pattern(-STRANDED_KNIGHT, wn(A4), wp(C3), slot_on(9, B2), any_of(bp(B6), bp(D6)),
            any_of(slot_on(24, A7), slot_on(26, C7))),
    pattern(+STRANDED_KNIGHT, bn(A5), bp(C6), slot_on(25, B7), any_of(wp(B3), wp(D3)),
            any_of(slot_on(8, A2), slot_on(10, C2))),
    pattern(-STRANDED_KNIGHT, wn(G7), slot_on(29, F7), bp(G6)),
    pattern(-STRANDED_KNIGHT, wn(B7), slot_on(26, C7), bp(B6)),
    pattern(+STRANDED_KNIGHT, bn(G2), slot_on(13, F2), wp(G3)),
    pattern(+STRANDED_KNIGHT, bn(B2), slot_on(10, C2), wp(B3)),
    pattern(-STRANDED_KNIGHT, wn(F7), slot_on(30, G7), slot_on(26, C7), bp(F6)),
    pattern(-STRANDED_KNIGHT, wn(C7), slot_on(25, B7), slot_on(29, F7), bp(C6)),
    pattern(+STRANDED_KNIGHT, bn(F2), slot_on(14, G2), slot_on(10, C2), wp(F3)),
    pattern(+STRANDED_KNIGHT, bn(C2), slot_on(9, B2), slot_on(13, F2), wp(C3)),
    pattern(-STRANDED_KNIGHT, wn(H6), slot_on(29, F7), slot_on(30, G6), slot_on(31, H5)),
    pattern(-STRANDED_KNIGHT, wn(A6), slot_on(26, C7), slot_on(25, B6), slot_on(24, A5)),
    pattern(+STRANDED_KNIGHT, bn(H3), slot_on(13, F2), slot_on(14, G3), slot_on(15, H4)),
    pattern(+STRANDED_KNIGHT, bn(A3), slot_on(10, C2), slot_on(9, B3), slot_on(8, A4)),
    // A bishop walled in on the king side by enemy pawns.
    pattern(-TRAPPED_BISHOP, slot_on(4, G3), slot_on(13, F2), slot_on(15, H2), bp(F4), bp(G5)),
    pattern(+TRAPPED_BISHOP, slot_on(20, G6), slot_on(29, F7), slot_on(31, H7), wp(F5), wp(G4)),
    pattern(-TRAPPED_BISHOP, slot_on(5, H3), slot_on(14, G2), bp(G4), any_of(bp(F5), bp(H5))),
    pattern(+TRAPPED_BISHOP, slot_on(21, H6), slot_on(30, G7), wp(G5), any_of(wp(F4), wp(H4))),
};

// Phases 2-3: a rook that went for a rook pawn and is shut in on the
// seventh rank by a bishop and a pawn.
constexpr int32_t TRAPPED_ROOK = 200;
inline constexpr Pattern TRAPPED_ROOKS[] = {
    pattern(+TRAPPED_ROOK, br(H2), wp(H3), wb(G2)),
    pattern(+TRAPPED_ROOK, br(A2), wp(A3), wb(B2)),
    pattern(-TRAPPED_ROOK, wr(H7), bp(H6), bb(G7)),
    pattern(-TRAPPED_ROOK, wr(A7), bp(A6), bb(B7)),
};

// ---------------------------------------------------------------------------
// The matcher of score_table, unrolled over rows, clauses and tests.

namespace compiled {

// A board entry is a slot 0-31 or EMPTY (32): shifted into a 64-bit set of
// slots, EMPTY finds bit 32, which no test holds.
template <SquareTest T>
inline bool passes(const Position& p) {
  if constexpr (T.square < 0) {
    return false;
  } else {
    const int32_t slot = p.board[T.square];
    constexpr uint64_t slots = T.slots;
    bool pass;
    if constexpr (slots == ANY_SLOT)
      pass = slot != EMPTY;
    else if constexpr ((slots & (slots - 1)) == 0 && slots != 0)
      pass = slot == std::countr_zero(slots);
    else
      pass = ((slots >> slot) & 1u) != 0;
    if constexpr (T.typed_slots != 0)
      pass = pass || ((((uint64_t{T.typed_slots} >> slot) & 1u) != 0) && p.type[slot] == T.type);
    return pass;
  }
}

// The tests of a clause up to its first unused one count.
constexpr size_t used_tests(const Clause& c) {
  size_t n = 0;
  while (n < c.tests.size() && c.tests[n].square >= 0) ++n;
  return n;
}

template <const auto& Table, size_t Row, size_t C, size_t... T>
inline bool clause_holds(const Position& p, std::index_sequence<T...>) {
  constexpr Clause clause = Table[Row].clauses[C];
  constexpr size_t n = used_tests(clause);
  if constexpr (n == 0) {
    return true;
  } else {
    const bool any = ((T < n && passes<clause.tests[T < n ? T : 0]>(p)) || ...);
    return any != clause.negated;
  }
}

template <const auto& Table, size_t Row, size_t... C>
inline int32_t row_points(const Position& p, std::index_sequence<C...>) {
  constexpr size_t tests = std::tuple_size_v<decltype(Clause::tests)>;
  const bool all = (clause_holds<Table, Row, C>(p, std::make_index_sequence<tests>{}) && ...);
  return all ? Table[Row].points : 0;
}

template <const auto& Table, size_t... Row>
inline int32_t table_points(const Position& p, std::index_sequence<Row...>) {
  constexpr size_t clauses = std::tuple_size_v<decltype(Pattern::clauses)>;
  return (row_points<Table, Row>(p, std::make_index_sequence<clauses>{}) + ...);
}

// A quick test that no row of a table can hold. It applies to a table whose
// every row starts with a clause of plain slot tests (no piece types, no
// negation, not merely "occupied"): such a row holds only while one of those
// slots stands on one of those squares. When no slot named by any first
// clause stands on any square named by any first clause, no row holds.
struct FirstClauses {
  bool usable = true;
  uint32_t slots = 0;
  uint64_t squares = 0;
};

template <const auto& Table>
constexpr FirstClauses first_clauses() {
  FirstClauses f;
  for (const Pattern& row : Table) {
    const Clause& c = row.clauses[0];
    if (c.negated || used_tests(c) == 0) f.usable = false;
    for (size_t t = 0; t < used_tests(c); ++t) {
      if (c.tests[t].typed_slots != 0 || c.tests[t].slots == ANY_SLOT) f.usable = false;
      f.slots |= c.tests[t].slots;
      f.squares |= uint64_t{1} << c.tests[t].square;
    }
  }
  return f;
}

template <uint32_t Slots, int32_t... Slot>
inline uint64_t squares_of_slots(const Position& p, std::integer_sequence<int32_t, Slot...>) {
  uint64_t squares = 0;
  // An empty slot's square -1 sets no bit.
  ((squares |= ((Slots >> Slot) & 1u) != 0 ? square_or_none(p.square[Slot]) : 0), ...);
  return squares;
}

template <const auto& Table>
inline bool no_row_can_hold(const Position& p) {
  constexpr FirstClauses f = first_clauses<Table>();
  if constexpr (!f.usable) {
    return false;
  } else {
    return (squares_of_slots<f.slots>(p, std::make_integer_sequence<int32_t, 32>{}) & f.squares) == 0;
  }
}

}  // namespace compiled

template <const auto& Table>
int32_t score_table(const Position& p) {
  if (compiled::no_row_can_hold<Table>(p)) return 0;
  return compiled::table_points<Table>(p, std::make_index_sequence<std::size(Table)>{});
}

}  // namespace patterns
