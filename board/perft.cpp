// Move-tree counts. A mover's apply operation lists the replies of the other
// side with their legality already tested, so the last ply is counted from
// the legal entries of the list without applying them.
#include "board/perft.h"

#include "board/apply.h"
#include "board/game.h"
#include "board/setup.h"

namespace {

// The list ends at the first 0 word; flagged entries are passed over, not taken as the end.
uint64_t legal_entries(const MoveList& moves) {
  uint64_t n = 0;
  for (const Move* m = moves.data(); *m != 0; ++m) n += (*m & ILLEGAL) == 0;
  return n;
}

// Needs depth >= 1, which count ensures, since the recursion stops only at exactly 1. Each move is
// applied to a fresh copy, leaving position intact for its siblings. One replies list serves them
// all, because the recursion has finished reading it before the next move overwrites it.
template <int32_t Side>
uint64_t count_below(const Position& position, const MoveList& moves, int32_t depth) {
  if (depth == 1) return legal_entries(moves);
  uint64_t total = 0;
  MoveList replies;
  for (const Move* m = moves.data(); *m != 0; ++m) {
    if (*m & ILLEGAL) continue;
    Position child = position;
    if constexpr (Side == WHITE)
      apply_white_move(&replies, *m, child);
    else
      apply_black_move(&replies, *m, child);
    total += count_below<Side ^ 1>(child, replies, depth - 1);
  }
  return total;
}

// Depth 0 is a single leaf, which is also what divide at depth 1 gets for each move.
uint64_t count(const Position& position, const MoveList& moves, int32_t side, int32_t depth) {
  if (depth <= 0) return 1;
  return side == WHITE ? count_below<WHITE>(position, moves, depth) : count_below<BLACK>(position, moves, depth);
}

}  // namespace

uint64_t perft(const Position& position, const MoveList& moves, int32_t side, int32_t depth) {
  return count(position, moves, side, depth);
}

// The entries add up to perft at the same depth: from the usual starting position, depth 2 gives
// 20 entries of 20, in all 400. The mask strips the flag bits, leaving the bare move.
std::vector<DivideEntry> divide(const Position& position, const MoveList& moves, int32_t side, int32_t depth) {
  std::vector<DivideEntry> entries;
  MoveList replies;
  for (const Move* m = moves.data(); *m != 0; ++m) {
    if (*m & ILLEGAL) continue;
    Position child = position;
    if (side == WHITE)
      apply_white_move(&replies, *m, child);
    else
      apply_black_move(&replies, *m, child);
    entries.push_back({*m & MOVE_MASK, count(child, replies, side ^ 1, depth - 1)});
  }
  return entries;
}

int32_t perft_root_from_fen(const char* fen, PerftRoot& root) {
  Game game;
  create_game(game);
  const int32_t result = setup_from_fen(game, fen);
  if (result != 0) return result;
  perft_root_of_game(game, root);
  return 0;
}

// The load has to come first, as the fields read below are taken from the Game after it.
void perft_root_of_game(Game& game, PerftRoot& root) {
  load_search_position(game);
  root.position = game.search_position;
  root.moves = game.root_moves;
  root.side = game.side_to_move;
}
