// The principal-variation node lists.
#include "search/pv_lists.h"

PvChains::PvChains() : block_(PV_NODE_COUNT) {
  PvNode* next_free = block_.data();
  for (int32_t k = 1; k <= PV_MAX_PLY; ++k) {
    // Ply 1 gets 40 nodes and ply 40 gets one, using up all 820; the links point into block_,
    // which must not be resized.
    const int32_t length = PV_MAX_PLY + 1 - k;
    heads_[k] = next_free;
    for (int32_t i = 0; i < length; ++i) {
      next_free[i].move = 0;
      next_free[i].next = i + 1 < length ? &next_free[i + 1] : nullptr;
    }
    next_free += length;
  }
}
