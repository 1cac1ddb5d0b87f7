// Storage for the principal variations: one block of 820 nodes carved into
// 40 singly linked lists, pv_chain[k] holding 41 - k nodes for the node at
// ply k. The search threads variations through them by exchanging links.
#pragma once

#include <cstdint>

#include "board/position.h"

struct PvNode {
  PvNode* next;
  Move move;
};

constexpr int32_t PV_MAX_PLY = 40;
constexpr int32_t PV_NODE_COUNT = 820;  // 40 + 39 + ... + 1

// pv_chain[1] ... pv_chain[40]; entry 0 is unused.
extern PvNode* pv_chain[PV_MAX_PLY + 1];

// Carves the lists out of a freshly allocated block. Returns 0, or -1 when
// the block cannot be allocated (nothing is built then).
int32_t build_pv_lists();
// Releases the block; the chains are empty afterwards.
void free_pv_lists();
