// The principal-variation node lists.
#include "search/pv_lists.h"

#include <new>

PvNode* pv_chain[PV_MAX_PLY + 1] = {};

namespace {
PvNode* pv_block = nullptr;
}

int32_t build_pv_lists() {
  free_pv_lists();
  PvNode* block = new (std::nothrow) PvNode[PV_NODE_COUNT];
  if (block == nullptr) return -1;
  pv_block = block;
  PvNode* next_free = block;
  for (int32_t k = 1; k <= PV_MAX_PLY; ++k) {
    const int32_t length = PV_MAX_PLY + 1 - k;
    pv_chain[k] = next_free;
    for (int32_t i = 0; i < length; ++i) {
      next_free[i].move = 0;
      next_free[i].next = i + 1 < length ? &next_free[i + 1] : nullptr;
    }
    next_free += length;
  }
  return 0;
}

void free_pv_lists() {
  delete[] pv_block;
  pv_block = nullptr;
  for (PvNode*& head : pv_chain) head = nullptr;
}
