#include "search/iterative_deepening.h"

#include <algorithm>

#include "board/shared_settings.h"
#include "eval/root_preparation.h"
#include "platform/clock.h"
#include "board/keys.h"
#include "search/node_search.h"
#include "search/ordering_tables.h"
#include "search/pv_lists.h"
#include "search/root_state.h"
#include "search/thinking_output.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

constexpr int32_t MAX_ITERATION = 40;
constexpr int32_t SINGLE_REPLY_MAX_ITERATION = 3;
constexpr int32_t EASY_MOVE_MARGIN = 2000;
constexpr int32_t ROOT_CHILD_EXTRA_PLIES = 2;
constexpr int32_t PV_MAX_MOVES = PV_LENGTH - 1;
// The book move's thinking line.
constexpr int32_t BOOK_LINE_DEPTH = 2;
constexpr uint32_t BOOK_LINE_SECONDS = 1;

int32_t list_length(const MoveList& list) {
  int32_t n = 0;
  while (list[n] != 0) ++n;
  return n;
}

uint32_t seconds_since_start() { return (tick_ms() - search_start_tick.load(std::memory_order_relaxed)) / 1000; }

// A root move's score from the root's side: the child's score negated,
// with the root's window (alpha, beta).
int32_t root_move_score(int32_t side, Move move, int32_t flags, int32_t depth_plies, int32_t alpha, int32_t beta,
                        const Position& position) {
  return -search_root_move(side, move, flags, depth_plies, -beta, -alpha, position);
}

}  // namespace

int32_t search_root_move(int32_t side, Move move, int32_t flags, int32_t depth_plies, int32_t alpha, int32_t beta,
                         const Position& position) {
  const int32_t depth = (depth_plies + ROOT_CHILD_EXTRA_PLIES) * DEPTH_UNIT;
  return side == WHITE ? search_black(move, flags, depth, alpha, beta, position)
                       : search_white(move, flags, depth, alpha, beta, position);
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

void publish_pv() {
  LockGuard guard(pv_lock);
  stored_pv.fill(0);
  int32_t n = 0;
  for (const PvNode* node = pv_chain[1]; node != nullptr && node->move != 0 && n < PV_MAX_MOVES; node = node->next)
    stored_pv[n++] = node->move;
  display_pv = stored_pv;
}

void clear_pv() {
  {
    LockGuard guard(pv_lock);
    stored_pv.fill(0);
  }
  for (int32_t k = 1; k <= PV_MAX_PLY; ++k) pv_chain[k]->move = 0;
}

int32_t root_presearch(int32_t side, MoveList& root_list, Position& position) {
  reset_root_scores(root_list);
  position.ply = 0;
  iteration_depth.store(0);
  extension_ply_limit = 0;
  try {
    for (int32_t i = 0; root_list[i] != 0; ++i) {
      if (root_list[i] & ILLEGAL) continue;
      const int32_t score = root_move_score(side, root_list[i], 0, 0, -INFINITE_SCORE, INFINITE_SCORE, position);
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

int32_t iterative_deepening(int32_t side, MoveList& root_list, int32_t guess, int32_t window, int32_t start_depth,
                            int32_t target_ticks, int32_t max_ticks, int32_t& depth_limit, int32_t fresh,
                            Position& position) {
  // 1. A new search.
  root_score.store(NO_SCORE);
  node_count.store(0);
  search_start_tick.store(tick_ms());
  search_played_book_move = false;
  if (fresh) clear_pv();
  compute_keys(position);

  // 2. The opening book.
  if (consult_book && book_probe_hook != nullptr && book_probe_hook(root_list, position) != 0) {
    const Move book_move = root_list[0] & MOVE_MASK;
    current_root_move.store(book_move);
    {
      LockGuard guard(pv_lock);
      display_pv.fill(0);
      display_pv[0] = book_move;
    }
    node_count.store(1);
    print_thinking_line(BOOK_LINE_DEPTH, 0, node_count.load(), BOOK_LINE_SECONDS);
    const int32_t length = list_length(root_list);
    root_move_count.store(length);
    root_moves_left.store(length - 1);
    iteration_depth.store(0);
    search_played_book_move = true;
    return 1;
  }

  // 3-5. Evaluation tables, clock and table age.
  prepare_evaluation(position);
  if (start_timer(target_ticks, max_ticks) != 0) return -INFINITE_SCORE;
  tt_new_search();
  int32_t alpha = 0;  // the running score
  int32_t depth = start_depth;

  // 6-7. Ordering tables and bookkeeping.
  if (fresh) {
    age_history();
    clear_countermoves();
    clear_killers();
  }
  SearchProgress progress;
  current_root_move.store(0);
  root_side.store(side);

  // 8. A single legal move is searched only to depth 2; otherwise the
  // pre-search orders the moves.
  int32_t max_iteration = MAX_ITERATION;
  if (single_reply(root_list)) {
    max_iteration = SINGLE_REPLY_MAX_ITERATION;
  } else {
    progress.easy = root_presearch(side, root_list, position);
    if (!fresh) {
      Move first_pv_move;
      {
        LockGuard guard(pv_lock);
        first_pv_move = stored_pv[0];
      }
      if (first_pv_move != 0) move_to_front(first_pv_move, root_list);
    }
  }

  // 9. The iterations.
  const uint32_t start_nodes = node_count.load(std::memory_order_relaxed);
  int32_t previous = guess;
  bool first_iteration = true;
  while (search_abort.load(std::memory_order_relaxed) == 0) {
    if (!(fresh && first_iteration)) pv_to_table(side, position);
    first_iteration = false;
    if (depth >= max_iteration || is_mate_score(alpha)) break;

    int32_t beta;
    if (previous == -INFINITE_SCORE) {
      alpha = -INFINITE_SCORE;
      beta = INFINITE_SCORE;
    } else {
      alpha = previous - window;
      beta = previous + window;
    }
    progress.changes = 0;
    reset_root_scores(root_list);
    int32_t first = 0;
    while (root_list[first] != 0 && (root_list[first] & ILLEGAL) != 0) ++first;
    if (root_list[first] == 0) break;

    const int32_t length = list_length(root_list);
    position.ply = 0;
    iteration_depth.store(depth);
    extension_ply_limit = std::min(2 * depth - 1, PV_MAX_PLY);
    current_root_move.store(root_list[first] & MOVE_MASK);
    root_move_count.store(length);
    root_moves_left.store(length - first - 1);
    progress.complete = 0;
    bool first_done = false;

    // An abort anywhere below comes back here.
    try {
      // The first move, with the aspiration window.
      const Move m = root_list[first];
      const uint32_t started = tick_ms();
      int32_t v = root_move_score(side, m, LEFTMOST, depth - 1, alpha, beta, position);
      progress.first_move_seconds = static_cast<int32_t>((tick_ms() - started) / 1000);
      if (v <= alpha || v >= beta) pv_to_table(side, position);
      if (v <= alpha)
        v = root_move_score(side, m, LEFTMOST, depth - 1, -INFINITE_SCORE, alpha, position);
      else if (v >= beta)
        v = root_move_score(side, m, LEFTMOST, depth - 1, beta, INFINITE_SCORE, position);
      alpha = v;
      root_score.store(v);
      root_list[first] = with_score(m, v);
      publish_pv();
      pv_to_table(side, position);
      first_done = true;
      print_thinking_line(depth, v, start_nodes, seconds_since_start());

      bool stopped = should_stop(alpha - previous, depth, progress) != 0;
      if (!stopped && search_abort.load(std::memory_order_relaxed) != 0) {
        progress.complete = 1;
        stopped = true;
      }

      // The other moves, each with a null window at the running score.
      for (int32_t i = first + 1; !stopped; ++i) {
        if (root_list[i] == 0 || search_abort.load(std::memory_order_relaxed) != 0) {
          progress.complete = 1;
          break;
        }
        const Move candidate = root_list[i];
        if (candidate & ILLEGAL) continue;
        current_root_move.store(candidate & MOVE_MASK);
        root_moves_left.store(length - i - 1);
        v = root_move_score(side, candidate, 0, depth - 1, alpha, alpha + 1, position);
        if (v > alpha) {
          // A new best move: shown at once, then confirmed with a window.
          root_score.store(v);
          root_list[i] = with_score(candidate, v);
          publish_pv();
          pv_to_table(side, position);
          ++progress.changes;
          ++progress.changes_total;
          print_thinking_line(depth, v, start_nodes, seconds_since_start());
          const int32_t wide = is_mate_score(alpha) ? INFINITE_SCORE : alpha + window;
          v = root_move_score(side, candidate, LEFTMOST, depth - 1, alpha, wide, position);
          if (v >= wide) {
            pv_to_table(side, position);
            v = root_move_score(side, candidate, LEFTMOST, depth - 1, wide, INFINITE_SCORE, position);
          }
          // An equal score still ranks the new move above the old one.
          if (!is_mate_score(v) && v == alpha) v += 1;
          alpha = v;
          root_score.store(v);
          publish_pv();
          pv_to_table(side, position);
          root_list[i] = with_score(candidate, v);
          print_thinking_line(depth, v, start_nodes, seconds_since_start());
        }
        if (should_stop(alpha - previous, depth, progress) != 0) stopped = true;
      }
    } catch (const SearchAborted&) {
    }

    // End of the iteration.
    if (first_done) {
      sort_root_moves(root_list);
      search_abort.fetch_or(should_stop(alpha - previous, depth, progress));
      if (depth >= depth_limit) search_abort.store(1);
      previous = alpha;
      depth += 1;
    }
  }

  // 10. Done.
  stop_timer();
  depth_limit = depth - 1;
  return root_score.load();
}
