// Mobility, attacks on more valuable pieces and guards of own pieces.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/bitboards.h"

// White's point of view. A rook line is the absolute step (1 along a rank,
// 8 along a file) on which that colour's two rooks see each other, or 0.
int32_t evaluate_mobility(const Position& position, int32_t white_rook_line, int32_t black_rook_line);

// The same from the men as sets, for an evaluation that has built them.
int32_t mobility_of(const Position& position, const Occupancy& occupancy, int32_t white_rook_line,
                    int32_t black_rook_line);
