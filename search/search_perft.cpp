/*
 * Counts leaves by a recursion that switches sides through its template argument. Each move is
 * first made on a copy of the square sets and tested there for an exposed king; only moves that
 * pass are counted or searched deeper. With checks on, the sets and the legality verdict are also
 * compared with ones taken from the child position.
 */
#include "search/search_perft.h"

#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "search/copy_make.h"
#include "search/move_generation.h"
#include "search/position_check.h"

namespace {

// As the node does: the move made on the sets, its legality tested there,
// and only a legal move made on a copy of the Position.
template <int32_t Us>
uint64_t expand(const Position& p, const BoardSets& sets, const RootTables& tables, Move incoming, int32_t depth,
                bool check_positions) {
  constexpr int32_t THEM = Us ^ 1;
  MoveList list;
  generate_moves<Us>(p, sets, incoming, list.data());
  uint64_t leaves = 0;
  for (const Move* at = list.data(); *at != 0; ++at) {
    const Move m = *at & MOVE_MASK;
    BoardSets child_sets = sets;
    make_sets<Us>(child_sets, p, m);
    // p still has the king on its old square, so a king move is tested on its destination.
    const int32_t king = p.board[move_from(m)] == SideTraits<Us>::KING_SLOT ? move_to(m) : p.square[SideTraits<Us>::KING_SLOT];
    const bool exposed = king_exposed<Us>(child_sets, king, m, sets);
    Position child = p;
    // With checks on, an illegal move is made as well, since king_left_attacked below judges the
    // child position.
    if (check_positions || !exposed) copy_make<Us>(child, child_sets, m, tables);
    if (check_positions) {
      require_position_ok(child, tables, m);
      if (!(child_sets == board_sets_of(child)) || exposed != king_left_attacked<Us>(child, child.type, m, p)) {
        std::fprintf(stderr, "square sets or their legality test differ after move %04x\n", static_cast<unsigned>(m));
        std::abort();
      }
    }
    if (exposed) continue;
    // At depth 1 a legal move is itself the leaf; deeper, m becomes the incoming move for
    // generating the replies.
    leaves += depth == 1 ? 1 : expand<THEM>(child, child_sets, tables, m, depth - 1, check_positions);
  }
  return leaves;
}

}  // namespace

uint64_t search_perft(const Position& root, const RootTables& tables, int32_t side, int32_t depth,
                      bool check_positions) {
  if (depth <= 0) return 1;
  // The root's last move decides en passant for its first replies.
  const Move incoming = static_cast<Move>(root.last_move) & MOVE_MASK;
  const BoardSets sets = board_sets_of(root);
  return side == WHITE ? expand<WHITE>(root, sets, tables, incoming, depth, check_positions)
                       : expand<BLACK>(root, sets, tables, incoming, depth, check_positions);
}
