// The scratch board of the set-ups and the slot rules by which a man placed
// on it is given his slot.
#include "board/setup_board.h"

#include <cctype>
#include <cstring>

#include "board/apply.h"
#include "board/game.h"

namespace {

void install(Game& game, const SetupBoard& b) {
  std::memcpy(game.square, b.square, sizeof b.square);
  std::memcpy(game.board, b.board, sizeof b.board);
  std::memcpy(game.type, b.type, sizeof b.type);
  std::memcpy(game.value, b.value, sizeof b.value);
  std::memcpy(game.castling, b.castling, sizeof b.castling);
}

bool slot_is_free(const SetupBoard& b, int32_t slot) { return b.square[slot] == -1; }

// A queen, rook, bishop or knight that finds its own slots taken borrows a
// pawn slot, searching down from the h-pawn's.
int32_t free_pawn_slot(const SetupBoard& b, int32_t colour) {
  const int32_t base = colour * BLACK_SLOT_OFFSET;
  for (int32_t slot = base + 15; slot >= base + SLOT_FIRST_PAWN; --slot)
    if (slot_is_free(b, slot)) return slot;
  return -1;
}

// Of two slots, the preferred one if free, else the other, else a pawn slot.
int32_t slot_of_pair(const SetupBoard& b, int32_t colour, int32_t preferred, int32_t other) {
  const int32_t base = colour * BLACK_SLOT_OFFSET;
  if (slot_is_free(b, base + preferred)) return base + preferred;
  if (slot_is_free(b, base + other)) return base + other;
  return free_pawn_slot(b, colour);
}

// A pawn takes the slot of its file, else of the file to the left, to the
// right, two to the left, two to the right.
int32_t pawn_slot(const SetupBoard& b, int32_t colour, int32_t file) {
  const int32_t base = colour * BLACK_SLOT_OFFSET + SLOT_FIRST_PAWN;
  const int32_t offsets[] = {0, -1, 1, -2, 2};
  for (int32_t offset : offsets) {
    const int32_t f = file + offset;
    if (f < 0 || f > 7) continue;
    if (slot_is_free(b, base + f)) return base + f;
  }
  return -1;
}

}  // namespace

SetupBoard board_of_game(const Game& game) {
  SetupBoard b;
  std::memcpy(b.square, game.square, sizeof b.square);
  std::memcpy(b.board, game.board, sizeof b.board);
  std::memcpy(b.type, game.type, sizeof b.type);
  std::memcpy(b.value, game.value, sizeof b.value);
  std::memcpy(b.castling, game.castling, sizeof b.castling);
  return b;
}

void clear_for_loading(SetupBoard& b) {
  for (int32_t& s : b.square) s = -1;
  for (int32_t& v : b.value) v = 0;
  for (int32_t& s : b.board) s = EMPTY;
  b.type[EMPTY] = -1;
}

bool place_piece(SetupBoard& b, int32_t colour, int32_t type, int32_t square) {
  if (square < 0 || square > 63 || b.board[square] != EMPTY) return false;
  const int32_t file = file_of(square);
  const bool king_side = file >= 4;
  int32_t slot = -1;
  switch (type) {
    case KING:
      slot = colour * BLACK_SLOT_OFFSET + SLOT_KING;
      if (!slot_is_free(b, slot)) slot = -1;
      break;
    case QUEEN:
      slot = colour * BLACK_SLOT_OFFSET + SLOT_QUEEN;
      if (!slot_is_free(b, slot)) slot = free_pawn_slot(b, colour);
      break;
    case ROOK:
      slot = king_side ? slot_of_pair(b, colour, SLOT_KING_ROOK, SLOT_QUEEN_ROOK)
                       : slot_of_pair(b, colour, SLOT_QUEEN_ROOK, SLOT_KING_ROOK);
      break;
    case KNIGHT:
      slot = king_side ? slot_of_pair(b, colour, SLOT_KING_KNIGHT, SLOT_QUEEN_KNIGHT)
                       : slot_of_pair(b, colour, SLOT_QUEEN_KNIGHT, SLOT_KING_KNIGHT);
      break;
    case BISHOP: {
      // Each bishop slot keeps the colour of its initial square: f1 and c8
      // are light, c1 and f8 dark.
      const bool light = ((file + rank_of(square)) & 1) != 0;
      const int32_t light_slot = colour == WHITE ? SLOT_KING_BISHOP : SLOT_QUEEN_BISHOP;
      const int32_t dark_slot = colour == WHITE ? SLOT_QUEEN_BISHOP : SLOT_KING_BISHOP;
      slot = light ? slot_of_pair(b, colour, light_slot, dark_slot)
                   : slot_of_pair(b, colour, dark_slot, light_slot);
      break;
    }
    default:
      // No pawn can stand on the first or the last rank, and the move tables
      // would lead such a pawn off the board.
      if (rank_of(square) == 0 || rank_of(square) == 7) return false;
      slot = pawn_slot(b, colour, file);
      type = colour == WHITE ? WHITE_PAWN : BLACK_PAWN;
      break;
  }
  if (slot < 0) return false;
  b.square[slot] = square;
  b.board[square] = slot;
  b.type[slot] = type;
  return true;
}

// Castling, its right and the loss of the right go by the two rook slots, and
// a rook takes a slot in the order the men are read. A third rook (a
// promoted one) read before the rook at home, or a rook of the other wing
// that found its own slot taken, would leave the rook at home in a pawn slot
// or the wrong rook slot, and castling with it would be missing. So once all
// men stand, the rook at home trades slots with whichever man holds its
// corner's slot; that man, also a rook, takes the slot the rook at home had,
// or none when the slot was free. Slot values stay with the slots.
void give_home_rooks_their_slots(SetupBoard& b) {
  for (int32_t colour = WHITE; colour <= BLACK; ++colour) {
    const int32_t base = colour * BLACK_SLOT_OFFSET;
    const int32_t home_rank = colour == WHITE ? 0 : 56;
    if (b.square[base + SLOT_KING] != home_rank + 4) continue;
    const int32_t corners[2][2] = {{home_rank, base + SLOT_QUEEN_ROOK}, {home_rank + 7, base + SLOT_KING_ROOK}};
    for (const auto& [corner, wanted] : corners) give_rook_its_slot(b, corner, wanted);
  }
}

void give_rook_its_slot(SetupBoard& b, int32_t square, int32_t wanted) {
  const int32_t slot = b.board[square];
  if (slot == EMPTY || slot == wanted || is_white_slot(slot) != is_white_slot(wanted) || b.type[slot] != ROOK) return;
  const int32_t holder_square = b.square[wanted];
  b.square[wanted] = square;
  b.board[square] = wanted;
  b.type[wanted] = ROOK;
  b.square[slot] = holder_square;
  if (holder_square >= 0) b.board[holder_square] = slot;
}

bool kings_on_board(const SetupBoard& b) {
  return b.square[WHITE_KING_SLOT] >= 0 && b.square[BLACK_KING_SLOT] >= 0;
}

void castling_from_squares(int32_t* castling, const int32_t* square) {
  for (int32_t colour = 0; colour < 2; ++colour) {
    const int32_t base = colour * BLACK_SLOT_OFFSET;
    const int32_t home_rank = colour == WHITE ? 0 : 56;
    const int32_t king_side = colour == WHITE ? WHITE_KING_SIDE : BLACK_KING_SIDE;
    const int32_t queen_side = colour == WHITE ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE;
    castling[king_side] = CASTLING_LOST;
    castling[queen_side] = CASTLING_LOST;
    if (square[base + SLOT_KING] == home_rank + 4) {
      if (square[base + SLOT_KING_ROOK] == home_rank + 7) castling[king_side] = CASTLING_ALLOWED;
      if (square[base + SLOT_QUEEN_ROOK] == home_rank) castling[queen_side] = CASTLING_ALLOWED;
    }
    // A king that may castle on neither side is taken to have castled, on
    // the wing where it stands.
    if (castling[king_side] == CASTLING_LOST && castling[queen_side] == CASTLING_LOST) {
      const bool on_king_wing = file_of(square[base + SLOT_KING]) >= 4;
      castling[on_king_wing ? king_side : queen_side] = CASTLING_DONE;
    }
  }
}

void castling_from_squares(SetupBoard& b) { castling_from_squares(b.castling, b.square); }

int32_t finish_setup(Game& game, const SetupBoard& loaded, int32_t side) {
  SetupBoard b = loaded;
  for (int32_t& s : b.board) s = EMPTY;
  for (int32_t slot = 0; slot < 32; ++slot)
    if (b.square[slot] >= 0) b.board[b.square[slot]] = slot;
  install(game, b);
  game.side_to_move = side;
  note_set_up_start(game);

  Position& p = game.search_position;
  p.material = 0;
  for (int32_t slot = 0; slot < 32; ++slot)
    if (b.square[slot] >= 0) p.material += is_white_slot(slot) ? b.value[slot] : -b.value[slot];
  p.phase = 0;
  p.halfmove_clock = 0;

  game.side_to_move = side;
  game.game_over = 0;
  game.last_ply = -1;
  // The loaders that give no move number start the numbering afresh.
  game.first_ply = 0;
  game.book_tries = 10;
  history_reset(game);
  // Nothing of the previous position may survive into this one.
  game.ep_square = 0;
  game.last_move = 0;
  game.ponder_move = 0;
  // Positions of the previous game must not count towards a repetition in
  // this one.
  clear_game_repetitions(game);

  load_search_position(game);
  game.root_moves[0] = 0;
  if (!kings_on_board(b)) {
    game.game_over = 1;
    return static_cast<int32_t>(ILLEGAL);
  }
  const Move result = side == WHITE ? apply_black_move(&game.root_moves, 0, game.search_position)
                                    : apply_white_move(&game.root_moves, 0, game.search_position);
  if (result & ILLEGAL) {
    game.root_moves[0] = 0;
    game.game_over = 1;
    return static_cast<int32_t>(ILLEGAL);
  }
  return 0;
}

// Piece type of an English letter (either case), or -1.
int32_t type_of_english_letter(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'K':
      return KING;
    case 'Q':
      return QUEEN;
    case 'R':
      return ROOK;
    case 'B':
      return BISHOP;
    case 'N':
      return KNIGHT;
    case 'P':
      return WHITE_PAWN;
    default:
      return -1;
  }
}
