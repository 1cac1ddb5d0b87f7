// Move application outside the search: make the move on a work copy, test
// the mover's king, list the opponent's replies and test each of them.
//
// The rules are written once, for the colour Us of the side that moves; the
// two public operations are the two instantiations. Everything that differs
// between the colours is a compile-time constant of SideTraits<Us>.
#include "board/apply.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/move_listing.h"
#include "board/side_traits.h"
#include "board/start_tables.h"

namespace {


// The men alone: what the legality test of a move needs to see. Its two
// arrays have the names of the Position's, so the code that moves men works
// on either record.
struct Men {
  int32_t square[32];
  int32_t board[64];
};

Men men_of(const Position& p) {
  Men men;
  for (int32_t i = 0; i < 32; ++i) men.square[i] = p.square[i];
  for (int32_t i = 0; i < 64; ++i) men.board[i] = p.board[i];
  return men;
}

// Moves that callers may hand over come from the lists of this file, but a
// word that names no man of the mover, lands on one of the mover's own men,
// castles where the right is gone or takes en passant where no pawn stands
// would corrupt the record (an empty from square would even write past the
// slot arrays). Such words are refused as illegal.
template <int32_t Us, bool KingSide>
bool castling_is_well_formed(Move move, const Position& p) {
  using Side = CastlingSide<Us, KingSide>;
  if (p.castling[Side::STATE] != CASTLING_ALLOWED) return false;
  const int32_t king = p.square[SideTraits<Us>::KING_SLOT];
  const int32_t rook = p.square[Side::ROOK_SLOT];
  if (move_from(move) != king || move_to(move) != Side::KING_TO || rank_of(king) != rank_of(Side::KING_TO) ||
      rook < 0 || rank_of(rook) != rank_of(king) || (rook > king) != KingSide)
    return false;
  for (SquareSet path = Side::path(king, rook); path != 0; path &= path - 1)
    if (p.board[lowest_square(path)] != EMPTY) return false;
  return true;
}

template <int32_t Us>
bool is_well_formed(Move move, const Position& p) {
  using Them = SideTraits<Us ^ 1>;
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  switch (move_kind(move)) {
    case CASTLE_KING_SIDE:
      return castling_is_well_formed<Us, true>(move, p);
    case CASTLE_QUEEN_SIDE:
      return castling_is_well_formed<Us, false>(move, p);
    default:
      break;
  }
  if (slot_class(p.board[from]) != SideTraits<Us>::CLASS || slot_class(p.board[to]) == SideTraits<Us>::CLASS) return false;
  if (move_kind(move) == EN_PASSANT) {
    const int32_t victim = to - SideTraits<Us>::FORWARD;
    return victim >= 0 && victim < 64 && p.type[p.board[victim]] == Them::PAWN;
  }
  return true;
}

// Castling's men: the king and its rook leave their squares, then take
// their new ones (either may end where the other or itself stood).
template <int32_t Us, bool KingSide, class Record>
void castle_men(Record& r, Move move) {
  using Side = CastlingSide<Us, KingSide>;
  constexpr int32_t KING = SideTraits<Us>::KING_SLOT;
  r.board[move_from(move)] = EMPTY;
  r.board[r.square[Side::ROOK_SLOT]] = EMPTY;
  r.board[Side::KING_TO] = KING;
  r.board[Side::ROOK_TO] = Side::ROOK_SLOT;
  r.square[KING] = Side::KING_TO;
  r.square[Side::ROOK_SLOT] = Side::ROOK_TO;
}

// Moves the men of a well-formed move (the castling rook and the pawn taken
// en passant included) and returns the slot captured, EMPTY when none.
template <int32_t Us, class Record>
int32_t move_men(Record& r, Move move) {
  using Own = SideTraits<Us>;
  switch (move_kind(move)) {
    case CASTLE_KING_SIDE:
      castle_men<Us, true>(r, move);
      return EMPTY;
    case CASTLE_QUEEN_SIDE:
      castle_men<Us, false>(r, move);
      return EMPTY;
    default:
      break;
  }
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  const int32_t s = r.board[from];
  r.board[from] = EMPTY;
  int32_t captured = r.board[to];
  r.board[to] = s;
  r.square[s] = to;
  if (captured != EMPTY) r.square[captured] = -1;
  switch (move_kind(move)) {
    case EN_PASSANT: {
      const int32_t victim = to - Own::FORWARD;
      captured = r.board[victim];
      r.board[victim] = EMPTY;
      r.square[captured] = -1;
      break;
    }
    default:
      break;
  }
  return captured;
}

// The legality test alone, on a copy of the men. The opponent's types cannot
// change by our move, so they are read from the caller's record.
template <int32_t Us>
Move test_move(Move move, const Position& p) {
  Men men = men_of(p);
  if (move != 0) {
    if (!is_well_formed<Us>(move, p)) return move | ILLEGAL;
    move_men<Us>(men, move);
  }
  return king_left_attacked<Us>(men, p.type, move, p) ? move | ILLEGAL : move;
}

// Makes a well-formed move on the whole record: men, counters, castling
// states, promotions. Returns the slot captured.
template <int32_t Us>
int32_t make_on_record(Position& w, Move move) {
  using Own = SideTraits<Us>;
  using Them = SideTraits<Us ^ 1>;
  constexpr int32_t THEM = Us ^ 1;
  const int32_t s = w.board[move_from(move)];
  const int32_t captured = move_men<Us>(w, move);

  if (captured != EMPTY) {
    w.material += Own::MATERIAL_SIGN * w.value[captured];
    if (w.type[captured] == Them::PAWN) {
      w.pawn_count[THEM] -= 1;
    } else {
      w.piece_count[THEM] -= 1;
      w.piece_material[THEM] -= w.value[captured];
    }
    // Taking a rook on its corner takes the opponent's castling on that side.
    if (w.castling[Them::KING_SIDE_STATE] == CASTLING_ALLOWED && captured == Them::KING_ROOK_SLOT)
      w.castling[Them::KING_SIDE_STATE] = CASTLING_LOST;
    else if (w.castling[Them::QUEEN_SIDE_STATE] == CASTLING_ALLOWED && captured == Them::QUEEN_ROOK_SLOT)
      w.castling[Them::QUEEN_SIDE_STATE] = CASTLING_LOST;
  }

  int32_t& king_side = w.castling[Own::KING_SIDE_STATE];
  int32_t& queen_side = w.castling[Own::QUEEN_SIDE_STATE];
  const Move kind = move_kind(move);
  switch (kind) {
    case NORMAL:
      if (king_side == CASTLING_ALLOWED || queen_side == CASTLING_ALLOWED) {
        if (s == Own::KING_SLOT) {
          king_side = CASTLING_LOST;
          queen_side = CASTLING_LOST;
        } else if (s == Own::KING_ROOK_SLOT && king_side == CASTLING_ALLOWED) {
          king_side = CASTLING_LOST;
        } else if (s == Own::QUEEN_ROOK_SLOT && queen_side == CASTLING_ALLOWED) {
          queen_side = CASTLING_LOST;
        }
      }
      break;
    case CASTLE_KING_SIDE:
      king_side = CASTLING_DONE;
      queen_side = CASTLING_LOST;
      break;
    case CASTLE_QUEEN_SIDE:
      queen_side = CASTLING_DONE;
      king_side = CASTLING_LOST;
      break;
    case EN_PASSANT:
      break;
    default: {
      // A promoted pawn takes the value the record holds for the slot whose
      // initial piece it becomes: queen, queen's rook, bishop or knight.
      constexpr int32_t NEW_TYPE[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
      constexpr int32_t VALUE_SLOT[4] = {SLOT_QUEEN, SLOT_QUEEN_ROOK, SLOT_QUEEN_BISHOP, SLOT_QUEEN_KNIGHT};
      const int32_t index = static_cast<int32_t>((kind - PROMOTE_QUEEN) >> 12);
      const int32_t v = w.value[VALUE_SLOT[index]];
      w.type[s] = NEW_TYPE[index];
      w.piece_material[Us] += v;
      w.material += Own::MATERIAL_SIGN * (v - w.value[s]);
      w.pawn_count[Us] -= 1;
      w.piece_count[Us] += 1;
      w.value[s] = v;
      break;
    }
  }
  return captured;
}

template <int32_t Us>
Move apply_move(MoveList* list, Move move, Position& position) {
  constexpr int32_t THEM = Us ^ 1;
  if (list == nullptr) return test_move<Us>(move, position);

  Position work = position;
  int32_t captured = EMPTY;
  if (move != 0) {
    if (!is_well_formed<Us>(move, work)) return move | ILLEGAL;
    captured = make_on_record<Us>(work, move);
  }
  if (king_left_attacked<Us>(work, work.type, move, position)) return move | ILLEGAL;
  work.last_move = static_cast<int32_t>((static_cast<uint32_t>(captured) << 16) | (move & MOVE_MASK));

  // At most MAX_LISTED_MOVES words are listed (see position.h), so the list
  // always has room for them and the closing 0.
  Move* const first = list->data();
  Move* const end = list_pseudo_legal_moves<THEM>(work, board_sets_of(work), move, first);
  int32_t legal = 0;
  for (Move* m = first; m != end; ++m) {
    *m = test_move<THEM>(*m, work);
    if ((*m & ILLEGAL) == 0) ++legal;
  }
  *end = 0;
  position = work;

  if (legal == 0) return (test_move<THEM>(0, work) & ILLEGAL) ? MATE : STALEMATE;
  return is_dead_draw(work) ? DEAD_DRAW : move;
}

}  // namespace

Move apply_white_move(MoveList* list, Move move, Position& position) { return apply_move<WHITE>(list, move, position); }

Move apply_black_move(MoveList* list, Move move, Position& position) { return apply_move<BLACK>(list, move, position); }

namespace {

// Each side's one man besides its king (-1 when it has none), when both have
// at most a bishop or a knight; false otherwise.
bool lone_minor_pieces(const Position& position, int32_t (&minor)[2]) {
  for (int32_t colour = WHITE; colour <= BLACK; ++colour) {
    const int32_t first = colour * BLACK_SLOT_OFFSET;
    int32_t count = 0;
    int32_t highest = -1;
    for (int32_t slot = first + 1; slot < first + 16; ++slot) {
      if (position.square[slot] == -1) continue;
      ++count;
      highest = slot;
    }
    if (count > 1) return false;
    if (count == 1 && position.type[highest] != BISHOP && position.type[highest] != KNIGHT) return false;
    minor[colour] = highest;
  }
  return true;
}

}  // namespace

int32_t at_most_a_minor_piece_each(const Position& position) {
  int32_t minor[2];
  return lone_minor_pieces(position, minor) ? 1 : 0;
}

int32_t is_dead_draw(const Position& position) {
  int32_t minor[2];
  if (!lone_minor_pieces(position, minor)) return 0;
  // A minor piece each can still mate, with the other side's help: a king
  // in the corner, shut in by its own bishop or knight, is mated by a knight,
  // or by a bishop of the other colour of squares. Interfaces that check
  // claims refuse a draw claimed there. Only two bishops on squares of one
  // colour can never mate.
  if (minor[WHITE] >= 0 && minor[BLACK] >= 0) {
    const auto shade = [](int32_t sq) { return (file_of(sq) + rank_of(sq)) & 1; };
    const bool bishops = position.type[minor[WHITE]] == BISHOP && position.type[minor[BLACK]] == BISHOP;
    return bishops && shade(position.square[minor[WHITE]]) == shade(position.square[minor[BLACK]]) ? 1 : 0;
  }
  return 1;
}
