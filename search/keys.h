// Position keys: 64-bit Zobrist keys of the whole position and of the pawns.
#pragma once

#include "board/position.h"

// Recomputes hash_key and pawn_key of the Position from scratch.
void compute_keys(Position& position);
