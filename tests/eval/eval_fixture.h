// Test fixture builders for the evaluation tests: positions placed slot by
// slot, the colour-flipped mirror of a position, and a root set-up that does
// what a search does before its first iteration.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "board/apply.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/pawn_hash.h"
#include "eval/root_preparation.h"
#include "eval/squares.h"
#include "board/keys.h"

namespace eval_test {

using namespace squares;

// The start position, as a new game has it.
inline Position start_position() {
  Position p;
  set_start_board(p);
  return p;
}

// One man to place: a slot, its square and, for a promoted pawn slot, its
// new type (-1 keeps the slot's initial type).
struct Man {
  int32_t slot;
  int32_t square;
  int32_t type = -1;
};

// A position holding only the given men. Every castling state is lost
// unless given, and the phase is 0 as after a set-up.
inline Position place(std::initializer_list<Man> men,
                      std::initializer_list<int32_t> castling = {CASTLING_LOST, CASTLING_LOST, CASTLING_LOST,
                                                                 CASTLING_LOST}) {
  Position p;
  set_start_board(p);
  for (int32_t& b : p.board) b = EMPTY;
  for (int32_t& s : p.square) s = -1;
  for (const Man& man : men) {
    p.square[man.slot] = man.square;
    p.board[man.square] = man.slot;
    if (man.type >= 0) p.type[man.slot] = man.type;
  }
  int32_t i = 0;
  for (int32_t state : castling) p.castling[i++] = state;
  return p;
}

inline int32_t flip_pawn_type(int32_t t) {
  if (t == WHITE_PAWN) return BLACK_PAWN;
  if (t == BLACK_PAWN) return WHITE_PAWN;
  return t;
}

// The colour-flipped mirror: colours swapped, ranks mirrored, White's slot s
// becoming Black's slot s + 16 and the other way round. Every rule of the
// evaluation that names a slot and a square maps onto its twin this way (the
// c1 bishop, slot 4, stands on c8 as slot 20; both squares change colour
// together with the bishop's slot).
inline Position mirrored(const Position& p) {
  Position m = p;
  for (int32_t& b : m.board) b = EMPTY;
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t twin = slot ^ BLACK_SLOT_OFFSET;
    m.square[twin] = p.square[slot] < 0 ? -1 : mirror_rank(p.square[slot]);
    m.type[twin] = flip_pawn_type(p.type[slot]);
    m.value[twin] = p.value[slot];
    if (m.square[twin] >= 0) m.board[m.square[twin]] = twin;
  }
  m.castling[WHITE_KING_SIDE] = p.castling[BLACK_KING_SIDE];
  m.castling[BLACK_KING_SIDE] = p.castling[WHITE_KING_SIDE];
  m.castling[WHITE_QUEEN_SIDE] = p.castling[BLACK_QUEEN_SIDE];
  m.castling[BLACK_QUEEN_SIDE] = p.castling[WHITE_QUEEN_SIDE];
  m.white_deficit_plies = p.black_deficit_plies;
  m.black_deficit_plies = p.white_deficit_plies;
  return m;
}

// What the evaluations of a test read besides the Position: the tables of
// the last root preparation, the test's pawn hash table (null while
// `with_table` is cleared), the draw score and the root side.
struct EvalTestState {
  RootTables tables;
  PawnHashTable pawn_hash;
  bool with_table = true;
  int32_t draw_score = 0;
  int32_t root_side = WHITE;
};

inline EvalTestState& state() {
  static EvalTestState s;
  return s;
}

inline EvalContext context() {
  EvalContext c;
  c.tables = &state().tables;
  c.pawn_hash = state().with_table ? &state().pawn_hash : nullptr;
  c.draw_for_white = draw_score_for_white(state().draw_score, state().root_side);
  return c;
}

inline void set_draw_score(int32_t score) { state().draw_score = score; }

// The root tables, under the names the tests read them by.
inline std::array<int32_t, 4>& root_counts = state().tables.counts;
inline std::array<int32_t, 2>& root_king_squares = state().tables.king_squares;
inline int32_t& root_material = state().tables.material;
inline std::array<int32_t, 8>& open_file_bonus = state().tables.open_file_bonus;
inline PieceSquareTable& white_piece_square = state().tables.white_piece_square;
inline PieceSquareTable& black_piece_square = state().tables.black_piece_square;

// The evaluation's operations in the test's context.
inline int32_t prepare_evaluation(Position& p) { return ::prepare_evaluation(p, state().tables); }
inline EvalTerms evaluate_terms(int32_t side, Position& p) { return ::evaluate_terms(side, p, context()); }
inline int32_t evaluate(int32_t side, Position& p) { return ::evaluate(side, p, context()); }
inline int32_t evaluate(int32_t side, Position& p, const BoardSets& sets) {
  return ::evaluate(side, p, sets, context());
}
inline int32_t evaluate_pawnless_ending(const Position& p) {
  return ::evaluate_pawnless_ending(p, context().draw_for_white);
}
inline int32_t evaluate_pawns(const Position& p, int32_t side) {
  return ::evaluate_pawns(p, side, context().pawn_hash);
}
inline int32_t evaluate_pawns(const Position& p, int32_t side, const PawnSets& pawns) {
  return ::evaluate_pawns(p, side, context().pawn_hash, pawns);
}
// The test's pawn hash table, entry by entry.
inline PawnHashEntry& pawn_entry(uint32_t index) { return state().pawn_hash.entries()[index]; }

// What a search does to its root: the side to move becomes the root side,
// the keys are computed and the evaluation prepared.
inline Position prepare_root(Position p, int32_t side) {
  state().root_side = side;
  compute_keys(p);
  prepare_evaluation(p);
  return p;
}

// A fresh, zeroed pawn hash table of the test's own for its lifetime, and a
// draw score of 0.
class EvalEnvironment {
 public:
  explicit EvalEnvironment(uint32_t pawn_entries = 1024) {
    state().pawn_hash.allocate(pawn_entries);
    state().with_table = true;
    state().draw_score = 0;
  }
  ~EvalEnvironment() {
    state().pawn_hash.release();
    state().with_table = true;
    state().draw_score = 0;
  }
  EvalEnvironment(const EvalEnvironment&) = delete;
  EvalEnvironment& operator=(const EvalEnvironment&) = delete;
};

// Runs f with the evaluation's pawn structure computed without the table.
template <typename F>
auto without_pawn_table(F f) {
  state().with_table = false;
  const auto result = f();
  state().with_table = true;
  return result;
}

// Positions of fixed-seed random games from the start position, each
// prepared as a search root with its side to move; captures are preferred
// now and then, so that the games reach endings and promotions.
struct PlayedPosition {
  Position position;
  int32_t side;
};

inline std::vector<PlayedPosition> played_positions(uint64_t seed, int32_t count) {
  std::vector<PlayedPosition> out;
  uint64_t state = seed;
  const auto next = [&state](uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33) % n;
  };
  while (static_cast<int32_t>(out.size()) < count) {
    Position p = start_position();
    MoveList list;
    apply_black_move(&list, 0, p);
    int32_t side = WHITE;
    for (int32_t ply = 0; ply < 160 && static_cast<int32_t>(out.size()) < count; ++ply) {
      out.push_back({prepare_root(p, side), side});
      std::vector<Move> legal;
      std::vector<Move> captures;
      for (Move m : list) {
        if (m == 0) break;
        if ((m & ILLEGAL) != 0) continue;
        legal.push_back(m & MOVE_MASK);
        if (p.board[move_to(m)] != EMPTY || is_promotion(m)) captures.push_back(m & MOVE_MASK);
      }
      if (legal.empty()) break;
      const Move m = !captures.empty() && next(3) == 0 ? captures[next(static_cast<uint32_t>(captures.size()))]
                                                        : legal[next(static_cast<uint32_t>(legal.size()))];
      const Move r = side == WHITE ? apply_white_move(&list, m, p) : apply_black_move(&list, m, p);
      // The games end once each side has at most a minor piece.
      if ((r & (ILLEGAL | MATE | STALEMATE | DEAD_DRAW)) != 0 || at_most_a_minor_piece_each(p) != 0) break;
      side ^= 1;
    }
  }
  return out;
}

// The index of the entry that serves the position with this side to move.
inline uint32_t pawn_entry_index(const Position& p, int32_t side) {
  return state().pawn_hash.index(p.pawn_key[0], side);
}

}  // namespace eval_test
