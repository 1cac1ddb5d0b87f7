// The principal variations of one search thread: one block of 820 nodes
// carved into 40 singly linked lists, chain(k) holding 41 - k nodes for the
// node at ply k. The search threads variations through them by exchanging
// links. Besides, the variation as a plain line of moves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/position.h"

struct PvNode {
  PvNode* next;
  Move move;
};

constexpr int32_t PV_MAX_PLY = 40;
constexpr int32_t PV_NODE_COUNT = 820;  // 40 + 39 + ... + 1

// A principal variation: up to 39 moves, ended by a 0 entry.
constexpr int32_t PV_LENGTH = 40;
using PvLine = std::array<Move, PV_LENGTH>;

class PvChains {
 public:
  // Carves the lists out of a block of its own.
  PvChains();
  PvChains(const PvChains&) = delete;
  PvChains& operator=(const PvChains&) = delete;

  // The head of the chain of ply k, 1 <= k <= 40.
  PvNode*& chain(int32_t ply) { return heads_[ply]; }
  const PvNode* chain(int32_t ply) const { return heads_[ply]; }

 private:
  std::vector<PvNode> block_;
  PvNode* heads_[PV_MAX_PLY + 1] = {};  // entry 0 is unused
};
