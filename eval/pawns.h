// The pawn structure term, cached in the pawn hash table.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/bitboards.h"
#include "eval/pawn_hash.h"

// Scores the pawn structure from White's point of view; side is the side to
// move (0 White, 1 Black). Reads the Position's phase, so the static
// evaluation's compute_phase must have run on it. Writes only the pawn hash
// table; without one (null or empty) it computes the score uncached.
int32_t evaluate_pawns(const Position& position, int32_t side, PawnHashTable* table);

// The same for an evaluation that has the pawn sets at hand already (they
// are read only when the table does not serve the position).
int32_t evaluate_pawns(const Position& position, int32_t side, PawnHashTable* table, const PawnSets& pawns);
