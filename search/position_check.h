// The consistency check of a Position: every derived field recomputed from
// the men and compared. The search runs it after every copy-make in the
// sanitizer builds (TREVASK_POSITION_CHECKS), where a wrong incremental
// update fails the day it is written; Release builds leave it out of the
// search, and tests call it directly.
#pragma once

#include <string>

#include "board/position.h"
#include "eval/root_preparation.h"

// Checks board and slots agree, type[32] is -1, both kings stand, castling
// states of 0 have king and rook at home, and that the counts, material,
// piece material, values by type, pawn files, piece-square balance and both
// keys are what the men give (the piece-square tables and values are those
// of the root preparation that made `tables`). On failure returns false and,
// when `why` is given, describes the first difference.
bool position_is_ok(const Position& p, const RootTables& tables, std::string* why = nullptr);

// Runs position_is_ok and, on failure, reports the move and the difference
// on standard error and aborts: used where the search checks itself.
void require_position_ok(const Position& p, const RootTables& tables, Move move);
