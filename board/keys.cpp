// Position keys from scratch. The search's copy-make updates the same keys
// incrementally with the same values, so both ways agree on every position.
#include "board/keys.h"

#include <cstddef>

#include "board/start_tables.h"

const std::array<uint64_t, 1024> zobrist_pairs = [] {
  std::array<uint64_t, 1024> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = zobrist_low[i] | (uint64_t{zobrist_high[i]} << 32);
  return pairs;
}();

void compute_keys(Position& position) {
  uint32_t low = 0;
  uint32_t high = 0;
  uint32_t pawn_low = 0;
  uint32_t pawn_high = 0;
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t square = position.square[slot];
    if (square < 0) continue;
    const int32_t type = position.type[slot];
    const int32_t index = zobrist_index(is_white_slot(slot) ? WHITE : BLACK, type, square);
    low ^= zobrist_low[index];
    high ^= zobrist_high[index];
    if (is_pawn_type(type)) {
      pawn_low ^= zobrist_low[index];
      pawn_high ^= zobrist_high[index];
    }
  }
  // The castling code of a colour: 2 when its king side is still allowed,
  // plus 1 when its queen side is.
  const int32_t king_side[2] = {WHITE_KING_SIDE, BLACK_KING_SIDE};
  const int32_t queen_side[2] = {WHITE_QUEEN_SIDE, BLACK_QUEEN_SIDE};
  for (int32_t colour = WHITE; colour <= BLACK; ++colour) {
    const int32_t code = 2 * (position.castling[king_side[colour]] == CASTLING_ALLOWED) +
                         (position.castling[queen_side[colour]] == CASTLING_ALLOWED);
    const int32_t index = zobrist_index(colour, CASTLING_KEY_TYPE, code);
    low ^= zobrist_low[index];
    high ^= zobrist_high[index];
  }
  position.hash_key[0] = low;
  position.hash_key[1] = high;
  position.pawn_key[0] = pawn_low;
  position.pawn_key[1] = pawn_high;
}
