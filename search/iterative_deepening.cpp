#include "search/iterative_deepening.h"

#include <algorithm>
#include <vector>

#include "board/apply.h"
#include "board/keys.h"
#include "eval/root_preparation.h"
#include "platform/clock.h"
#include "search/helper_threads.h"
#include "search/node_search.h"
#include "search/search_reporter.h"
#include "search/shown_line.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

constexpr int32_t MAX_ITERATION = 40;
constexpr int32_t SINGLE_REPLY_MAX_ITERATION = 3;
constexpr int32_t EASY_MOVE_MARGIN = 2000;
constexpr int32_t ROOT_CHILD_EXTRA_PLIES = 2;
constexpr int32_t PV_MAX_MOVES = PV_LENGTH - 1;
constexpr int32_t TIMER_FAILURE_SCORE = -32767;

int32_t list_length(const MoveList& list) {
  int32_t n = 0;
  while (list[n] != 0) ++n;
  return n;
}

uint32_t elapsed_ms(const SearchWorker& w) {
  return tick_ms() - w.search_start_tick.load(std::memory_order_relaxed);
}

// A root move's score from the root's side: the child's score negated,
// with the root's window (alpha, beta).
int32_t root_move_score(SearchWorker& w, int32_t side, Move move, int32_t flags, int32_t depth_plies, int32_t alpha,
                        int32_t beta, const Position& position) {
  return -search_root_move(w, side, move, flags, depth_plies, -beta, -alpha, position);
}

// A report of the main worker: the iteration, the score, the nodes of
// every thread since the first iteration began, the table's fill and the
// tablebase hits of every thread.
ThinkingReport make_report(const SearchWorker& w, int32_t depth, int32_t score, int32_t bound, uint64_t start_nodes) {
  ThinkingReport report;
  report.depth = depth;
  report.seldepth = w.seldepth;
  report.score = score;
  report.bound = bound;
  report.nodes = w.shared.total_nodes() - start_nodes;
  report.elapsed_ms = elapsed_ms(w);
  report.hashfull = w.shared.tt.permill_full();
  for (const SearchWorker* worker : w.shared.workers)
    report.tablebase_hits += worker->tablebase_hits.load(std::memory_order_relaxed);
  return report;
}

// The root the variations start from: its side to move, its position and
// the root list searched.
struct SearchRoot {
  int32_t side;
  const Position& position;
  const MoveList& moves;
};

// A variation of the search at `depth` as the interface is shown it: carried
// on from the transposition table (which is only read).
PvLine shown_line(const SearchWorker& w, const SearchRoot& root, int32_t depth, const PvLine& line) {
  return extend_from_table(w.shared.tt, line, root.side, root.position, root.moves, w.repetitions.data(),
                           depth + SHOWN_LINE_EXTRA_PLIES);
}

// The display variation becomes the line shown, which the game log shows too.
void show_line(SearchWorker& w, const PvLine& shown) {
  LockGuard guard(w.pv_lock);
  w.display_pv = shown;
}

// The main worker's thinking line, with the display variation carried on
// from the table. reply: the move to show after the root move where the
// search holds none below it (0: none).
void report_thinking(SearchWorker& w, const SearchRoot& root, int32_t depth, int32_t score, int32_t bound,
                     uint64_t start_nodes, Move reply = 0) {
  if (w.reporter == nullptr) return;
  ThinkingReport report = make_report(w, depth, score, bound, start_nodes);
  {
    LockGuard guard(w.pv_lock);
    report.pv = w.display_pv;
  }
  if (report.pv[0] != 0 && report.pv[1] == 0) report.pv[1] = reply;
  report.pv = shown_line(w, root, depth, report.pv);
  show_line(w, report.pv);
  w.reporter->thinking(report);
}

void report_root_move(SearchWorker& w, int32_t depth, Move move, int32_t number) {
  if (w.reporter != nullptr) w.reporter->root_move(depth, move & MOVE_MASK, number, elapsed_ms(w));
}

// Helpers spread over the iterations so that they do not all search the
// same depth at the same time: helper k (1, 2, ...) skips the depths of
// every other block of a size that grows with k, the blocks shifted by a
// phase, so that each depth is searched by some of the helpers and each
// helper reaches the deep iterations sooner than the main worker.
constexpr int32_t SKIP_PATTERNS = 20;
constexpr int32_t SKIP_SIZE[SKIP_PATTERNS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int32_t SKIP_PHASE[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

bool helper_skips(int32_t helper, int32_t depth) {
  const int32_t k = (helper - 1) % SKIP_PATTERNS;
  return ((depth + SKIP_PHASE[k]) / SKIP_SIZE[k]) % 2 != 0;
}

// What every search of a worker starts with. With a node limit, the
// worker's first node looks at it.
void start_worker(SearchWorker& w, bool fresh) {
  w.completed_depth = 0;
  w.root_score.store(NO_SCORE);
  w.node_count.store(0);
  w.seldepth = 0;
  w.tablebase_hits.store(0);
  w.next_node_check = w.shared.max_nodes == 0 ? UINT64_MAX : 1;
  w.played_book_move = false;
  w.search_start_tick.store(tick_ms());
  if (fresh) clear_pv(w);
  w.start_evaluation_context();
}

// Whether score is the side to move's mate in at most `moves` moves (a side
// mated at ply p scores p - MATE_SCORE: a mate in (p + 1) / 2 moves).
bool mate_found_within(int32_t score, int32_t moves) {
  return moves > 0 && score > MATE_BAND && score <= MATE_SCORE && (MATE_SCORE - score + 1) / 2 <= moves;
}

// A root move as the restriction to chosen moves compares it: without the
// ILLEGAL flag and the score.
constexpr Move ROOT_MOVE_BITS = MOVE_MASK & ~ILLEGAL;

bool among(Move move, const std::vector<Move>& moves) {
  for (Move m : moves)
    if ((m & ROOT_MOVE_BITS) == (move & ROOT_MOVE_BITS)) return true;
  return false;
}

// Flags the legal root moves that are not among `allowed` as never to be
// searched, unless that would leave none; returns the moves it flagged.
std::vector<Move> restrict_root_moves(MoveList& list, const std::vector<Move>& allowed) {
  std::vector<Move> left_out;
  if (allowed.empty()) return left_out;
  bool any = false;
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0 && among(list[i], allowed)) any = true;
  if (!any) return left_out;
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0 && !among(list[i], allowed)) {
      left_out.push_back(list[i] & ROOT_MOVE_BITS);
      list[i] |= ILLEGAL;
    }
  return left_out;
}

// Gives the moves that restrict_root_moves flagged their place back.
void lift_restriction(MoveList& list, const std::vector<Move>& left_out) {
  if (left_out.empty()) return;
  for (int32_t i = 0; list[i] != 0; ++i)
    if (among(list[i], left_out)) list[i] &= ~ILLEGAL;
}

// The variation of the chain of ply 1: the root move searched last and the
// line below it.
PvLine chain_pv(SearchWorker& w) {
  PvLine line = {};
  int32_t n = 0;
  for (const PvNode* node = w.pv.chain(1); node != nullptr && node->move != 0 && n < PV_MAX_MOVES; node = node->next)
    line[n++] = node->move;
  return line;
}

// The stored and the display variation become `line`.
void publish_line(SearchWorker& w, const PvLine& line) {
  LockGuard guard(w.pv_lock);
  w.stored_pv = line;
  w.display_pv = line;
}

int32_t count_searchable(const MoveList& list) {
  int32_t n = 0;
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0) ++n;
  return n;
}

// What both root searches do before their first iteration: the ordering
// tables of a fresh search, and the single reply or the pre-search that
// orders the moves (a search that goes on from pondering tries the stored
// variation's move first). Returns the depth at which deepening stops.
int32_t prepare_root(SearchWorker& w, int32_t side, MoveList& root_list, Position& position, const SearchLimits& limits,
                     SearchProgress& progress) {
  const bool fresh = limits.fresh;
  if (fresh) {
    w.ordering.age_history();
    w.ordering.clear_countermoves();
    w.ordering.clear_killers();
  }
  w.current_root_move.store(0);

  // A single legal move is searched only to depth 2 (an analysis goes on:
  // it shows what follows the move); otherwise the pre-search orders the
  // moves. An analysis has no easy move that would end it.
  if (single_reply(root_list)) return limits.analysis ? MAX_ITERATION : SINGLE_REPLY_MAX_ITERATION;
  progress.easy = root_presearch(w, side, root_list, position);
  if (limits.analysis) progress.easy = 0;
  if (!fresh) {
    Move first_pv_move;
    {
      LockGuard guard(w.pv_lock);
      first_pv_move = w.stored_pv[0];
    }
    if (first_pv_move != 0) move_to_front(first_pv_move, root_list);
  }
  return MAX_ITERATION;
}

int32_t several_lines_iterations(SearchWorker& w, int32_t side, MoveList& root_list, const SearchLimits& limits,
                                 Position& position, int32_t& depth_reached);

// What every iteration of both root searches starts with: the root moves'
// scores cleared, the worker's depth and extension limit set. Returns the
// index of the first searchable root move, or -1 when there is none.
int32_t begin_iteration(SearchWorker& w, MoveList& root_list, Position& position, int32_t depth) {
  reset_root_scores(root_list);
  int32_t first = 0;
  while (root_list[first] != 0 && (root_list[first] & ILLEGAL) != 0) ++first;
  if (root_list[first] == 0) return -1;
  position.ply = 0;
  w.iteration_depth.store(depth);
  w.extension_ply_limit = std::min(2 * depth - 1, PV_MAX_PLY);
  w.root_move_count.store(list_length(root_list));
  return first;
}

// Takes a search's node limit away when the search returns.
struct NodeLimitScope {
  SearchShared& shared;
  ~NodeLimitScope() {
    shared.max_nodes = 0;
    for (SearchWorker* worker : shared.workers) worker->next_node_check = UINT64_MAX;
  }
};

}  // namespace

int32_t search_root_move(SearchWorker& w, int32_t side, Move move, int32_t flags, int32_t depth_plies, int32_t alpha,
                         int32_t beta, const Position& position) {
  const int32_t depth = (depth_plies + ROOT_CHILD_EXTRA_PLIES) * DEPTH_UNIT;
  return side == WHITE ? search_black(w, move, flags, depth, alpha, beta, position)
                       : search_white(w, move, flags, depth, alpha, beta, position);
}

void sort_root_moves(MoveList& list) {
  std::stable_sort(list.begin(), list.begin() + list_length(list),
                   [](Move a, Move b) { return move_score(a) > move_score(b); });
}

void reset_root_scores(MoveList& list) {
  for (int32_t i = 0; list[i] != 0; ++i) list[i] = with_score(list[i], -INFINITE_SCORE);
}

bool is_mate_score(int32_t score) {
  const int32_t magnitude = score < 0 ? -score : score;
  return magnitude > MATE_BAND && magnitude <= MATE_SCORE;
}

bool single_reply(MoveList& list) {
  int32_t count = 0;
  int32_t last = -1;
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0) {
      ++count;
      last = i;
    }
  if (last >= 0 && (count == 1 || (list[0] & ILLEGAL) != 0)) std::swap(list[0], list[last]);
  return count == 1;
}

void move_to_front(Move move, MoveList& list) {
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & MOVE_MASK) == (move & MOVE_MASK)) {
      std::swap(list[0], list[i]);
      return;
    }
}

void publish_pv(SearchWorker& w) { publish_line(w, chain_pv(w)); }

PvLine expected_line(const SearchWorker& w) {
  LockGuard guard(w.pv_lock);
  const bool move_alone = w.stored_pv[0] != 0 && w.stored_pv[1] == 0;
  if (move_alone && (w.display_pv[0] & MOVE_MASK) == (w.stored_pv[0] & MOVE_MASK)) return w.display_pv;
  return w.stored_pv;
}

void clear_pv(SearchWorker& w) {
  {
    LockGuard guard(w.pv_lock);
    w.stored_pv.fill(0);
  }
  for (int32_t k = 1; k <= PV_MAX_PLY; ++k) w.pv.chain(k)->move = 0;
}

void pv_to_table(SearchWorker& w, int32_t side, const Position& position) {
  TranspositionTable& tt = w.shared.tt;
  Position copy = position;
  PvLine line;
  {
    LockGuard guard(w.pv_lock);
    line = w.stored_pv;
  }
  MoveList replies;
  for (int32_t i = 0; i < PV_LENGTH && line[i] != 0; ++i) {
    compute_keys(copy);
    // Overwritten whatever it holds; depth and ply bits stay as they were.
    const uint32_t index = tt.index(copy, side);
    TtData e = tt.read(index);
    e.key = copy.hash_key[1];
    e.check = tt_check(copy);
    e.move = static_cast<uint16_t>(line[i] & MOVE_MASK);
    e.flags = static_cast<uint16_t>((e.flags & ~7u) | TT_MOVE_ONLY);
    e.age = tt.age();
    tt.write(index, e);
    const Move result = side == WHITE ? apply_white_move(&replies, line[i] & MOVE_MASK, copy)
                                      : apply_black_move(&replies, line[i] & MOVE_MASK, copy);
    if (result & ILLEGAL) break;
    side ^= 1;
  }
}

int32_t root_presearch(SearchWorker& w, int32_t side, MoveList& root_list, Position& position) {
  reset_root_scores(root_list);
  position.ply = 0;
  w.iteration_depth.store(0);
  w.extension_ply_limit = 0;
  try {
    for (int32_t i = 0; root_list[i] != 0; ++i) {
      if (root_list[i] & ILLEGAL) continue;
      const int32_t score = root_move_score(w, side, root_list[i], 0, 0, -INFINITE_SCORE, INFINITE_SCORE, position);
      root_list[i] = with_score(root_list[i], score);
    }
  } catch (const SearchAborted&) {
  }
  sort_root_moves(root_list);
  const int32_t best = move_score(root_list[0]);
  for (int32_t i = 1; root_list[i] != 0; ++i)
    if ((root_list[i] & ILLEGAL) == 0 && move_score(root_list[i]) >= best - EASY_MOVE_MARGIN) return 0;
  return 1;
}

int32_t search_iterations(SearchWorker& w, int32_t side, MoveList& root_list, const SearchLimits& limits,
                          Position& position, int32_t& depth_reached) {
  const bool main = w.is_main();
  // Several lines are the main worker's search; the helpers fill the table
  // with the ordinary one.
  if (main && limits.pv_lines > 1) return several_lines_iterations(w, side, root_list, limits, position, depth_reached);
  SearchShared& shared = w.shared;
  const int32_t window = limits.window;
  const bool fresh = limits.fresh;
  int32_t alpha = 0;  // the running score
  int32_t depth = limits.start_depth;

  SearchProgress progress;
  const int32_t max_iteration = prepare_root(w, side, root_list, position, limits, progress);

  // The iterations. A helper plants no variation into the shared table: the
  // main worker's is the one to follow.
  const SearchRoot root{side, position, root_list};
  const uint64_t start_nodes = shared.total_nodes();
  int32_t previous = limits.guess;
  bool first_iteration = true;
  while (shared.search_abort.load(std::memory_order_relaxed) == 0) {
    if (main && !(fresh && first_iteration)) pv_to_table(w, side, position);
    first_iteration = false;
    if (!main)
      while (depth < limits.depth_limit && depth < max_iteration - 1 && helper_skips(w.index, depth)) ++depth;
    if (depth >= max_iteration || (!limits.analysis && is_mate_score(alpha))) break;

    // After a mate score (an analysis goes on past one) the window is the
    // whole range too: one around the mate would reach past the ends of it.
    int32_t beta;
    if (previous == -INFINITE_SCORE || is_mate_score(previous)) {
      alpha = -INFINITE_SCORE;
      beta = INFINITE_SCORE;
    } else {
      alpha = previous - window;
      beta = previous + window;
    }
    progress.changes = 0;
    const int32_t first = begin_iteration(w, root_list, position, depth);
    if (first < 0) break;
    const int32_t length = list_length(root_list);
    w.current_root_move.store(root_list[first] & MOVE_MASK);
    w.root_moves_left.store(length - first - 1);
    progress.complete = 0;
    bool first_done = false;
    bool searched_all = false;

    // An abort anywhere below comes back here.
    try {
      // The first move, with the aspiration window.
      const Move m = root_list[first];
      report_root_move(w, depth, m, 1);
      const uint32_t started = tick_ms();
      int32_t v = root_move_score(w, side, m, LEFTMOST, depth - 1, alpha, beta, position);
      progress.first_move_seconds = static_cast<int32_t>((tick_ms() - started) / 1000);
      if (main && (v <= alpha || v >= beta)) pv_to_table(w, side, position);
      if (v <= alpha)
        v = root_move_score(w, side, m, LEFTMOST, depth - 1, -INFINITE_SCORE, alpha, position);
      else if (v >= beta)
        v = root_move_score(w, side, m, LEFTMOST, depth - 1, beta, INFINITE_SCORE, position);
      alpha = v;
      w.root_score.store(v);
      root_list[first] = with_score(m, v);
      publish_pv(w);
      if (main) pv_to_table(w, side, position);
      first_done = true;
      report_thinking(w, root, depth, v, SCORE_EXACT, start_nodes);
      if (main && mate_found_within(alpha, limits.mate_moves)) shared.search_abort.store(1);

      bool stopped = main && should_stop(shared, alpha - previous, depth, progress) != 0;
      if (!stopped && shared.search_abort.load(std::memory_order_relaxed) != 0) {
        progress.complete = 1;
        stopped = true;
      }

      // The other moves, each with a null window at the running score.
      for (int32_t i = first + 1; !stopped; ++i) {
        if (root_list[i] == 0 || shared.search_abort.load(std::memory_order_relaxed) != 0) {
          progress.complete = 1;
          searched_all = root_list[i] == 0;
          break;
        }
        const Move candidate = root_list[i];
        if (candidate & ILLEGAL) continue;
        w.current_root_move.store(candidate & MOVE_MASK);
        w.root_moves_left.store(length - i - 1);
        report_root_move(w, depth, candidate, i - first + 1);
        // A new best move found with the null window holds no line below
        // it, and its search leaves the table no move there either (every
        // reply was refuted): the line shown then goes on with the reply
        // the table held to it before, the one that refuted it last time.
        const Move held_reply =
            w.reporter != nullptr ? table_reply(shared.tt, candidate & MOVE_MASK, side, position, root_list) : 0;
        v = root_move_score(w, side, candidate, 0, depth - 1, alpha, alpha + 1, position);
        if (v > alpha) {
          // A new best move: shown at once, then confirmed with a window.
          w.root_score.store(v);
          root_list[i] = with_score(candidate, v);
          publish_pv(w);
          if (main) pv_to_table(w, side, position);
          ++progress.changes;
          ++progress.changes_total;
          report_thinking(w, root, depth, v, SCORE_LOWER_BOUND, start_nodes, held_reply);
          const int32_t wide = is_mate_score(alpha) ? INFINITE_SCORE : alpha + window;
          v = root_move_score(w, side, candidate, LEFTMOST, depth - 1, alpha, wide, position);
          if (v >= wide) {
            if (main) pv_to_table(w, side, position);
            v = root_move_score(w, side, candidate, LEFTMOST, depth - 1, wide, INFINITE_SCORE, position);
          }
          // An equal score still ranks the new move above the old one.
          if (!is_mate_score(v) && v == alpha) v += 1;
          alpha = v;
          w.root_score.store(v);
          publish_pv(w);
          if (main) pv_to_table(w, side, position);
          root_list[i] = with_score(candidate, v);
          report_thinking(w, root, depth, v, SCORE_EXACT, start_nodes);
          if (main && mate_found_within(alpha, limits.mate_moves)) shared.search_abort.store(1);
        }
        if (main && should_stop(shared, alpha - previous, depth, progress) != 0) stopped = true;
      }
    } catch (const SearchAborted&) {
    }

    // End of the iteration. The main worker decides whether the search
    // ends; a helper goes on until the main worker's search has ended, or
    // until it has searched every root move at the deepest iteration
    // allowed, which ends the search for all.
    if (first_done) {
      sort_root_moves(root_list);
      if (searched_all) w.record_completed_iteration(depth, alpha, root_list[0] & MOVE_MASK);
      if (main) {
        shared.search_abort.fetch_or(should_stop(shared, alpha - previous, depth, progress));
        if (depth >= limits.depth_limit) shared.search_abort.store(1);
      } else if (depth >= limits.depth_limit) {
        if (searched_all) shared.search_abort.store(1);
        break;
      }
      previous = alpha;
      depth += 1;
    }
  }
  depth_reached = depth - 1;
  return w.root_score.load();
}

namespace {

// One of the best root moves of an iteration of the search of several
// lines: its exact score and its principal variation.
struct RootLine {
  Move move = 0;
  int32_t score = 0;
  PvLine pv = {};
};

// Puts the lines' moves first in the root list, in their rank, and the other
// entries after them, highest score first (each stable).
void rank_lines_first(MoveList& list, const std::vector<RootLine>& lines) {
  const auto rank = [&lines](Move m) {
    for (size_t k = 0; k < lines.size(); ++k)
      if (lines[k].move == (m & MOVE_MASK)) return static_cast<int32_t>(k);
    return static_cast<int32_t>(lines.size());
  };
  std::stable_sort(list.begin(), list.begin() + list_length(list), [&rank](Move a, Move b) {
    const int32_t ra = rank(a);
    const int32_t rb = rank(b);
    return ra != rb ? ra < rb : move_score(a) > move_score(b);
  });
}

// The root search of several lines. Every iteration searches the first
// `pv_lines` searchable moves of the list (the best lines of the iteration
// before, in their rank) with the full window; each later move is tried with
// a null window at the score of the worst line kept and, when it beats
// that, searched again with the window open upwards, and takes that line's
// place. So every line kept has its exact score and its own variation, and
// every other move is known to be no better than the worst of them. The
// lines are reported ranked when the iteration ends (or is cut short); the
// time is kept as in the ordinary search, with the best line's score as the
// running score and a change of the best line's move as a new best move.
int32_t several_lines_iterations(SearchWorker& w, int32_t side, MoveList& root_list, const SearchLimits& limits,
                                 Position& position, int32_t& depth_reached) {
  SearchShared& shared = w.shared;
  const bool fresh = limits.fresh;
  int32_t depth = limits.start_depth;
  int32_t best = 0;  // the best line's score: the running score
  SearchProgress progress;
  const int32_t max_iteration = prepare_root(w, side, root_list, position, limits, progress);
  const int32_t wanted =
      std::min(std::min(limits.pv_lines, MOST_PV_LINES), count_searchable(root_list));

  const SearchRoot root{side, position, root_list};
  const uint64_t start_nodes = shared.total_nodes();
  int32_t previous = limits.guess;
  bool first_iteration = true;
  while (shared.search_abort.load(std::memory_order_relaxed) == 0) {
    if (!(fresh && first_iteration)) pv_to_table(w, side, position);
    first_iteration = false;
    if (depth >= max_iteration || (!limits.analysis && is_mate_score(best))) break;

    progress.changes = 0;
    progress.complete = 0;
    const int32_t first = begin_iteration(w, root_list, position, depth);
    if (first < 0) break;
    const int32_t length = list_length(root_list);
    std::vector<RootLine> lines;  // ranked, the best first
    Move leader = 0;              // the best line's move in this iteration
    int32_t number = 0;           // root moves taken up in this iteration

    // An abort anywhere below comes back here.
    try {
      bool stopped = false;
      for (int32_t i = first; !stopped; ++i) {
        if (root_list[i] == 0 || shared.search_abort.load(std::memory_order_relaxed) != 0) {
          progress.complete = 1;
          break;
        }
        const Move m = root_list[i];
        if (m & ILLEGAL) continue;
        ++number;
        w.current_root_move.store(m & MOVE_MASK);
        w.root_moves_left.store(length - i - 1);
        report_root_move(w, depth, m, number);
        const uint32_t started = tick_ms();
        int32_t v;
        bool kept;
        if (static_cast<int32_t>(lines.size()) < wanted) {
          v = root_move_score(w, side, m, LEFTMOST, depth - 1, -INFINITE_SCORE, INFINITE_SCORE, position);
          kept = true;
        } else {
          const int32_t worst = lines.back().score;
          v = root_move_score(w, side, m, 0, depth - 1, worst, worst + 1, position);
          kept = v > worst;
          if (kept) {
            v = root_move_score(w, side, m, LEFTMOST, depth - 1, worst, INFINITE_SCORE, position);
            kept = v > worst;
          }
        }
        if (number == 1) progress.first_move_seconds = static_cast<int32_t>((tick_ms() - started) / 1000);
        root_list[i] = with_score(m, v);
        if (kept) {
          RootLine line{m & MOVE_MASK, v, chain_pv(w)};
          auto place = std::find_if(lines.begin(), lines.end(), [v](const RootLine& l) { return l.score < v; });
          lines.insert(place, line);
          if (static_cast<int32_t>(lines.size()) > wanted) lines.pop_back();
          if (lines.front().move != leader) {
            if (leader != 0) {
              ++progress.changes;
              ++progress.changes_total;
            }
            leader = lines.front().move;
          }
          best = lines.front().score;
          w.root_score.store(best);
          publish_line(w, lines.front().pv);
          pv_to_table(w, side, position);
          if (mate_found_within(best, limits.mate_moves)) shared.search_abort.store(1);
        }
        if (should_stop(shared, best - previous, depth, progress) != 0) stopped = true;
      }
    } catch (const SearchAborted&) {
    }

    // End of the iteration: the lines found at this depth, ranked; the
    // decision to stop as in the ordinary search.
    if (!lines.empty()) {
      rank_lines_first(root_list, lines);
      if (w.reporter != nullptr)
        for (size_t k = 0; k < lines.size(); ++k) {
          ThinkingReport report = make_report(w, depth, lines[k].score, SCORE_EXACT, start_nodes);
          report.pv = shown_line(w, root, depth, lines[k].pv);
          report.line = static_cast<int32_t>(k) + 1;
          if (k == 0) show_line(w, report.pv);
          w.reporter->thinking(report);
        }
      shared.search_abort.fetch_or(should_stop(shared, best - previous, depth, progress));
      if (depth >= limits.depth_limit) shared.search_abort.store(1);
      previous = best;
      depth += 1;
    }
  }
  depth_reached = depth - 1;
  return w.root_score.load();
}

}  // namespace

SearchResult iterative_deepening(SearchWorker& w, HelperThreads* helpers, int32_t side, MoveList& root_list,
                                 const SearchLimits& limits, Position& position, const RepEntry* repetitions) {
  SearchShared& shared = w.shared;
  SearchResult result;
  shared.root_side = side;

  // A new search, perhaps restricted to some of the root moves. Its node
  // limit is its own: no later search (nor a node searched alone) sees it.
  shared.max_nodes = limits.max_nodes;
  const NodeLimitScope node_limit_scope{shared};
  start_worker(w, limits.fresh);
  compute_keys(position);
  w.copy_repetitions(repetitions);
  w.root_moves = root_list;
  const std::vector<Move> left_out = restrict_root_moves(w.root_moves, limits.search_moves);

  // The opening book.
  if (limits.book && limits.book(w.root_moves, position) != 0) {
    const Move book_move = w.root_moves[0] & MOVE_MASK;
    w.current_root_move.store(book_move);
    {
      LockGuard guard(w.pv_lock);
      w.display_pv.fill(0);
      w.display_pv[0] = book_move;
    }
    w.node_count.store(1);
    if (w.reporter != nullptr) w.reporter->book_move(book_move, elapsed_ms(w));
    const int32_t length = list_length(w.root_moves);
    w.root_move_count.store(length);
    w.root_moves_left.store(length - 1);
    w.iteration_depth.store(0);
    w.played_book_move = true;
    root_list = w.root_moves;
    lift_restriction(root_list, left_out);
    result.best = book_move;
    result.score = w.root_score.load();
    result.depth = limits.depth_limit;
    result.nodes = 1;
    result.from_book = true;
    return result;
  }

  // Evaluation tables, clock and table age, before any helper starts.
  prepare_evaluation(position, shared.eval_tables);
  const int32_t timer_failed = limits.deadline_clock ? start_deadline_timer(shared)
                                                     : start_timer(shared, limits.target_ticks, limits.max_ticks);
  if (timer_failed != 0) {
    result.score = TIMER_FAILURE_SCORE;
    result.depth = limits.depth_limit;
    return result;
  }
  shared.tt.new_search();

  const bool helped = helpers != nullptr && helpers->size() > 0;
  shared.defer_busy = helped;
  if (helped) {
    SearchLimits helper_limits = limits;
    helper_limits.fresh = true;
    helper_limits.book = nullptr;
    helper_limits.pv_lines = 1;
    for (SearchWorker* helper : shared.workers)
      if (!helper->is_main()) start_worker(*helper, true);
    helpers->begin(side, w.root_moves, helper_limits, position, repetitions);
  }

  int32_t depth = 0;
  const int32_t score = search_iterations(w, side, w.root_moves, limits, position, depth);

  // Done: the helpers stop with the main worker.
  stop_timer(shared);
  int32_t score_found = score;
  int32_t depth_found = depth;
  if (helped) {
    shared.search_abort.store(1);
    helpers->wait();
    // A helper that searched every root move of an iteration deeper than
    // any the main worker completed gives the move, the score and the
    // variation (which the main worker takes over for pondering and the
    // log).
    const SearchWorker* deepest = nullptr;
    for (const SearchWorker* helper : shared.workers)
      if (!helper->is_main() && helper->completed_depth > w.completed_depth &&
          (deepest == nullptr || helper->completed_depth > deepest->completed_depth))
        deepest = helper;
    if (deepest != nullptr) {
      move_to_front(deepest->completed_best, w.root_moves);
      score_found = deepest->completed_score;
      depth_found = std::max(depth, deepest->completed_depth);
      w.root_score.store(score_found);
      {
        LockGuard guard(w.pv_lock);
        w.stored_pv = deepest->completed_pv;
        w.display_pv = deepest->completed_pv;
      }
      // The interface is shown what the move stands on.
      report_thinking(w, SearchRoot{side, position, w.root_moves}, deepest->completed_depth, score_found, SCORE_EXACT,
                      0);
    }
  }
  root_list = w.root_moves;
  lift_restriction(root_list, left_out);
  result.best = root_list[0] & MOVE_MASK;
  const PvLine expected = expected_line(w);
  if (expected[0] != 0) result.reply = expected[1] & MOVE_MASK;
  result.score = score_found;
  result.depth = depth_found;
  result.nodes = shared.total_nodes();
  return result;
}
