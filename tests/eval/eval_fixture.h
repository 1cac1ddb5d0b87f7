// Test fixture builders for the evaluation tests: positions placed slot by
// slot, the colour-flipped mirror of a position, and a root set-up that does
// what a search does before its first iteration.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "board/apply.h"
#include "board/position.h"
#include "board/shared_settings.h"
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

// What a search does to its root: the side to move becomes the root side,
// the keys are computed and the evaluation prepared.
inline Position prepare_root(Position p, int32_t side) {
  root_side.store(side, std::memory_order_relaxed);
  compute_keys(p);
  prepare_evaluation(p);
  return p;
}

// A fresh, zeroed pawn hash table of its own for the test's lifetime; the
// process's table, the draw score and the root side are put back afterwards.
class EvalEnvironment {
 public:
  explicit EvalEnvironment(uint32_t pawn_entries = 1024)
      : saved_table_(pawn_hash_table),
        saved_mask_(pawn_hash_mask),
        saved_draw_score_(draw_score.load()),
        saved_root_side_(root_side.load()) {
    // Detached first, so that allocating does not free the process's table.
    pawn_hash_table = nullptr;
    pawn_hash_mask = 0;
    pawn_hash_allocate(pawn_entries);
    draw_score.store(0);
  }
  ~EvalEnvironment() {
    pawn_hash_free();
    pawn_hash_table = saved_table_;
    pawn_hash_mask = saved_mask_;
    draw_score.store(saved_draw_score_);
    root_side.store(saved_root_side_);
  }
  EvalEnvironment(const EvalEnvironment&) = delete;
  EvalEnvironment& operator=(const EvalEnvironment&) = delete;

 private:
  PawnHashEntry* saved_table_;
  uint32_t saved_mask_;
  int32_t saved_draw_score_;
  int32_t saved_root_side_;
};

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
  return ((p.pawn_key[0] & ~1u) | static_cast<uint32_t>(side)) & pawn_hash_mask;
}

}  // namespace eval_test
