// The second placement pass of the set-ups.
#include "board/man_placement.h"

#include <vector>

namespace {

struct Man {
  int32_t colour;
  int32_t type;
  int32_t square;
};

std::string square_name(int32_t square) {
  return {static_cast<char>('a' + file_of(square)), static_cast<char>('1' + rank_of(square))};
}

// Whether the man may stand on the square at all, whatever slots are free.
bool man_may_stand(const SetupBoard& b, int32_t colour, int32_t type, int32_t square) {
  if (square < 0 || square > 63 || b.board[square] != EMPTY) return false;
  if (type == KING) return b.square[colour * BLACK_SLOT_OFFSET + SLOT_KING] == -1;
  return !is_pawn_type(type) || (rank_of(square) != 0 && rank_of(square) != 7);
}

// A pawn that place_piece could not place, its own file's slot and those
// of the two files either side being taken, takes the free pawn slot
// nearest its file, the left one first where two are as near.
bool place_pawn_on_any_pawn_slot(SetupBoard& b, int32_t colour, int32_t square) {
  const int32_t pawn_type = colour == WHITE ? WHITE_PAWN : BLACK_PAWN;
  if (place_piece(b, colour, pawn_type, square)) return true;
  const int32_t first = colour * BLACK_SLOT_OFFSET + SLOT_FIRST_PAWN;
  const int32_t file = file_of(square);
  for (int32_t distance = 3; distance < 8; ++distance) {
    for (const int32_t f : {file - distance, file + distance}) {
      if (f < 0 || f > 7 || b.square[first + f] != -1) continue;
      b.square[first + f] = square;
      b.board[square] = first + f;
      b.type[first + f] = pawn_type;
      return true;
    }
  }
  return false;
}

enum class Group { KINGS, PAWNS, PIECES };

Group group_of(int32_t type) {
  if (type == KING) return Group::KINGS;
  return is_pawn_type(type) ? Group::PAWNS : Group::PIECES;
}

// Takes every man off the board and places the men given again, group by
// group. Slot values stay with the slots, as in the first pass.
bool place_all_again(SetupBoard& b, const std::vector<Man>& men) {
  for (int32_t slot = 0; slot < 32; ++slot) {
    if (b.square[slot] < 0) continue;
    b.board[b.square[slot]] = EMPTY;
    b.square[slot] = -1;
  }
  for (const Group group : {Group::KINGS, Group::PAWNS, Group::PIECES}) {
    for (const Man& man : men) {
      if (group_of(man.type) != group) continue;
      const bool placed = group == Group::PAWNS ? place_pawn_on_any_pawn_slot(b, man.colour, man.square)
                                                : place_piece(b, man.colour, man.type, man.square);
      if (!placed) return false;
    }
  }
  return true;
}

}  // namespace

bool place_man(SetupBoard& b, int32_t colour, int32_t type, int32_t square) {
  if (place_piece(b, colour, type, square)) return true;
  if (!man_may_stand(b, colour, type, square)) return false;
  std::vector<Man> men;
  for (int32_t rank = 7; rank >= 0; --rank) {
    for (int32_t file = 0; file < 8; ++file) {
      const int32_t at = rank * 8 + file;
      const int32_t slot = b.board[at];
      if (at == square)
        men.push_back({colour, type, at});
      else if (slot != EMPTY)
        men.push_back({is_white_slot(slot) ? WHITE : BLACK, b.type[slot], at});
    }
  }
  SetupBoard again = b;
  if (!place_all_again(again, men)) return false;
  b = again;
  return true;
}

std::string man_refusal(const SetupBoard& b, int32_t colour, int32_t type, int32_t square) {
  if (square < 0 || square > 63) return "a square off the board";
  if (b.board[square] != EMPTY) return "two men on " + square_name(square);
  if (type == KING && b.square[colour * BLACK_SLOT_OFFSET + SLOT_KING] != -1)
    return colour == WHITE ? "more than one white king" : "more than one black king";
  if (is_pawn_type(type) && (rank_of(square) == 0 || rank_of(square) == 7)) return "pawn on first or last rank";
  return "more men than the slots can hold";
}
