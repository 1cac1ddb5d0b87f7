// The endgame tablebase kit: finds, reads and caches the tables of positions
// with few men, and answers a probe with the exact result. It is built on
// the Gaviota probing library (Debian's libgaviotatb); the tables are
// Gaviota tables in any of the library's compression schemes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The probe's inputs, filled by the caller before each probe (each search
// thread keeps its own).
//  counts: five counters per side, White's first, in the order pawns,
//    knights, bishops, rooks, queens.
//  squares: for each side a list of 17 squares, -1 where unused, grouped
//    by kind: king at 0, queens from 1, rooks from 4, bishops from 7,
//    knights from 10, pawns from 13. The kit reads, for each kind, as many
//    squares from the start of its group as the counter says.
constexpr int32_t TB_COUNTS_PER_SIDE = 5;
constexpr int32_t TB_SQUARES_PER_SIDE = 17;
struct TablebaseInputs {
  int32_t counts[2 * TB_COUNTS_PER_SIDE] = {};
  int32_t squares[2][TB_SQUARES_PER_SIDE] = {};
};

// No answer: the kit has no table for the material, or no kit at all.
constexpr int32_t TB_UNKNOWN = 0x7FFF;

// A win of the side to move in n moves is TB_WIN - n, its loss in n moves
// (0: it is mated already) is n - TB_LOSS. With the search's conversion,
// 2*r - ply - 32833 for r > 0 and 2*r + ply + 32832 for r < 0, both give
// exactly the mate score of the side mated at ply + plies to mate.
constexpr int32_t TB_WIN = 32767;
constexpr int32_t TB_LOSS = 32766;
// Distances are capped here so that every win stays above 32640 and every
// loss at or below -32640. The longest 3-man mates take 10 (KQK), 16 (KRK)
// and 28 (KPK) moves: only larger tables could reach the cap.
constexpr int32_t TB_MAX_MOVES = 126;

// Probes the position described by the inputs with `side` to
// move (0 White, 1 Black), no castling rights and an en passant square (-1
// for none). Returns TB_UNKNOWN, 0 for a draw, a value above 32640 for a win
// of the side to move (32767 - n for a mate in n moves) and one at or below
// -32640 for its loss (n - 32766 for being mated in n moves). Illegal
// positions, impossible inputs and material without a table answer
// TB_UNKNOWN. Any number of search threads may probe at once (the kit
// serialises their probes); never while the kit is being initialised or
// released.
int32_t tb_probe(int32_t side, int32_t ep_square, const TablebaseInputs& inputs);

// Tells the kit where the tables are: one or more directories separated by
// ';' or ',', blanks around each trimmed, empty pieces skipped. The
// compression scheme is the one whose files the directories hold most of.
// Calling it again starts afresh with the new directories. Returns the
// number of men of the largest tables found (0: none; every probe then
// answers TB_UNKNOWN).
int32_t tb_init_paths(const char* paths);
// The directories of a tablebase path as tb_init_paths reads them, each
// with the number of tables it holds in the compression scheme that
// tb_init_paths would choose for them all (0 for a directory that is
// missing or holds none). Only the file names are looked at; the kit is left
// as it is.
struct TbDirectoryTables {
  std::string directory;
  int32_t tables = 0;
};
std::vector<TbDirectoryTables> tb_directory_tables(const char* paths);
// Gives the kit a cache of the given size (at least TB_CACHE_MIN_BYTES),
// which the kit allocates and keeps until tb_release; a second call
// replaces the first cache. Probes answer TB_UNKNOWN until a cache exists.
constexpr size_t TB_CACHE_MIN_BYTES = 1048576;
void tb_init_cache(size_t bytes);
// Releases the tables and the cache; probes answer TB_UNKNOWN afterwards.
// Harmless when nothing was initialised.
void tb_release();
