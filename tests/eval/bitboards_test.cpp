// The men as sets: the evaluation's quick build, and the one from the
// search's sets, agree with the slot-by-slot one, whatever the slots hold.
#include "eval/bitboards.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/attacks.h"
#include "tests/eval/eval_fixture.h"

namespace {

using namespace eval_test;

// Checks field by field with EXPECT, so one run reports every field that differs, each tagged with
// the case name. own_type_pieces is not compared here; the caller checks it separately.
void expect_same(const Occupancy& a, const Occupancy& b, const char* name) {
  for (int32_t colour : {WHITE, BLACK}) {
    EXPECT_EQ(a.men[colour], b.men[colour]) << name << " colour " << colour;
    EXPECT_EQ(a.pawns[colour], b.pawns[colour]) << name << " colour " << colour;
    EXPECT_EQ(a.pieces[colour], b.pieces[colour]) << name << " colour " << colour;
    EXPECT_EQ(a.pawn_count[colour], b.pawn_count[colour]) << name << " colour " << colour;
  }
  EXPECT_EQ(a.pawn_slots.white, b.pawn_slots.white) << name;
  EXPECT_EQ(a.pawn_slots.black, b.pawn_slots.black) << name;
  EXPECT_EQ(a.pawn_slots.white_pawns, b.pawn_slots.white_pawns) << name;
  EXPECT_EQ(a.pawn_slots.black_pawns, b.pawn_slots.black_pawns) << name;
}

TEST(Occupancy, QuickBuildAgreesWithTheSlotBySlotBuild) {
  struct Case {
    const char* name;
    Position position;
    SquareSet white_men;  // what the sets must show, besides agreeing
    // One bit per slot, not per square, with the king counted: a queen in slot 12 sets 1u << 12,
    // while a pawn in slot 6 sets nothing.
    uint32_t white_pieces;
    // A knight in slot 1, beside the king in slot 0 and a bishop in slot 4, gives 0x13 for
    // white_pieces but 0x11 here.
    uint32_t white_own_type;  // the pieces of the slots 0-7 of their own type
  };
  Position captured_promotion = place({{0, E1}, {16, E8}, {9, B2}});
  // Set by hand because place() would also put the man on a square. Slot 12 keeps square -1, so a
  // build that went by type alone would wrongly count a piece there.
  captured_promotion.type[12] = QUEEN;  // a promoted queen, since captured
  const std::vector<Case> cases = {
      {"start position", start_position(), 0xFFFFull, 0xFFu, 0xFFu},
      {"kings alone", place({{0, E1}, {16, E8}}), square_bit(E1), 0x1u, 0x1u},
      {"a queen in a pawn slot", place({{0, G1}, {16, G8}, {8, A4}, {12, E7, QUEEN}, {25, B5}}),
       square_bit(G1) | square_bit(A4) | square_bit(E7), 0x1u | 1u << 12, 0x1u},
      {"a pawn in a knight's slot", place({{0, G1}, {16, G8}, {6, C3, WHITE_PAWN}, {30, G7}}),
       square_bit(G1) | square_bit(C3), 0x1u, 0x1u},
      {"a promoted queen captured", captured_promotion, square_bit(E1) | square_bit(B2), 0x1u, 0x1u},
      {"a knight in the queen's slot", place({{0, E1}, {16, E8}, {1, D4, KNIGHT}, {4, C1}}),
       square_bit(E1) | square_bit(D4) | square_bit(C1), 0x13u, 0x11u},
      {"a black knight in a pawn slot", place({{0, A1}, {16, H8}, {31, F3, KNIGHT}, {3, H1}}),
       square_bit(A1) | square_bit(H1), 0x9u, 0x9u},
  };
  for (const Case& c : cases) {
    // The reference build takes one call per colour, both adding to the same Occupancy.
    Occupancy slot_by_slot;
    add_colour_slot_by_slot<WHITE>(slot_by_slot, c.position);
    add_colour_slot_by_slot<BLACK>(slot_by_slot, c.position);
    const Occupancy quick = occupancy_of(c.position);
    expect_same(quick, slot_by_slot, c.name);
    // Fixed values catch a mistake that both builds share, which comparing them with each other
    // would miss.
    EXPECT_EQ(quick.men[WHITE], c.white_men) << c.name;
    EXPECT_EQ(quick.pieces[WHITE], c.white_pieces) << c.name;
    EXPECT_EQ(quick.own_type_pieces[WHITE], c.white_own_type) << c.name;
    // The search's sets of the men give the same.
    const Occupancy from_sets = occupancy_of(c.position, board_sets_of(c.position));
    expect_same(from_sets, slot_by_slot, c.name);
    EXPECT_EQ(from_sets.own_type_pieces[WHITE], c.white_own_type) << c.name;
    // The cases list no expected value for Black, so the quick build's serves instead.
    EXPECT_EQ(from_sets.own_type_pieces[BLACK], quick.own_type_pieces[BLACK]) << c.name;
  }
}

}  // namespace
