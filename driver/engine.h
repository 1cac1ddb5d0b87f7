// The engine: the one Game of the run, the search's shared state, its
// workers and threads, and the search thread that the protocol front ends
// start and stop. The xboard command loop sits on it (and a second protocol
// can sit beside it): a front end asks the Engine to run a job on the search
// thread, to stop it, or to turn a pondering search into a timed one; the
// search reports through the reporter it is given and never writes output
// or plays a move itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "board/game.h"
#include "driver/configuration.h"
#include "search/helper_threads.h"
#include "search/iterative_deepening.h"
#include "search/search_limits.h"
#include "search/search_reporter.h"
#include "search/search_shared.h"
#include "search/search_worker.h"

// The number of search threads (THREADS in trevask.cfg) held to its bounds.
constexpr int32_t clamp_threads(int32_t n) {
  return n < FEWEST_THREADS ? FEWEST_THREADS : n > MOST_THREADS ? MOST_THREADS : n;
}

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Replaces the transposition table with 2^n entries (n taken as a
  // configured exponent: tt_configured_exponent) and gives every worker a
  // pawn hash table sized from it. When memory is short both are made
  // smaller: the exponent returned may be below the one asked for; -1 when
  // not even the smallest table could be made (no table then). No search
  // may be running.
  int32_t allocate_tables(int32_t exponent);
  // The same with the exponent as it stands, within the table's bounds
  // (2^13 to 2^31 entries): UCI's Hash option.
  int32_t allocate_tables_exactly(int32_t exponent);
  // Sets the number of search threads, 1 to 64 (out of range: clamped):
  // the main worker and n - 1 helpers, each with its own tables. Returns the
  // number now searching. No search may be running.
  int32_t set_threads(int32_t n);
  int32_t threads() const { return static_cast<int32_t>(workers_.size()); }

  SearchWorker& main_worker() { return *workers_.front(); }
  const SearchWorker& main_worker() const { return *workers_.front(); }

  // One search of `position` with `side` to move, on the calling thread
  // (the search thread) and the helpers: the draw score of the engine for
  // the root side, the repetition table the search starts from, and where
  // its thinking goes.
  SearchResult search(int32_t side, MoveList& root_list, const SearchLimits& limits, Position& position,
                      const RepEntry* repetitions, SearchReporter& reporter);

  // The search thread. start runs job on a new thread with the search's
  // stack, unless one runs already; searching() reads 1 from before the
  // thread can first run until its job has returned. False when no thread
  // could be started (or one runs).
  bool start(std::function<void()> job);
  // Returns at once when no search thread runs; otherwise asks it to stop
  // (stop_requested, then search_abort) and waits, checking every 10
  // milliseconds, until it has ended.
  void stop();
  bool searching() const { return search_running_.load() != 0; }
  // The front end wants the thread to stop and end without pondering.
  bool stop_requested() const { return stop_requested_.load() != 0; }

  // Gives the search under way new countdowns, in tenths of a second from
  // now: a pondering search that the opponent's predicted move turned into
  // a timed one.
  void set_countdowns(int32_t target_ticks, int32_t max_ticks);
  // The millisecond deadlines of a search on the millisecond clock
  // (SearchLimits::deadline_clock): the target and maximum time in
  // milliseconds after origin (a tick_ms value), NO_DEADLINE for none. Set
  // before such a search starts, and again while it runs (a ponder hit).
  void set_deadlines(uint32_t origin, int32_t target_ms, int32_t max_ms);

  // What the search thread's job does first: a stop requested after this
  // point ends the search. (The job clears search_abort, then reads
  // stop_requested: a stop either is seen there, or raises the abort after
  // it was cleared.)
  bool clear_abort_unless_stopped();

  // NEW: a new game, and an empty transposition table unless FRITZ asked
  // new games to keep it.
  void new_game();
  // UNDO (and each half of REMOVE): takes back a half-move; on success the
  // table's entries lose their age, as after a clear. Returns undo_move's
  // result.
  int32_t undo();
  // PARTIE and -f: loads a game file; a file that started a new game
  // empties the table as NEW does. Returns load_game_file's result.
  int32_t load_game_file(const char* name);

  Game game;
  SearchShared shared;
  // The value of a draw for the engine, in score units (NULLEVAL, and NAME
  // for some opponents); a search takes the value it has when it starts.
  std::atomic<int32_t> draw_score{0};

 private:
  static void run_job(void* engine);
  void clear_table_for_new_game();

  std::vector<std::unique_ptr<SearchWorker>> workers_;
  HelperThreads helpers_;
  int32_t table_exponent_ = 0;  // of the table allocated, 0 before any

  std::atomic<int32_t> search_running_{0};
  std::atomic<int32_t> stop_requested_{0};
  std::function<void()> job_;
};
