/*
 * Rewrites castling as an interface names it into the king's move to the g- or c-file, and gathers
 * the flag and rook squares for UCI's spelling.
 */
#include "board/castling_notation.h"

#include "board/castling.h"

Move castling_as_typed(const Game& game, Move typed) {
  if (!game.chess960) return typed;
  const int32_t side = game.side_to_move;
  const int32_t king_slot = side == WHITE ? WHITE_KING_SLOT : BLACK_KING_SLOT;
  const int32_t king = game.square[king_slot];
  const int32_t home = side == WHITE ? 0 : 56;
  if (is_castling(typed)) {
    const bool king_side = move_kind(typed) == CASTLE_KING_SIDE;
    // Only the wing survives from the typed word; its from square may not be where this king
    // stands.
    return make_move(king, home + CASTLED_KING_FILE[king_side ? 0 : 1], move_kind(typed));
  }
  if (move_kind(typed) != NORMAL || move_from(typed) != king) return typed;
  const int32_t states[2] = {side == WHITE ? WHITE_KING_SIDE : BLACK_KING_SIDE,
                             side == WHITE ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE};
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t state = states[i];
    // With king b1 and rook a1, typed 1 to 0 fails for the king side, matches the queen side and
    // becomes 1 to 2.
    if (game.castling[state] != CASTLING_ALLOWED || game.castling_rook[state] != move_to(typed) ||
        game.board[move_to(typed)] != castling_rook_slot(state))
      continue;
    return make_move(king, home + CASTLED_KING_FILE[i], i == 0 ? CASTLE_KING_SIDE : CASTLE_QUEEN_SIDE);
  }
  return typed;
}

UciCastling uci_castling_of(const Game& game) {
  UciCastling castling;
  castling.king_takes_rook = game.chess960;
  for (int32_t state = 0; state < 4; ++state) castling.rook_square[state] = game.castling_rook[state];
  return castling;
}
