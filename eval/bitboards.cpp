// The men of a Position as sets.
#include "eval/bitboards.h"

#include "board/attacks.h"

Occupancy occupancy_of(const Position& p) {
  Occupancy o;
  add_colour<WHITE>(o, p);
  add_colour<BLACK>(o, p);
  return o;
}

namespace {

// A colour's pawns are the men of its pawn type wherever the slots are as
// in every game; else the slots are read one by one.
template <int32_t Colour>
inline void add_colour_from_sets(Occupancy& o, const Position& p, const BoardSets& sets) {
  const SlotMasks m = slot_masks<Colour>(p);
  if (piece_slots_changed(m)) return add_colour_slot_by_slot_with_masks<Colour>(o, p, m);
  add_colour_as_in_game<Colour>(o, m, sets.men[Colour], sets.of_type[Colour][Colour == WHITE ? WHITE_PAWN : BLACK_PAWN]);
}

}  // namespace

Occupancy occupancy_of(const Position& p, const BoardSets& sets) {
  Occupancy o;
  add_colour_from_sets<WHITE>(o, p, sets);
  add_colour_from_sets<BLACK>(o, p, sets);
  return o;
}
