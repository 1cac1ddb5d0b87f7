#include "driver/engine.h"

#include "board/setup.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {
constexpr uint32_t STOP_POLL_MS = 10;
}  // namespace

Engine::Engine() {
  create_game(game);
  workers_.push_back(std::make_unique<SearchWorker>(shared, 0));
}

Engine::~Engine() {
  stop();
  helpers_.stop();
  // The helpers go first: the main worker stays first in the shared list.
  while (workers_.size() > 1) workers_.pop_back();
  workers_.clear();
  destroy_game(game);
}

int32_t Engine::allocate_tables(int32_t exponent) { return allocate_tables_exactly(tt_configured_exponent(exponent)); }

int32_t Engine::allocate_tables_exactly(int32_t exponent) {
  // The pawn tables come after the table; when they do not fit beside it,
  // both are made again a size smaller.
  for (int32_t n = exponent; n >= TT_SMALLEST_EXPONENT;) {
    const int32_t used = shared.tt.allocate_exactly(n);
    if (used < 0) break;
    bool pawn_tables = true;
    for (auto& worker : workers_) pawn_tables = pawn_tables && worker->allocate_pawn_hash(used);
    if (pawn_tables) {
      table_exponent_ = used;
      return used;
    }
    shared.tt.release();
    n = used - 1;
  }
  shared.tt.release();
  table_exponent_ = 0;
  return -1;
}

int32_t Engine::set_threads(int32_t n) {
  n = clamp_threads(n);
  helpers_.stop();
  while (static_cast<int32_t>(workers_.size()) > n) workers_.pop_back();
  while (static_cast<int32_t>(workers_.size()) < n) {
    auto worker = std::make_unique<SearchWorker>(shared, static_cast<int32_t>(workers_.size()));
    // A helper without its pawn table would evaluate uncached: it is not
    // made when memory is short.
    if (table_exponent_ > 0 && !worker->allocate_pawn_hash(table_exponent_)) break;
    workers_.push_back(std::move(worker));
  }
  std::vector<SearchWorker*> helpers;
  for (size_t i = 1; i < workers_.size(); ++i) helpers.push_back(workers_[i].get());
  const size_t started = helpers_.start(helpers);
  // Workers whose thread could not be started are dropped.
  while (workers_.size() > started + 1) workers_.pop_back();
  return threads();
}

SearchResult Engine::search(int32_t side, MoveList& root_list, const SearchLimits& limits, Position& position,
                            const RepEntry* repetitions, SearchReporter& reporter) {
  shared.draw_score = draw_score.load();
  SearchWorker& main = main_worker();
  main.reporter = &reporter;
  SearchResult result = iterative_deepening(main, &helpers_, side, root_list, limits, position, repetitions);
  main.reporter = nullptr;
  return result;
}

void Engine::run_job(void* raw) {
  Engine& engine = *static_cast<Engine*>(raw);
  engine.job_();
  engine.job_ = nullptr;
  engine.search_running_.store(0);
}

bool Engine::start(std::function<void()> job) {
  if (search_running_.load() != 0) return false;
  job_ = std::move(job);
  search_running_.store(1);
  if (!start_thread(run_job, this, SEARCH_STACK_BYTES)) {
    job_ = nullptr;
    search_running_.store(0);
    return false;
  }
  return true;
}

void Engine::stop() {
  if (search_running_.load() == 0) return;
  stop_requested_.store(1);
  shared.search_abort.store(1);
  while (search_running_.load() != 0) sleep_ms(STOP_POLL_MS);
  stop_requested_.store(0);
}

bool Engine::clear_abort_unless_stopped() {
  // A stop raises stop_requested before search_abort. Clearing the abort
  // first and looking at the request second means that a stop either is
  // seen here, or raises the abort after it was cleared: it cannot be lost
  // between the two.
  shared.search_abort.store(0);
  return stop_requested_.load() == 0;
}

void Engine::set_countdowns(int32_t target_ticks, int32_t max_ticks) {
  shared.soft_ticks.store(target_ticks);
  shared.hard_ticks.store(max_ticks);
  if (target_ticks <= 0) shared.time_up.store(1);
  if (max_ticks <= 0) shared.search_abort.store(1);
}

void Engine::set_deadlines(uint32_t origin, int32_t target_ms, int32_t max_ms) {
  shared.deadline_origin.store(origin);
  shared.deadline_target_ms.store(target_ms);
  shared.deadline_max_ms.store(max_ms);
}

void Engine::clear_table_for_new_game() {
  if (shared.tt.allocated() && game.keep_table == 0) shared.tt.clear();
}

void Engine::new_game() {
  ::new_game(game);
  clear_table_for_new_game();
}

int32_t Engine::undo() {
  const int32_t result = undo_move(game);
  if (result == 0) shared.tt.set_age(0);
  return result;
}

int32_t Engine::load_game_file(const char* name) {
  const uint32_t games_before = game.new_games;
  const int32_t result = ::load_game_file(game, name);
  if (game.new_games != games_before) clear_table_for_new_game();
  return result;
}
