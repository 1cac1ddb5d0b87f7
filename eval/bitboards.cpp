// The men of a Position as sets.
#include "eval/bitboards.h"

Occupancy occupancy_of(const Position& p) {
  Occupancy o;
  add_colour<WHITE>(o, p);
  add_colour<BLACK>(o, p);
  return o;
}
