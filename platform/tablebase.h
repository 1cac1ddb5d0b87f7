// The endgame tablebase kit: finds, reads and caches the tables of positions
// with few men, and answers a probe with the exact result.
#pragma once

#include <cstddef>
#include <cstdint>

// The probe's inputs, filled by the caller before each probe.
//  tb_counts: five counters per side, White's first, in the order pawns,
//    knights, bishops, rooks, queens.
//  tb_squares: for each side a list of 17 squares, -1 where unused, grouped
//    by kind: king at 0, queens from 1, rooks from 4, bishops from 7,
//    knights from 10, pawns from 13.
constexpr int32_t TB_COUNTS_PER_SIDE = 5;
constexpr int32_t TB_SQUARES_PER_SIDE = 17;
extern int32_t tb_counts[2 * TB_COUNTS_PER_SIDE];
extern int32_t tb_squares[2][TB_SQUARES_PER_SIDE];

// No answer: the kit has no table for the material, or no kit at all.
constexpr int32_t TB_UNKNOWN = 0x7FFF;

// Probes the position described by tb_counts and tb_squares with `side` to
// move (0 White, 1 Black) and an en passant square (-1 for none). Returns
// TB_UNKNOWN, 0 for a draw, a value above 32640 for a win of the side to
// move (32767 - n for a mate in n moves) and one at or below -32640 for its
// loss (n - 32766 for being mated in n moves).
int32_t tb_probe(int32_t side, int32_t ep_square);

// Tells the kit where the tables are: one or more directories separated by
// ';' or ','. Returns the number of men of the largest tables found (0: none).
int32_t tb_init_paths(const char* paths);
// Gives the kit a cache of the given size, which the kit allocates and keeps
// until tb_release.
void tb_init_cache(size_t bytes);
// Releases the tables; probes answer TB_UNKNOWN afterwards.
void tb_release();
