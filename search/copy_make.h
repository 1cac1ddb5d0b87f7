// Copy-make: the search never unmakes a move. Each node copies its parent's
// Position and applies the incoming move to the copy here, keeping every
// derived field exact (board and slots, castling states and their key,
// counts, both keys, material, the piece-square balance, pawn files, piece
// material and the material-deficit bookkeeping). Written once for the
// colour of the side that made the move.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/attacks.h"
#include "board/castling.h"
#include "board/position.h"
#include "board/side_traits.h"
#include "eval/root_preparation.h"
#include "board/start_tables.h"
#include "board/keys.h"

// What the node needs to know about the move it has just made.
struct MadeMove {
  int32_t captured;   // slot taken (the pawn for en passant), EMPTY if none
  bool irreversible;  // a capture, a pawn move, castling, en passant or promotion
};

// The from and to squares share no line or knight jump, or the man on the
// from square is not the mover's.
constexpr int32_t MOVE_FAULT_SHAPE = 1;
// The man taken is a king or one of the mover's own.
constexpr int32_t MOVE_FAULT_VICTIM = 2;

// The squares that share a line or a knight's jump with each square: where
// a move from it may go.
inline constexpr std::array<SquareSet, 64> MOVE_SHAPES = [] {
  std::array<SquareSet, 64> sets{};
  constexpr int32_t JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int32_t sq = 0; sq < 64; ++sq) {
    sets[sq] = ORTHOGONAL_LINES[sq] | DIAGONAL_LINES[sq];
    for (const auto& jump : JUMPS) {
      const int32_t f = file_of(sq) + jump[0];
      const int32_t r = rank_of(sq) + jump[1];
      if (f >= 0 && f < 8 && r >= 0 && r < 8) sets[sq] |= square_bit(r * 8 + f);
    }
  }
  return sets;
}();

// The MOVE_FAULT_* bits of `move`, a move of side Mover in the position
// whose men are `parent_sets`. The search only makes moves its generators
// listed, so this is 0 unless the data is broken; the search reports a
// fault and carries on.
template <int32_t Mover>
inline int32_t move_faults(const BoardSets& parent_sets, Move move) {
  // A castling king may stay where it stands or end on its rook's square.
  if (is_castling(move)) [[unlikely]]
    return (parent_sets.of_type[Mover][KING] & square_bit(move_from(move))) != 0 ? 0 : MOVE_FAULT_SHAPE;
  const SquareSet from_bit = square_bit(move_from(move));
  const SquareSet to_bit = square_bit(move_to(move));
  const SquareSet own = parent_sets.men[Mover];
  const bool bad_shape = (MOVE_SHAPES[move_from(move)] & to_bit) == 0 || (own & from_bit) == 0;
  const bool bad_victim = (to_bit & (own | parent_sets.of_type[Mover ^ 1][KING])) != 0;
  return (bad_shape ? MOVE_FAULT_SHAPE : 0) | (bad_victim ? MOVE_FAULT_VICTIM : 0);
}

// The sets of the men after `move`, a move of side Mover in `parent`: s
// holds the parent's sets and receives the child's.
template <int32_t Mover, bool KingSide>
void castle_sets(BoardSets& s, const Position& parent, Move move) {
  using Side = CastlingSide<Mover, KingSide>;
  // Toggled one square at a time: a man that stays where it stands toggles
  // its square twice.
  const SquareSet king_step = square_bit(move_from(move)) ^ square_bit(Side::KING_TO);
  const SquareSet rook_step = square_bit(parent.square[Side::ROOK_SLOT]) ^ square_bit(Side::ROOK_TO);
  s.men[Mover] ^= king_step ^ rook_step;
  s.of_type[Mover][KING] ^= king_step;
  s.of_type[Mover][ROOK] ^= rook_step;
}

template <int32_t Mover>
void make_sets(BoardSets& s, const Position& parent, Move move) {
  using Own = SideTraits<Mover>;
  constexpr int32_t THEM = Mover ^ 1;
  if (is_castling(move)) [[unlikely]] {
    if (move_kind(move) == CASTLE_KING_SIDE)
      castle_sets<Mover, true>(s, parent, move);
    else
      castle_sets<Mover, false>(s, parent, move);
    return;
  }
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  const int32_t m = parent.board[from];
  const int32_t r = parent.board[to];
  const SquareSet to_bit = square_bit(to);
  const SquareSet step = square_bit(from) | to_bit;
  s.men[Mover] ^= step;
  s.of_type[Mover][parent.type[m] & TYPE_ROW_MASK] ^= step;
  if (r != EMPTY) {
    s.men[THEM] ^= to_bit;
    s.of_type[THEM][parent.type[r] & TYPE_ROW_MASK] ^= to_bit;
  }
  switch (move_kind(move)) {
    case NORMAL:
      break;
    case EN_PASSANT: {
      const int32_t victim_square = to - Own::FORWARD;
      const SquareSet victim_bit = square_bit(victim_square);
      s.men[THEM] ^= victim_bit;
      s.of_type[THEM][parent.type[parent.board[victim_square]] & TYPE_ROW_MASK] ^= victim_bit;
      break;
    }
    default: {
      constexpr int32_t NEW_TYPE[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
      s.of_type[Mover][Own::PAWN] ^= to_bit;
      s.of_type[Mover][NEW_TYPE[(move_kind(move) - PROMOTE_QUEEN) >> 12]] ^= to_bit;
      break;
    }
  }
}

// The node's copy of its parent's Position, as straight-line 16-byte moves:
// the string instruction the compiler picks for a record of this size pays
// a start-up cost that is a good part of the whole copy.
[[gnu::always_inline]] inline void copy_position(Position& to, const Position& from) {
#if defined(__SSE2__)
  constexpr std::size_t VECTORS = sizeof(Position) / 16;
  constexpr std::size_t TAIL = sizeof(Position) % 16;
  static_assert(TAIL == 8, "the copy ends with one 8-byte word");
  const char* source = reinterpret_cast<const char*>(&from);
  char* target = reinterpret_cast<char*>(&to);
#pragma GCC unroll 64
  for (std::size_t i = 0; i < VECTORS; ++i)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16 * i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16 * i)));
  uint64_t last;
  std::memcpy(&last, source + 16 * VECTORS, sizeof last);
  std::memcpy(target + 16 * VECTORS, &last, sizeof last);
#else
  to = from;
#endif
}

namespace copy_make_detail {

// A key's change is gathered as one 64-bit word (low word in the low half)
// and applied to the Position once.
inline void toggle_key(uint64_t& change, int32_t colour, int32_t type, int32_t square) {
  change ^= zobrist_pairs[zobrist_index(colour, type, square)];
}

static_assert(std::endian::native == std::endian::little, "a key's low word is the low half of its pair");
inline void apply_key_change(uint32_t* key, uint64_t change) {
  uint64_t both;
  std::memcpy(&both, key, sizeof both);
  both ^= change;
  std::memcpy(key, &both, sizeof both);
}

// The castling code of a colour, as the key knows it: 2 for a king-side
// right still held, plus 1 for a queen-side right.
template <int32_t Colour>
int32_t castling_code(const Position& p) {
  using Side = SideTraits<Colour>;
  return 2 * (p.castling[Side::KING_SIDE_STATE] == CASTLING_ALLOWED) +
         (p.castling[Side::QUEEN_SIDE_STATE] == CASTLING_ALLOWED);
}

// The castling part of the key follows a change of a colour's rights.
template <int32_t Colour>
void follow_castling_code(const Position& p, int32_t old_code, uint64_t& key_change) {
  const int32_t new_code = castling_code<Colour>(p);
  if (new_code != old_code) {
    toggle_key(key_change, Colour, CASTLING_KEY_TYPE, old_code);
    toggle_key(key_change, Colour, CASTLING_KEY_TYPE, new_code);
  }
}

// Ranks 2 to 7 of the a-file; shifted by a file, that file's.
constexpr SquareSet PAWN_RANKS_OF_FILE_A = 0x0001010101010100ull;

// Whether a pawn of `pawn_type` (Colour's) stands on the file of `square`,
// ranks 2-7, in the sets after the move.
template <int32_t Colour>
inline bool pawn_on_file(const BoardSets& after, int32_t pawn_type, int32_t square) {
  return (after.of_type[Colour][pawn_type] & (PAWN_RANKS_OF_FILE_A << file_of(square))) != 0;
}

}  // namespace copy_make_detail

// The low word of the key after `move`, a move of side Mover in `parent`,
// as far as the man moved and the man taken decide it: exact for most
// moves, and only ever used to start loading a table entry early (castling,
// en passant, promotions and lost castling rights change more).
template <int32_t Mover>
[[gnu::always_inline]] inline uint32_t likely_key_low(const Position& parent, Move move) {
  using namespace copy_make_detail;
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  // (Masked, so that a broken move from an empty square still reads
  // inside the key table.)
  const int32_t moved_type = parent.type[parent.board[from]] & TYPE_ROW_MASK;
  const int32_t taken = parent.board[to];
  uint64_t change = 0;
  toggle_key(change, Mover, moved_type, from);
  toggle_key(change, Mover, moved_type, to);
  if (taken != EMPTY) toggle_key(change, Mover ^ 1, parent.type[taken], to);
  return parent.hash_key[0] ^ static_cast<uint32_t>(change);
}

// Castling in copy-make: the king and its rook leave their squares and take
// their new ones (either may end where the other or itself stood), the
// rights and their key follow, and nothing else changes.
template <int32_t Mover, bool KingSide>
MadeMove castle_make(Position& p, Move move, const RootTables& tables) {
  using namespace copy_make_detail;
  using Side = CastlingSide<Mover, KingSide>;
  using Own = SideTraits<Mover>;
  constexpr int32_t SIGN = Own::MATERIAL_SIGN;
  const PieceSquareTable& own_table = Own::IS_WHITE ? tables.white_piece_square : tables.black_piece_square;
  const int32_t king_from = move_from(move);
  const int32_t rook_from = p.square[Side::ROOK_SLOT];
  uint64_t key_change = 0;
  p.board[king_from] = EMPTY;
  p.board[rook_from] = EMPTY;
  p.board[Side::KING_TO] = Own::KING_SLOT;
  p.board[Side::ROOK_TO] = Side::ROOK_SLOT;
  p.square[Own::KING_SLOT] = Side::KING_TO;
  p.square[Side::ROOK_SLOT] = Side::ROOK_TO;
  p.piece_square += SIGN * (own_table[KING][Side::KING_TO] - own_table[KING][king_from] +
                            own_table[ROOK][Side::ROOK_TO] - own_table[ROOK][rook_from]);
  toggle_key(key_change, Mover, KING, king_from);
  toggle_key(key_change, Mover, KING, Side::KING_TO);
  toggle_key(key_change, Mover, ROOK, rook_from);
  toggle_key(key_change, Mover, ROOK, Side::ROOK_TO);
  const int32_t old_code = castling_code<Mover>(p);
  p.castling[Side::STATE] = CASTLING_DONE;
  p.castling[KingSide ? Own::QUEEN_SIDE_STATE : Own::KING_SIDE_STATE] = CASTLING_LOST;
  follow_castling_code<Mover>(p, old_code, key_change);
  apply_key_change(p.hash_key, key_change);
  return MadeMove{EMPTY, true};
}

// Applies `move`, a pseudo-legal move of side Mover, to p (the node's copy
// of its parent). p.ply is still the parent's ply. `after` holds the sets
// of the men after the move (make_sets); `tables` are the search's root
// tables (its piece-square tables and root material).
template <int32_t Mover>
[[gnu::always_inline]] inline MadeMove copy_make(Position& p, const BoardSets& after, Move move,
                                                 const RootTables& tables) {
  using namespace copy_make_detail;
  using Own = SideTraits<Mover>;
  using Them = SideTraits<Mover ^ 1>;
  constexpr int32_t THEM = Mover ^ 1;
  // The piece-square balance is White minus Black: Mover's own table counts
  // with this sign, the opponent's with the other.
  constexpr int32_t SIGN = Own::MATERIAL_SIGN;
  const PieceSquareTable& own_table = Own::IS_WHITE ? tables.white_piece_square : tables.black_piece_square;
  const PieceSquareTable& their_table = Own::IS_WHITE ? tables.black_piece_square : tables.white_piece_square;

  if (is_castling(move)) [[unlikely]] {
    return move_kind(move) == CASTLE_KING_SIDE ? castle_make<Mover, true>(p, move, tables)
                                               : castle_make<Mover, false>(p, move, tables);
  }
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);

  uint64_t key_change = 0;
  uint64_t pawn_key_change = 0;

  // 1. The men.
  const int32_t m = p.board[from];
  const int32_t r = p.board[to];
  MadeMove made{r, false};
  p.board[from] = EMPTY;
  p.board[to] = m;
  p.square[m] = to;

  // 2. The mover's piece-square terms and keys.
  const int32_t moved_type = p.type[m];
  p.piece_square += SIGN * (own_table[moved_type][to] - own_table[moved_type][from]);
  toggle_key(key_change, Mover, moved_type, from);
  toggle_key(key_change, Mover, moved_type, to);
  const bool pawn_moved = moved_type == Own::PAWN;
  if (pawn_moved) {
    toggle_key(pawn_key_change, Mover, moved_type, from);
    toggle_key(pawn_key_change, Mover, moved_type, to);
  }
  made.irreversible = pawn_moved || r != EMPTY || move_kind(move) != NORMAL;

  // 3. A capture.
  if (r != EMPTY) {
    const int32_t victim_type = p.type[r];
    p.square[r] = -1;
    p.material += SIGN * p.value[r];
    if (victim_type == Them::PAWN) {
      p.pawn_count[THEM] -= 1;
    } else {
      p.piece_count[THEM] -= 1;
      p.piece_material[THEM] -= p.value[r];
    }
    p.piece_square += SIGN * their_table[victim_type][to];
    toggle_key(key_change, THEM, victim_type, to);
    if (is_pawn_type(victim_type)) toggle_key(pawn_key_change, THEM, victim_type, to);
    // Taking a rook on its corner takes the opponent's castling there.
    if (r == Them::KING_ROOK_SLOT || r == Them::QUEEN_ROOK_SLOT) {
      const int32_t old_code = castling_code<THEM>(p);
      if (p.castling[Them::KING_SIDE_STATE] == CASTLING_ALLOWED && r == Them::KING_ROOK_SLOT)
        p.castling[Them::KING_SIDE_STATE] = CASTLING_LOST;
      if (p.castling[Them::QUEEN_SIDE_STATE] == CASTLING_ALLOWED && r == Them::QUEEN_ROOK_SLOT)
        p.castling[Them::QUEEN_SIDE_STATE] = CASTLING_LOST;
      follow_castling_code<THEM>(p, old_code, key_change);
    }
    // A pawn that captures changes files.
    if (pawn_moved) {
      p.pawn_files[Mover] |= 1 << file_of(to);
      if (!pawn_on_file<Mover>(after, Own::PAWN, from)) p.pawn_files[Mover] &= ~(1 << file_of(from));
    }
    if (victim_type == Them::PAWN && !pawn_on_file<THEM>(after, Them::PAWN, to)) p.pawn_files[THEM] &= ~(1 << file_of(to));
    // A material period opens when a capture leaves the balance, in whole
    // pawns, in the capturer's favour compared with the root's; the next
    // capture that does not closes it and credits its length to the side
    // that made that capture.
    const int32_t balance = whole_pawns(p.material);
    const int32_t root_balance = whole_pawns(tables.material);
    const bool behind = Own::IS_WHITE ? balance > root_balance : balance < root_balance;
    if (behind) {
      p.deficit_start_ply = p.ply;
    } else if (p.deficit_start_ply != 0) {
      (Own::IS_WHITE ? p.white_deficit_plies : p.black_deficit_plies) += p.ply - p.deficit_start_ply - 1;
      p.deficit_start_ply = 0;
    }
  }

  // 4. By the kind of move.
  int32_t& king_side = p.castling[Own::KING_SIDE_STATE];
  int32_t& queen_side = p.castling[Own::QUEEN_SIDE_STATE];
  switch (move_kind(move)) {
    case NORMAL:
      if (king_side == CASTLING_ALLOWED || queen_side == CASTLING_ALLOWED) {
        const int32_t old_code = castling_code<Mover>(p);
        if (m == Own::KING_SLOT) {
          king_side = CASTLING_LOST;
          queen_side = CASTLING_LOST;
        } else if (m == Own::KING_ROOK_SLOT) {
          if (king_side == CASTLING_ALLOWED) king_side = CASTLING_LOST;
        } else if (m == Own::QUEEN_ROOK_SLOT) {
          if (queen_side == CASTLING_ALLOWED) queen_side = CASTLING_LOST;
        }
        follow_castling_code<Mover>(p, old_code, key_change);
      }
      break;
    case EN_PASSANT: {
      const int32_t victim_square = to - Own::FORWARD;
      const int32_t v = p.board[victim_square];
      made.captured = v;
      p.board[victim_square] = EMPTY;
      p.square[v] = -1;
      p.material += SIGN * p.value[v];
      if (is_pawn_type(p.type[v])) {
        p.pawn_count[THEM] -= 1;
      } else {
        p.piece_count[THEM] -= 1;
        p.piece_material[THEM] -= p.value[v];
      }
      p.piece_square += SIGN * their_table[p.type[v]][victim_square];
      toggle_key(key_change, THEM, Them::PAWN, victim_square);
      toggle_key(pawn_key_change, THEM, Them::PAWN, victim_square);
      p.pawn_files[Mover] |= 1 << file_of(to);
      if (!pawn_on_file<Mover>(after, Own::PAWN, from)) p.pawn_files[Mover] &= ~(1 << file_of(from));
      if (!pawn_on_file<THEM>(after, Them::PAWN, to)) p.pawn_files[THEM] &= ~(1 << file_of(to));
      break;
    }
    default: {
      // A promoted pawn takes the value held by the White slot whose initial
      // piece it becomes (queen, queen's rook, queen's bishop, queen's
      // knight); the same slots serve both colours.
      constexpr int32_t NEW_TYPE[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
      constexpr int32_t VALUE_SLOT[4] = {SLOT_QUEEN, SLOT_QUEEN_ROOK, SLOT_QUEEN_BISHOP, SLOT_QUEEN_KNIGHT};
      const int32_t index = static_cast<int32_t>((move_kind(move) - PROMOTE_QUEEN) >> 12);
      const int32_t new_type = NEW_TYPE[index];
      const int32_t new_value = p.value[VALUE_SLOT[index]];
      const int32_t old_value = p.value[m];
      p.type[m] = new_type;
      p.value[m] = new_value;
      p.material += SIGN * (new_value - old_value);
      p.piece_material[Mover] += new_value;
      p.pawn_count[Mover] -= 1;
      p.piece_count[Mover] += 1;
      p.piece_square += SIGN * (own_table[new_type][to] - own_table[Own::PAWN][to]);
      toggle_key(key_change, Mover, Own::PAWN, to);
      toggle_key(key_change, Mover, new_type, to);
      toggle_key(pawn_key_change, Mover, Own::PAWN, to);
      if (!pawn_on_file<Mover>(after, Own::PAWN, to)) p.pawn_files[Mover] &= ~(1 << file_of(to));
      break;
    }
  }

  apply_key_change(p.hash_key, key_change);
  apply_key_change(p.pawn_key, pawn_key_change);
  return made;
}
