// The leaf count of a move tree expanded by the search's own machinery:
// copy-make, the full generator and the node's legality test. Agreeing with
// the game-level perft checks all three at once.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/root_preparation.h"

// root must be prepared as a search root (keys and the root preparation
// that made `tables`). check_positions: run the consistency check after
// every copy-make and abort on the first inconsistency.
uint64_t search_perft(const Position& root, const RootTables& tables, int32_t side, int32_t depth,
                      bool check_positions);
