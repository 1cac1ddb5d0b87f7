// Move-tree counts (perft): the number of leaf positions a given number of
// plies below a position, counted through the apply operations. They check
// the move rules against published counts and measure the apply speed.
#pragma once

#include <cstdint>
#include <vector>

#include "board/position.h"

// Leaves `depth` plies below a position whose side to move `side` has the
// moves `moves`, as an apply operation listed them (illegal ones flagged).
// Depth 0 counts the position itself.
uint64_t perft(const Position& position, const MoveList& moves, int32_t side, int32_t depth);

struct DivideEntry {
  Move move;
  uint64_t nodes;
};
// The leaves below each legal move of the list, in list order; depth >= 1.
std::vector<DivideEntry> divide(const Position& position, const MoveList& moves, int32_t side, int32_t depth);
