// Move application outside the search: make the move on a work copy, test
// the mover's king, list the opponent's replies and test each of them.
//
// The rules are written once, for the colour Us of the side that moves; the
// two public operations are the two instantiations. Everything that differs
// between the colours is a compile-time constant of Side<Us>.
#include "board/apply.h"

#include <cstdlib>

#include "eval/start_tables.h"

namespace {

template <int32_t Us>
struct Side {
  static constexpr bool IS_WHITE = Us == WHITE;
  static constexpr int32_t FIRST_SLOT = IS_WHITE ? 0 : BLACK_SLOT_OFFSET;
  static constexpr int32_t KING_SLOT = FIRST_SLOT + SLOT_KING;
  static constexpr int32_t QUEEN_ROOK_SLOT = FIRST_SLOT + SLOT_QUEEN_ROOK;
  static constexpr int32_t KING_ROOK_SLOT = FIRST_SLOT + SLOT_KING_ROOK;
  static constexpr int32_t CLASS = IS_WHITE ? WHITE_CLASS : BLACK_CLASS;
  static constexpr int32_t PAWN = IS_WHITE ? WHITE_PAWN : BLACK_PAWN;
  // Material is kept as White minus Black.
  static constexpr int32_t MATERIAL_SIGN = IS_WHITE ? 1 : -1;
  // A pawn of this colour moves and captures towards higher squares (White)
  // or lower ones (Black).
  static constexpr int32_t FORWARD = IS_WHITE ? 8 : -8;
  static constexpr int32_t CASTLE_KING_SIDE_STATE = IS_WHITE ? WHITE_KING_SIDE : BLACK_KING_SIDE;
  static constexpr int32_t CASTLE_QUEEN_SIDE_STATE = IS_WHITE ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE;
  static constexpr int32_t BACK_RANK = IS_WHITE ? 0 : 56;  // square of the a-file corner
  static constexpr Move CASTLE_KING_SIDE_MOVE = IS_WHITE ? WHITE_CASTLE_KING_SIDE : BLACK_CASTLE_KING_SIDE;
  static constexpr Move CASTLE_QUEEN_SIDE_MOVE = IS_WHITE ? WHITE_CASTLE_QUEEN_SIDE : BLACK_CASTLE_QUEEN_SIDE;
  // A double push goes from the second to the fourth rank of the colour.
  static constexpr int32_t DOUBLE_PUSH_FROM_RANK = IS_WHITE ? 1 : 6;
  static constexpr int32_t DOUBLE_PUSH_TO_RANK = IS_WHITE ? 3 : 4;
};

constexpr int32_t EMPTY_CLASS = EMPTY & SLOT_CLASS_MASK;

constexpr int32_t slot_class(int32_t board_entry) { return board_entry & SLOT_CLASS_MASK; }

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
template <int32_t Us>
bool is_well_formed(Move move, const Position& p) {
  using Them = Side<Us ^ 1>;
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  if (slot_class(p.board[from]) != Side<Us>::CLASS || slot_class(p.board[to]) == Side<Us>::CLASS) return false;
  switch (move_kind(move)) {
    case CASTLE_KING_SIDE:
      return p.castling[Side<Us>::CASTLE_KING_SIDE_STATE] == CASTLING_ALLOWED;
    case CASTLE_QUEEN_SIDE:
      return p.castling[Side<Us>::CASTLE_QUEEN_SIDE_STATE] == CASTLING_ALLOWED;
    case EN_PASSANT: {
      const int32_t victim = to - Side<Us>::FORWARD;
      return victim >= 0 && victim < 64 && p.type[p.board[victim]] == Them::PAWN;
    }
    default:
      return true;
  }
}

// Moves the men of a well-formed move (the castling rook and the pawn taken
// en passant included) and returns the slot captured, EMPTY when none.
template <int32_t Us, class Record>
int32_t move_men(Record& r, Move move) {
  using Own = Side<Us>;
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  const int32_t s = r.board[from];
  r.board[from] = EMPTY;
  int32_t captured = r.board[to];
  r.board[to] = s;
  r.square[s] = to;
  if (captured != EMPTY) r.square[captured] = -1;
  switch (move_kind(move)) {
    case CASTLE_KING_SIDE:
      r.board[Own::BACK_RANK + 7] = EMPTY;
      r.board[Own::BACK_RANK + 5] = Own::KING_ROOK_SLOT;
      r.square[Own::KING_ROOK_SLOT] = Own::BACK_RANK + 5;
      break;
    case CASTLE_QUEEN_SIDE:
      r.board[Own::BACK_RANK] = EMPTY;
      r.board[Own::BACK_RANK + 3] = Own::QUEEN_ROOK_SLOT;
      r.square[Own::QUEEN_ROOK_SLOT] = Own::BACK_RANK + 3;
      break;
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

// Walks from u along d while the squares are empty; true when t is reached.
inline bool ray_reaches(const int32_t* board, int32_t u, int32_t d, int32_t t) {
  do {
    u += d;
    if (u == t) return true;
  } while (board[u] == EMPTY);
  return false;
}

// Whether square t is attacked by a man of the opponent of Us. Each of the 16
// opposing slots is looked at once; the direction tables reject every slot
// that is not on a line or a knight's jump with t before any ray is walked.
template <int32_t Us, class Record>
bool attacked_by_opponent(const Record& r, const int32_t* type, int32_t t) {
  using Them = Side<Us ^ 1>;
  for (int32_t g = Them::FIRST_SLOT; g < Them::FIRST_SLOT + 16; ++g) {
    const int32_t u = r.square[g];
    if (u < 0) continue;
    const int32_t d = direction_table[u][t];
    if (d == 0) continue;
    const int32_t kind = type[g];
    switch (direction_kind[std::abs(d)]) {
      case DIRECTION_ORTHOGONAL:
        if (kind == QUEEN || kind == ROOK) {
          if (ray_reaches(r.board, u, d, t)) return true;
        } else if (g == Them::KING_SLOT && u + d == t) {
          return true;
        }
        break;
      case DIRECTION_DIAGONAL:
        if (kind == QUEEN || kind == BISHOP) {
          if (ray_reaches(r.board, u, d, t)) return true;
        } else if (kind == Them::PAWN) {
          // A pawn takes one diagonal step forward.
          if (u + d == t && (d > 0) == Them::IS_WHITE) return true;
        } else if (g == Them::KING_SLOT && u + d == t) {
          return true;
        }
        break;
      case DIRECTION_KNIGHT:
        if (kind == KNIGHT) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// The check test on the record after the move. A castling king must not
// stand on, pass over or have left an attacked square.
template <int32_t Us, class Record>
bool leaves_king_attacked(const Record& r, const int32_t* type, Move move) {
  const int32_t to = move_to(move);
  switch (move_kind(move)) {
    case CASTLE_KING_SIDE:
      return attacked_by_opponent<Us>(r, type, to) || attacked_by_opponent<Us>(r, type, to - 1) ||
             attacked_by_opponent<Us>(r, type, move_from(move));
    case CASTLE_QUEEN_SIDE:
      return attacked_by_opponent<Us>(r, type, to) || attacked_by_opponent<Us>(r, type, to + 1) ||
             attacked_by_opponent<Us>(r, type, move_from(move));
    default:
      return attacked_by_opponent<Us>(r, type, r.square[Side<Us>::KING_SLOT]);
  }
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
  return leaves_king_attacked<Us>(men, p.type, move) ? move | ILLEGAL : move;
}

// Makes a well-formed move on the whole record: men, counters, castling
// states, promotions. Returns the slot captured.
template <int32_t Us>
int32_t make_on_record(Position& w, Move move) {
  using Own = Side<Us>;
  using Them = Side<Us ^ 1>;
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
    if (w.castling[Them::CASTLE_KING_SIDE_STATE] == CASTLING_ALLOWED && captured == Them::KING_ROOK_SLOT)
      w.castling[Them::CASTLE_KING_SIDE_STATE] = CASTLING_LOST;
    else if (w.castling[Them::CASTLE_QUEEN_SIDE_STATE] == CASTLING_ALLOWED && captured == Them::QUEEN_ROOK_SLOT)
      w.castling[Them::CASTLE_QUEEN_SIDE_STATE] = CASTLING_LOST;
  }

  int32_t& king_side = w.castling[Own::CASTLE_KING_SIDE_STATE];
  int32_t& queen_side = w.castling[Own::CASTLE_QUEEN_SIDE_STATE];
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

// Appends a pawn's move, as four words when it reaches the last rank.
inline Move* add_pawn_move(Move* out, int32_t from, int32_t to, int32_t flags) {
  const Move move = make_move(from, to);
  if (flags & PAWN_LAST_RANK) {
    *out++ = move | PROMOTE_QUEEN;
    *out++ = move | PROMOTE_ROOK;
    *out++ = move | PROMOTE_BISHOP;
    *out++ = move | PROMOTE_KNIGHT;
  } else {
    *out++ = move;
  }
  return out;
}

// Lists the moves of the opponent of Us after Us played `move` (0 for none)
// into out, slot by slot, then en passant and castling. Returns the end. The
// list is pseudo-legal: moves into or through check are listed too.
template <int32_t Us>
Move* list_replies(const Position& w, Move move, Move* out) {
  using Own = Side<Us>;
  using Them = Side<Us ^ 1>;
  constexpr int32_t THEM = Us ^ 1;
  for (int32_t g = Them::FIRST_SLOT; g < Them::FIRST_SLOT + 16; ++g) {
    const int32_t sq = w.square[g];
    if (sq < 0) continue;
    const int32_t kind = w.type[g];
    if (kind == Them::PAWN) {
      // A blocked push skips by its skip, so a blocked single push drops the
      // double push as well.
      const PawnMoveEntry* e = pawn_move_table[THEM][sq].data();
      while (e->target >= 0) {
        const int32_t occupant = w.board[e->target];
        if (e->flags & PAWN_PUSH) {
          if (occupant == EMPTY) {
            out = add_pawn_move(out, sq, e->target, e->flags);
            ++e;
          } else {
            e += e->skip;
          }
        } else {
          if (slot_class(occupant) == Own::CLASS) out = add_pawn_move(out, sq, e->target, e->flags);
          ++e;
        }
      }
    } else {
      // Along a ray: empty squares are listed, the first occupied one ends
      // the ray and is listed when it holds one of our men.
      const PieceMoveEntry* e = piece_move_table[kind][sq].data();
      while (e->target >= 0) {
        const int32_t occupant_class = slot_class(w.board[e->target]);
        if (occupant_class == EMPTY_CLASS) {
          *out++ = make_move(sq, e->target);
          ++e;
        } else {
          if (occupant_class == Own::CLASS) *out++ = make_move(sq, e->target);
          e += e->skip;
        }
      }
    }
  }

  // En passant, only right after our double push.
  if (move != 0) {
    const int32_t from = move_from(move);
    const int32_t to = move_to(move);
    if (w.type[w.board[to]] == Own::PAWN && rank_of(from) == Own::DOUBLE_PUSH_FROM_RANK &&
        rank_of(to) == Own::DOUBLE_PUSH_TO_RANK) {
      const int32_t passed = to - Own::FORWARD;
      if (file_of(to) != 0 && w.type[w.board[to - 1]] == Them::PAWN)
        *out++ = make_move(to - 1, passed, EN_PASSANT);
      if (file_of(to) != 7 && w.type[w.board[to + 1]] == Them::PAWN)
        *out++ = make_move(to + 1, passed, EN_PASSANT);
    }
  }

  // Castling: the squares between king and rook must be empty; whether the
  // king passes through an attack is left to the legality test.
  constexpr int32_t back = Them::BACK_RANK;
  if (w.castling[Them::CASTLE_KING_SIDE_STATE] == CASTLING_ALLOWED && w.board[back + 5] == EMPTY &&
      w.board[back + 6] == EMPTY)
    *out++ = Them::CASTLE_KING_SIDE_MOVE;
  if (w.castling[Them::CASTLE_QUEEN_SIDE_STATE] == CASTLING_ALLOWED && w.board[back + 3] == EMPTY &&
      w.board[back + 2] == EMPTY && w.board[back + 1] == EMPTY)
    *out++ = Them::CASTLE_QUEEN_SIDE_MOVE;
  return out;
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
  if (leaves_king_attacked<Us>(work, work.type, move)) return move | ILLEGAL;
  work.last_move = static_cast<int32_t>((static_cast<uint32_t>(captured) << 16) | (move & MOVE_MASK));

  // At most MAX_LISTED_MOVES words are listed (see position.h), so the list
  // always has room for them and the closing 0.
  Move* const first = list->data();
  Move* const end = list_replies<Us>(work, move, first);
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

int32_t is_dead_draw(const Position& position) {
  for (int32_t first : {0, BLACK_SLOT_OFFSET}) {
    int32_t count = 0;
    int32_t highest = -1;
    for (int32_t slot = first + 1; slot < first + 16; ++slot) {
      if (position.square[slot] == -1) continue;
      ++count;
      highest = slot;
    }
    if (count > 1) return 0;
    if (count == 1 && position.type[highest] != BISHOP && position.type[highest] != KNIGHT) return 0;
  }
  return 1;
}
