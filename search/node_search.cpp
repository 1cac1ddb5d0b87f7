// The node procedure, written once for the side to move. search_white and
// search_black are its two instantiations; everything that differs between
// them comes from SideTraits, so no node tests the side to move.
#include "search/node_search.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "board/attacks.h"
#include "board/side_traits.h"
#include "eval/evaluate.h"
#include "board/start_tables.h"
#include "platform/clock.h"
#include "platform/debug_trace.h"
#include "platform/tablebase.h"
#include "search/copy_make.h"
#include "search/eval_cache.h"
#include "search/move_generation.h"
#include "search/ordering_tables.h"
#include "search/position_check.h"
#include "search/pv_lists.h"
#include "board/repetition.h"
#include "search/search_worker.h"
#include "search/transposition.h"

namespace {

// ---- Depths (in depth units) ----------------------------------------------
constexpr int32_t NULL_MOVE_REDUCTION = 3 * DEPTH_UNIT;
constexpr int32_t MATE_THREAT_EXTENSION = 192;
constexpr int32_t IID_MIN_DEPTH = 5 * DEPTH_UNIT;
constexpr int32_t IID_REDUCTION = 2 * DEPTH_UNIT;
constexpr int32_t EXTENSION_MIN_DEPTH = 2 * DEPTH_UNIT;
constexpr int32_t CHECK_EXTENSION = DEPTH_UNIT;
constexpr int32_t SEVENTH_RANK_EXTENSION = DEPTH_UNIT;
constexpr int32_t PAWN_FORK_EXTENSION = DEPTH_UNIT;
constexpr int32_t HOPELESS_REDUCTION = DEPTH_UNIT;
// By the type of the man recaptured: king, queen, rook, bishop, knight, the
// two pawns.
constexpr int32_t RECAPTURE_EXTENSION[7] = {0, 192, 192, 192, 192, 128, 128};

// ---- Plies ----------------------------------------------------------------
constexpr int32_t NULL_MOVE_MIN_PLIES = 3;
constexpr int32_t DEEP_NODE_PLIES = 3;           // full ordering from here on; frontier below
constexpr int32_t REPETITION_CLAIM_PLIES = 3;    // nodes this deep claim their repetition entry
constexpr int32_t TABLEBASE_ANY_MOVE_PLY = 3;    // up to this ply every node probes
constexpr int32_t REPETITION_MIN_CLOCK = 4;
constexpr int32_t FIFTY_MOVE_PLIES = 100;
constexpr int32_t PAWN_FORK_MAX_PHASE = 3;

// ---- Scores -----------------------------------------------------------------
// A side this far below alpha, even with a queen more, is searched a ply
// shallower.
constexpr int32_t HOPELESS_MARGIN = 4400;
// Futility margins at the frontier and in quiescence: with pieces on the
// board, and with pawns alone.
constexpr int32_t FUTILITY_MARGIN = 1200;
constexpr int32_t PAWN_ENDING_FUTILITY_MARGIN = 8000;
// Tablebase results r (wins above 32640, losses at or below -32640) become
// mate scores at this node's ply: 2r - ply - 32833 and 2r + ply + 32832.
constexpr int32_t TABLEBASE_WIN_OFFSET = 32833;
constexpr int32_t TABLEBASE_LOSS_OFFSET = 32832;
constexpr int32_t TABLEBASE_MAX_MEN = 3;

constexpr uint8_t FREE_REPETITION_PLY = 255;

// With helpers: nodes this deep mark themselves busy, and their parents
// put off moves into nodes another thread has marked; a node keeps at most
// this many moves put off.
constexpr int32_t BUSY_MIN_PLIES = 3;
constexpr int32_t MAX_DEFERRED = 16;

// A node's mark in the busy positions while it searches (when the search
// has helpers and the node is deep enough); gone when the node is left,
// whether it returns or is abandoned.
class BusyMark {
 public:
  BusyMark(SearchShared& shared, const Position& p, int32_t side, bool marks)
      : busy_(marks ? &shared.busy : nullptr), key_(p.hash_key[0]), side_(side) {
    if (busy_ != nullptr) busy_->enter(key_, side_);
  }
  ~BusyMark() {
    if (busy_ != nullptr) busy_->leave(key_, side_);
  }
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  BusyPositions* busy_;
  uint32_t key_;
  int32_t side_;
};

// Kinds of man in the tablebase counts and where each kind starts in a
// side's square list.
constexpr int32_t TB_PAWNS = 0, TB_KNIGHTS = 1, TB_BISHOPS = 2, TB_ROOKS = 3, TB_QUEENS = 4;
constexpr int32_t TB_KING_AT = 0, TB_QUEENS_AT = 1, TB_ROOKS_AT = 4, TB_BISHOPS_AT = 7, TB_KNIGHTS_AT = 10,
                  TB_PAWNS_AT = 13;

// A worker compares the nodes of all workers with the search's node limit
// at most this many of its own nodes apart; alone, it stops on the limit
// exactly.
constexpr uint64_t NODE_CHECK_INTERVAL = 1024;

// The search's node limit, at one of the worker's check points: ends the
// search when all workers together have reached it, else sets the next
// check point.
[[gnu::noinline]] void check_node_limit(SearchWorker& w, uint64_t n) {
  const uint64_t total = w.shared.total_nodes();
  const uint64_t limit = w.shared.max_nodes;
  if (total >= limit) {
    w.shared.search_abort.store(1);
    throw SearchAborted{};
  }
  const uint64_t left = limit - total;
  w.next_node_check = n + (left < NODE_CHECK_INTERVAL ? left : NODE_CHECK_INTERVAL);
}

inline void count_node(SearchWorker& w) {
  const uint64_t n = w.node_count.load(std::memory_order_relaxed) + 1;
  w.node_count.store(n, std::memory_order_relaxed);
  if (n == w.node_limit) [[unlikely]] {
    if (w.on_node_limit != nullptr) w.on_node_limit();
    w.shared.search_abort.store(1);
    throw SearchAborted{};
  }
  if (n >= w.next_node_check) [[unlikely]] check_node_limit(w, n);
}

// An exact score read from the table: mate scores are moved from the ply
// at which they were stored to this one.
inline int32_t adjust_mate_score(int32_t score, int32_t ply, int32_t stored_ply) {
  if (score < -MATE_BAND) return score + (ply - stored_ply);
  if (score > MATE_BAND) return score - (ply - stored_ply);
  return score;
}

// Fills the tablebase kit's inputs from the men on the board; returns the
// number of men besides the kings.
int32_t fill_tablebase_inputs(const Position& p, TablebaseInputs& inputs) {
  int32_t men = 0;
  for (int32_t side = WHITE; side <= BLACK; ++side) {
    int32_t* counts = inputs.counts + side * TB_COUNTS_PER_SIDE;
    int32_t* squares = inputs.squares[side];
    for (int32_t i = 0; i < TB_COUNTS_PER_SIDE; ++i) counts[i] = 0;
    for (int32_t i = 0; i < TB_SQUARES_PER_SIDE; ++i) squares[i] = -1;
    int32_t next_free[TB_COUNTS_PER_SIDE] = {TB_PAWNS_AT, TB_KNIGHTS_AT, TB_BISHOPS_AT, TB_ROOKS_AT, TB_QUEENS_AT};
    const int32_t first = side * BLACK_SLOT_OFFSET;
    for (int32_t slot = first; slot < first + 16; ++slot) {
      const int32_t s = p.square[slot];
      if (s < 0) continue;
      int32_t kind;
      switch (p.type[slot]) {
        case KING:
          squares[TB_KING_AT] = s;
          continue;
        case QUEEN:
          kind = TB_QUEENS;
          break;
        case ROOK:
          kind = TB_ROOKS;
          break;
        case BISHOP:
          kind = TB_BISHOPS;
          break;
        case KNIGHT:
          kind = TB_KNIGHTS;
          break;
        default:
          kind = TB_PAWNS;
          break;
      }
      ++counts[kind];
      ++men;
      squares[next_free[kind]++] = s;
    }
  }
  return men;
}

#ifdef TREVASK_POSITION_CHECKS
// The sanitizer builds make every child in full, legal or not, check it,
// and hold the sets and the legality test on them against the Position and
// the test on its slots.
template <int32_t Mover>
void require_child_ok(const RootTables& tables, const Position& parent, const BoardSets& sets, Move move, bool tested,
                      bool exposed) {
  Position child = parent;
  copy_make<Mover>(child, sets, move, tables);
  require_position_ok(child, tables, move);
  if (!(sets == board_sets_of(child))) {
    std::fprintf(stderr, "square sets differ from the position after move %04x\n", static_cast<unsigned>(move & MOVE_MASK));
    std::abort();
  }
  if (tested && exposed != king_left_attacked<Mover>(child, child.type, move, parent)) {
    std::fprintf(stderr, "legality on the sets differs after move %04x\n", static_cast<unsigned>(move & MOVE_MASK));
    std::abort();
  }
}
#endif

// The first test of the frontier and of the quiescence search: the side
// to move is so far above beta on material alone (less a margin, larger in
// pawn endings) that the node returns beta.
template <int32_t Us>
inline bool material_is_futile(int32_t material, int32_t white_pieces, int32_t black_pieces, int32_t beta) {
  const int32_t margin = white_pieces != 0 || black_pieces != 0 ? FUTILITY_MARGIN : PAWN_ENDING_FUTILITY_MARGIN;
  return SideTraits<Us>::MATERIAL_SIGN * material - margin >= beta;
}

// The same test for the node that `move` (a null move or a NORMAL move of
// the other side) makes from `parent`, before it is made: only a man taken
// changes the material and the counts.
template <int32_t Us>
inline bool futile_before_making(const Position& parent, Move move, int32_t beta) {
  using Own = SideTraits<Us>;
  int32_t material = parent.material;
  int32_t pieces[2] = {parent.piece_count[WHITE], parent.piece_count[BLACK]};
  if (move != 0) {
    const int32_t taken = parent.board[move_to(move)];
    if (taken != EMPTY) {
      material -= Own::MATERIAL_SIGN * parent.value[taken];
      if (parent.type[taken] != Own::PAWN) --pieces[Us];
    }
  }
  return material_is_futile<Us>(material, pieces[WHITE], pieces[BLACK], beta);
}

#ifdef TREVASK_POSITION_CHECKS
// The sanitizer builds hold the test made before the move against the same
// test on the Position after it.
template <int32_t Us>
void require_futile(const RootTables& tables, const Position& parent, const BoardSets& sets, Move move, int32_t beta,
                    bool futile) {
  Position child = parent;
  if (move != 0) copy_make<Us ^ 1>(child, sets, move, tables);
  if (futile != material_is_futile<Us>(child.material, child.piece_count[WHITE], child.piece_count[BLACK], beta)) {
    std::fprintf(stderr, "material test before the move differs after move %04x\n", static_cast<unsigned>(move & MOVE_MASK));
    std::abort();
  }
}
#endif

// When a move improves alpha at ply p, this node's variation becomes its
// move followed by the child's: the head of chain p and the chain of ply
// p + 1 exchange their tails.
inline void splice_pv(PvChains& pv, int32_t ply) { std::swap(pv.chain(ply)->next, pv.chain(ply + 1)); }

// parent_sets are the men of `parent` as sets of squares: each node keeps
// its own beside its Position, made with the move like the Position.
template <int32_t Us>
int32_t node(SearchWorker& w, Move move, int32_t flags, int32_t depth, int32_t alpha, int32_t beta,
             const Position& parent, const BoardSets& parent_sets);

template <int32_t Us>
int32_t quiescence(SearchWorker& w, int32_t depth, int32_t alpha, int32_t beta, Position& p, const BoardSets& sets,
                   bool material_tested);

template <int32_t Us>
[[gnu::always_inline]] inline int32_t full_width(SearchWorker& w, Move move, int32_t flags, int32_t passed_depth,
                                                 int32_t depth, bool in_check, const MadeMove& made, int32_t alpha,
                                                 int32_t beta, const Position& parent, const BoardSets& parent_sets,
                                                 Position& p, const BoardSets& sets);

template <int32_t Us>
int32_t node(SearchWorker& w, Move move, int32_t flags, int32_t depth, int32_t alpha, int32_t beta,
             const Position& parent, const BoardSets& parent_sets) {
  using Own = SideTraits<Us>;
  using Mover = SideTraits<Us ^ 1>;
  constexpr int32_t MOVER = Us ^ 1;

  // 1. Abort test.
  if (w.shared.search_abort.load(std::memory_order_relaxed) != 0) throw SearchAborted{};
  count_node(w);
  TranspositionTable& tt = w.shared.tt;
  const RootTables& tables = *w.eval.tables;

  // A node of a ply or more probes the table; its entry, found here from
  // the likely key, starts loading before the move is made.
  const uint32_t likely_key = move != 0 ? likely_key_low<MOVER>(parent, move) : parent.hash_key[0];
  if (depth >= DEPTH_UNIT) {
    tt.prefetch(tt.index_of_key(likely_key, Us));
    if (depth < DEEP_NODE_PLIES * DEPTH_UNIT) w.eval_cache.prefetch(likely_key, Us);
  } else {
    w.eval_cache.prefetch(likely_key, Us);
  }

  // 2 and 3. The move is made on the sets first, and its legality tested
  // there, so that an illegal move costs no copy of the Position.
  BoardSets sets = parent_sets;
  if (move != 0) {
    const int32_t faults = move_faults<MOVER>(parent_sets, move);
    if (faults & MOVE_FAULT_SHAPE) [[unlikely]] debug_trace(1);
    if (faults & MOVE_FAULT_VICTIM) [[unlikely]] debug_trace(2);
    make_sets<MOVER>(sets, parent, move);
    const bool exposed = (flags & CHECK_LEGAL) != 0 &&
                         king_exposed<MOVER>(sets, parent.board[move_from(move)] == Mover::KING_SLOT
                                                       ? move_to(move)
                                                       : parent.square[Mover::KING_SLOT],
                                             move, parent_sets);
#ifdef TREVASK_POSITION_CHECKS
    require_child_ok<MOVER>(tables, parent, sets, move, (flags & CHECK_LEGAL) != 0, exposed);
#endif
    if (exposed) return ILLEGAL_MOVE_SCORE;
  }

  // A quiescence node whose side to move stays so far ahead that it returns
  // beta at its first test needs no Position of its own: that test is made
  // here from the parent's counters (for a null move and for the plain
  // moves, whose material follows from the man taken alone).
  const bool material_tested = depth < DEPTH_UNIT && move_kind(move) == NORMAL;
  if (material_tested && futile_before_making<Us>(parent, move, beta)) {
#ifdef TREVASK_POSITION_CHECKS
    require_futile<Us>(tables, parent, sets, move, beta, true);
#endif
    const int32_t ply = parent.ply + 1;
    w.pv.chain(ply)->move = move;
    w.pv.chain(ply)->next->move = 0;
    return beta;
  }
#ifdef TREVASK_POSITION_CHECKS
  if (material_tested) require_futile<Us>(tables, parent, sets, move, beta, false);
#endif

  Position p;
  copy_position(p, parent);
  MadeMove made{EMPTY, false};
  if (move != 0) made = copy_make<MOVER>(p, sets, move, tables);
  // The entries the node will read start loading now that the keys are
  // known: the pawn structure's, the table's (when the likely key above was
  // not the key) and, where the node is likely to evaluate, the
  // evaluation cache's.
  w.pawn_hash.prefetch(p.pawn_key[0], Us);
  if (depth >= DEPTH_UNIT && p.hash_key[0] != likely_key) tt.prefetch(tt.index(p, Us));


  // 4. Bookkeeping.
  const int32_t ply = ++p.ply;
  if (ply > w.seldepth) w.seldepth = ply;
  w.pv.chain(ply)->move = move;
  w.pv.chain(ply)->next->move = 0;
  p.last_move = static_cast<int32_t>((static_cast<uint32_t>(made.captured) << 16) | (move & MOVE_MASK));

  // 5. Check detection.
  const bool in_check =
      depth >= DEPTH_UNIT && move != 0 && square_attacked<MOVER, false>(sets, p.square[Own::KING_SLOT]);

#ifdef TREVASK_POSITION_CHECKS
  if (depth >= DEPTH_UNIT && move != 0 &&
      in_check != attacks_square<MOVER>(p, p.type, p.square[Own::KING_SLOT], Mover::FIRST_SLOT + 1)) {
    std::fprintf(stderr, "check detection on the sets differs after move %04x\n", static_cast<unsigned>(move & MOVE_MASK));
    std::abort();
  }
#endif

  // 6. Extensions (at most one) and the hopeless-position reduction.
  const int32_t passed_depth = depth;
  if (depth >= EXTENSION_MIN_DEPTH && ply <= w.extension_ply_limit) {
    const int32_t to = move_to(move);
    const int32_t moved_type = p.type[p.board[to]];
    const int32_t parent_captured = parent.last_move >> 16;
    if (in_check) {
      depth += CHECK_EXTENSION;
    } else if (move != 0 && moved_type == Mover::PAWN && rank_of(to) == Mover::SEVENTH_RANK) {
      depth += SEVENTH_RANK_EXTENSION;
    } else if (made.captured != EMPTY && parent_captured != EMPTY && to == move_to(parent.last_move) &&
               whole_pawns(p.value[made.captured]) == whole_pawns(p.value[parent_captured])) {
      depth += RECAPTURE_EXTENSION[p.type[made.captured]];
    } else if (p.phase < PAWN_FORK_MAX_PHASE && move != 0 && moved_type == Mover::PAWN && file_of(to) != 0 &&
               file_of(to) != 7) {
      // The pawn attacks the two squares diagonally ahead of it.
      const int32_t ahead = to + Mover::FORWARD;
      const int32_t left = p.board[ahead - 1];
      const int32_t right = p.board[ahead + 1];
      if (left >= Own::FIRST_SLOT && left < Own::FIRST_SLOT + SLOT_FIRST_PAWN && right >= Own::FIRST_SLOT &&
          right < Own::FIRST_SLOT + SLOT_FIRST_PAWN)
        depth += PAWN_FORK_EXTENSION;
    }
    if (alpha < MATE_BAND && Own::MATERIAL_SIGN * p.material + HOPELESS_MARGIN < alpha && made.captured == EMPTY &&
        (flags & REDUCED) == 0) {
      depth -= HOPELESS_REDUCTION;
      flags |= REDUCED;
    }
  }

  // 7. Quiescence below one ply.
  if (depth < DEPTH_UNIT) return quiescence<Us>(w, depth, alpha, beta, p, sets, material_tested);

  // 8. Repetition and the fifty-move rule.
  const int32_t depth_plies = depth / DEPTH_UNIT;
  bool may_claim = false;
  RepEntry* rep = nullptr;
  if ((flags & NULL_SUBTREE) == 0) {
    rep = &w.repetitions[rep_index(p, Us)];
    p.halfmove_clock = made.irreversible ? 0 : p.halfmove_clock + 1;
    if (p.halfmove_clock >= REPETITION_MIN_CLOCK) {
      if (rep->count != 0 && rep->key == p.hash_key[1]) return draw_value(w.shared, Us) - rep->count;
      if (p.halfmove_clock == FIFTY_MOVE_PLIES) return draw_value(w.shared, Us);
    }
    may_claim = depth_plies >= REPETITION_CLAIM_PLIES;
    if (may_claim && rep->ply >= ply) *rep = RepEntry{p.hash_key[1], 1, static_cast<uint8_t>(ply)};
  }

  int32_t score;
  {
    const BusyMark mark(w.shared, p, Us, w.shared.defer_busy && depth_plies >= BUSY_MIN_PLIES);
    score = full_width<Us>(w, move, flags, passed_depth, depth, in_check, made, alpha, beta, parent, parent_sets, p, sets);
  }

  // 16. A node that could claim its repetition entry gives it back.
  if (may_claim && rep->ply >= ply) *rep = RepEntry{0, 0, FREE_REPETITION_PLY};
  return score;
}

// Steps 9 to 15 of a full-width node: table probe, tablebases, null move,
// move generation, internal iterative deepening, the move loop and what its
// result leaves in the tables. Inlined into the node, as the one place
// that calls it.
template <int32_t Us>
[[gnu::always_inline]] inline int32_t full_width(SearchWorker& w, Move move, int32_t flags, int32_t passed_depth,
                                                 int32_t depth, bool in_check, const MadeMove& made, int32_t alpha,
                                                 int32_t beta, const Position& parent, const BoardSets& parent_sets,
                                                 Position& p, const BoardSets& sets) {
  constexpr int32_t THEM = Us ^ 1;
  TranspositionTable& tt = w.shared.tt;
  const int32_t ply = p.ply;
  int32_t depth_plies = depth / DEPTH_UNIT;

  // 9. Transposition table.
  bool null_allowed = true;
  Move hash_move = 0;
  {
    const TtData e = tt.read(tt.index(p, Us));
    if (tt_type(e) != TT_EMPTY && e.key == p.hash_key[1]) {
      if (e.check == tt_check(p)) {
        if (tt_depth(e) >= depth_plies && (e.age == tt.age() || e.age == tt.age() - 1)) {
          const int32_t stored = e.score;
          switch (tt_type(e)) {
            case TT_EXACT:
              return adjust_mate_score(stored, ply, tt_ply(e));
            case TT_LOWER:
              if (stored >= beta) return stored;
              break;
            case TT_UPPER:
              if (stored <= alpha) return stored;
              if (stored < beta) null_allowed = false;
              break;
            default:
              break;
          }
        }
        hash_move = e.move;
      } else {
        debug_trace(3);
      }
    }
  }

  // Tablebases, for few men: near the root whatever the move, deeper only
  // right after a capture or a promotion.
  const int32_t men = p.piece_count[WHITE] + p.piece_count[BLACK] + p.pawn_count[WHITE] + p.pawn_count[BLACK];
  if (ply < w.iteration_depth.load(std::memory_order_relaxed) && men <= TABLEBASE_MAX_MEN &&
      (ply <= TABLEBASE_ANY_MOVE_PLY || (move != 0 && (made.captured != EMPTY || is_promotion(move))))) {
    if (fill_tablebase_inputs(p, w.tablebase) == 0) return draw_value(w.shared, Us);
    const int32_t r = tb_probe(Us, -1, w.tablebase);
    if (r != TB_UNKNOWN) {
      w.tablebase_hits.store(w.tablebase_hits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
      int32_t score;
      if (r == 0)
        score = draw_value(w.shared, Us);
      else if (r > 0)
        score = 2 * r - ply - TABLEBASE_WIN_OFFSET;
      else
        score = 2 * r + ply + TABLEBASE_LOSS_OFFSET;
      tt.store(p, Us, TT_EXACT, depth_plies, score, 0);
      return score;
    }
  }

  // 10. Null move.
  if (null_allowed && depth_plies >= NULL_MOVE_MIN_PLIES && !in_check && p.piece_count[Us] >= 2 && move != 0 &&
      ply < MAX_SEARCH_PLY && beta < MATE_BAND) {
    const int32_t v =
        -node<THEM>(w, 0, (flags & 0xF00) | NULL_SUBTREE, depth - NULL_MOVE_REDUCTION, -beta, -beta + 1, p, sets);
    if (v >= beta) {
      tt.store(p, Us, TT_LOWER, depth_plies, v, hash_move);
      return v;
    }
    if ((flags & NULL_SUBTREE) == 0 && v < -MATE_BAND && ply <= w.extension_ply_limit) {
      depth += MATE_THREAT_EXTENSION;
      depth_plies = depth / DEPTH_UNIT;
    }
  }

  // 11. Moves. The list is made only when it is needed: after the early
  // returns of the frontier, and there with one ply left only from the
  // captures.
  if (ply == MAX_SEARCH_PLY) return w.eval_cache.evaluate(Us, p, sets, w.eval);

  // 12. Internal iterative deepening finds a move to try first.
  if (!in_check && hash_move == 0 && passed_depth >= IID_MIN_DEPTH && (flags & LEFTMOST)) {
    node<Us>(w, move, flags | IID_SEARCH, passed_depth - IID_REDUCTION, alpha, beta, parent, parent_sets);
    hash_move = tt.read(tt.index(p, Us)).move;
  }

  // 13. Ordering, or at the frontier the selective list.
  MoveList list;
  Move* end;
  if (depth_plies >= DEEP_NODE_PLIES || in_check) {
    end = generate_moves<Us>(p, sets, move, list.data());
    order_moves<Us>(list.data(), hash_move, move, p, sets, w.ordering);
  } else {
    if (material_is_futile<Us>(p.material, p.piece_count[WHITE], p.piece_count[BLACK], beta)) return beta;
    const int32_t stand_pat = w.eval_cache.evaluate(Us, p, sets, w.eval);
    if (stand_pat > alpha) {
      if (stand_pat >= beta) return stand_pat;
      alpha = stand_pat;
    }
    if (depth_plies == 2) {
      generate_moves<Us>(p, sets, move, list.data());
      end = select_frontier_moves<Us>(list.data(), hash_move, move, true, p, w.ordering);
    } else {
      end = generate_frontier_captures<Us>(p, sets, hash_move, move, list.data(), w.ordering);
    }
    if (end == list.data()) return stand_pat;
  }

  // 14. The move loop (principal variation search).
  const int32_t alpha0 = alpha;
  int32_t legal = 0;
  Move last_legal = 0;
  Move best = 0;
  const int32_t inherited = flags & INHERITED_FLAGS;
  const bool children_probe = depth - DEPTH_UNIT >= DEPTH_UNIT;
  // With helpers, a move into a node another thread is searching waits for
  // the end of the list.
  const bool may_defer = w.shared.defer_busy && depth_plies - 1 >= BUSY_MIN_PLIES;
  Move deferred[MAX_DEFERRED];
  int32_t deferred_count = 0;
  // Searches one move; true when it fails high (the node then returns v).
  int32_t v = 0;
  const auto search_move = [&](Move m) __attribute__((always_inline)) {
    const int32_t child_flags = inherited | (legal == 0 && (flags & LEFTMOST) ? LEFTMOST : 0);
    if (legal == 0) {
      v = -node<THEM>(w, m, child_flags | CHECK_LEGAL, depth - DEPTH_UNIT, -beta, -alpha, p, sets);
      if (v == -ILLEGAL_MOVE_SCORE) return false;
    } else {
      v = -node<THEM>(w, m, child_flags | CHECK_LEGAL, depth - DEPTH_UNIT, -alpha - 1, -alpha, p, sets);
      if (v == -ILLEGAL_MOVE_SCORE) return false;
      if (v > alpha && v < beta) v = -node<THEM>(w, m, child_flags, depth - DEPTH_UNIT, -beta, -alpha, p, sets);
    }
    ++legal;
    last_legal = m;
    if (v > alpha) {
      if (v >= beta) {
        w.ordering.record_fail_high(Us, m, move, ply, depth_plies);
        tt.store(p, Us, TT_LOWER, depth_plies, v, m);
        return true;
      }
      splice_pv(w.pv, ply);
      alpha = v;
      best = m;
    }
    return false;
  };
  bool brought_forward = false;
  // The list in its order, then the moves put off; one call site keeps the
  // inlined move search once in the code.
  Move* at = list.data();
  int32_t next_deferred = 0;
  for (;; ++at) {
    Move m;
    if (at != end) {
      m = (brought_forward ? *at : next_best(at, end)) & MOVE_MASK;
      // The move after this one is brought forward now, as the next turn of
      // the loop would (the list does not change meanwhile), so that its
      // child's table entry loads while this move is searched; that turn
      // then takes it without looking through the list again.
      brought_forward = children_probe && at + 1 != end;
      if (brought_forward) {
        const Move following = next_best(at + 1, end) & MOVE_MASK;
        const uint32_t following_key = likely_key_low<Us>(p, following);
        tt.prefetch(tt.index_of_key(following_key, THEM));
        // With helpers that move's busy mark is read before it is searched.
        if (may_defer) w.shared.busy.prefetch(following_key, THEM);
      }
      if (may_defer && legal > 0 && deferred_count < MAX_DEFERRED &&
          w.shared.busy.busy(likely_key_low<Us>(p, m), THEM)) [[unlikely]] {
        deferred[deferred_count++] = m;
        continue;
      }
    } else if (next_deferred < deferred_count) [[unlikely]] {
      m = deferred[next_deferred++];
      --at;  // stays at the end of the list
    } else {
      break;
    }
    if (search_move(m)) return v;
  }

  // 15. What the loop found.
  if (in_check && legal == 1 && alpha <= alpha0) {
    // A single reply to check that fails low is searched once more, a ply
    // deeper.
    const int32_t v = -node<THEM>(w, last_legal, inherited, depth, -beta, -alpha, p, sets);
    if (v >= beta) {
      tt.store(p, Us, TT_LOWER, depth_plies, v, last_legal);
      return v;
    }
    if (v > alpha) {
      splice_pv(w.pv, ply);
      alpha = v;
      best = last_legal;
    }
  }
  if (legal == 0) {
    if (in_check) {
      tt.store(p, Us, TT_EXACT, depth_plies, ply - MATE_SCORE, 0);
      return ply - MATE_SCORE;
    }
    // Stalemate; a frontier list may lack the quiet moves, so there it
    // proves nothing.
    if (depth_plies >= DEEP_NODE_PLIES) {
      tt.store(p, Us, TT_EXACT, depth_plies, draw_value(w.shared, Us), 0);
      return draw_value(w.shared, Us);
    }
  }
  if (alpha == alpha0) {
    tt.store(p, Us, TT_UPPER, depth_plies, alpha, 0);
    return alpha;
  }
  tt.store(p, Us, TT_EXACT, depth_plies, alpha, best);
  w.ordering.record_history(Us, best, depth_plies);
  return alpha;
}

// The captures-only search below the horizon. It detects no check, uses no
// table and tests no repetition; the side to move may always stand pat.
template <int32_t Us>
int32_t quiescence(SearchWorker& w, int32_t depth, int32_t alpha, int32_t beta, Position& p, const BoardSets& sets,
                   bool material_tested) {
  constexpr int32_t THEM = Us ^ 1;
  if (!material_tested && material_is_futile<Us>(p.material, p.piece_count[WHITE], p.piece_count[BLACK], beta))
    return beta;
  const int32_t stand_pat = w.eval_cache.evaluate(Us, p, sets, w.eval);
  if (stand_pat > alpha) {
    if (stand_pat >= beta) return stand_pat;
    alpha = stand_pat;
  }
  if (p.ply == MAX_SEARCH_PLY) return stand_pat;
  MoveList list;
  Move* const end = generate_captures<Us>(p, sets, list.data());
  if (end == list.data()) return stand_pat;
  for (Move* at = list.data(); at != end; ++at) {
    const Move m = next_best(at, end) & MOVE_MASK;
    const int32_t v = -node<THEM>(w, m, CHECK_LEGAL, depth - DEPTH_UNIT, -beta, -alpha, p, sets);
    if (v == -ILLEGAL_MOVE_SCORE) continue;
    if (v > alpha) {
      splice_pv(w.pv, p.ply);
      if (v >= beta) return v;
      alpha = v;
    }
  }
  return alpha;
}

}  // namespace

int32_t search_white(SearchWorker& w, Move move, int32_t flags, int32_t depth, int32_t alpha, int32_t beta,
                     const Position& parent) {
  return node<WHITE>(w, move, flags, depth, alpha, beta, parent, board_sets_of(parent));
}

int32_t search_black(SearchWorker& w, Move move, int32_t flags, int32_t depth, int32_t alpha, int32_t beta,
                     const Position& parent) {
  return node<BLACK>(w, move, flags, depth, alpha, beta, parent, board_sets_of(parent));
}

int32_t draw_value(const SearchShared& shared, int32_t side) {
  return side == shared.root_side ? shared.draw_score : -shared.draw_score;
}

void debug_trace(int32_t code) {
  char line[64];
  std::snprintf(line, sizeof line, "KN %u code %d\n", tick_ms(), code);
  write_debug_trace(line);
}
