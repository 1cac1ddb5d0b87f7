#include "search/search_perft.h"

#include "board/attacks.h"
#include "search/copy_make.h"
#include "search/move_generation.h"
#include "search/position_check.h"

namespace {

template <int32_t Us>
uint64_t expand(const Position& p, Move incoming, int32_t depth, bool check_positions) {
  constexpr int32_t THEM = Us ^ 1;
  MoveList list;
  generate_moves<Us>(p, incoming, list.data());
  uint64_t leaves = 0;
  for (const Move* at = list.data(); *at != 0; ++at) {
    const Move m = *at & MOVE_MASK;
    Position child = p;
    copy_make<Us>(child, m);
    if (check_positions) require_position_ok(child, m);
    if (king_left_attacked<Us>(child, child.type, m)) continue;
    leaves += depth == 1 ? 1 : expand<THEM>(child, m, depth - 1, check_positions);
  }
  return leaves;
}

}  // namespace

uint64_t search_perft(const Position& root, int32_t side, int32_t depth, bool check_positions) {
  if (depth <= 0) return 1;
  // The root's last move decides en passant for its first replies.
  const Move incoming = static_cast<Move>(root.last_move) & MOVE_MASK;
  return side == WHITE ? expand<WHITE>(root, incoming, depth, check_positions)
                       : expand<BLACK>(root, incoming, depth, check_positions);
}
