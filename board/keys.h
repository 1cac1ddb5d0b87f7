// Position keys: 64-bit Zobrist keys of the whole position and of the pawns.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"

// Each key value with its two words side by side, the low word in the low
// half: zobrist_low and zobrist_high under one index.
extern const std::array<uint64_t, 1024> zobrist_pairs;

// Recomputes hash_key and pawn_key of the Position from scratch.
void compute_keys(Position& position);
