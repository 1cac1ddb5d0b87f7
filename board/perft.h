// Move-tree counts (perft): the number of leaf positions a given number of
// plies below a position, counted through the apply operations. They check
// the move rules against published counts and measure the apply speed.
#pragma once

#include <cstdint>
#include <vector>

#include "board/game.h"
#include "board/position.h"

// Leaves `depth` plies below a position whose side to move `side` has the
// moves `moves`, as an apply operation listed them (illegal ones flagged).
// Depth 0 counts the position itself.
uint64_t perft(const Position& position, const MoveList& moves, int32_t side, int32_t depth);

struct DivideEntry {
  Move move;
  uint64_t nodes;
};
// The root of a count: a position, the listed moves of its side to move and
// that side.
struct PerftRoot {
  Position position;
  MoveList moves;
  int32_t side;
};
// Sets the Game up from a FEN text and takes the root from it. Returns the
// set-up's result: 0 on success, anything else leaves the root unset.
int32_t perft_root_from_fen(const char* fen, PerftRoot& root);
// The root of the position set up in a Game.
void perft_root_of_game(Game& game, PerftRoot& root);

// The leaves below each legal move of the list, in list order; depth >= 1.
std::vector<DivideEntry> divide(const Position& position, const MoveList& moves, int32_t side, int32_t depth);
