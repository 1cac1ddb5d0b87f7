// The helper threads of a shared-table search: one thread per helper
// worker, started once and kept waiting between searches. For each search
// the main thread hands every helper its own copy of the prepared root, the
// root list and the repetition table; the helpers search until the main
// worker's search ends (search_abort), then wait again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "board/position.h"
#include "board/repetition.h"
#include "platform/thread.h"
#include "search/search_limits.h"
#include "search/search_worker.h"

// The stack of every search thread. The deepest recursion is 39 plies of
// node frames plus the nested internal-iterative-deepening calls (at most 33
// on one path), about 2.8 KB each in a Release build and 4.9 KB with the
// sanitizers; the stack holds several times that bound.
#ifdef TREVASK_SANITIZED
constexpr std::size_t SEARCH_STACK_BYTES = std::size_t{8} << 20;
#else
constexpr std::size_t SEARCH_STACK_BYTES = std::size_t{1} << 20;
#endif

class HelperThreads {
 public:
  HelperThreads() = default;
  ~HelperThreads() { stop(); }
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  // Gives every worker of `workers` (helpers, not the main one) a thread.
  // Returns how many threads could be started; the workers without one
  // do not help.
  std::size_t start(const std::vector<SearchWorker*>& workers);
  // Ends and joins every thread; no search may be running.
  void stop();
  std::size_t size() const { return helpers_.size(); }

  // Starts every helper on the search of a prepared root; returns at once.
  void begin(int32_t side, const MoveList& root_list, const SearchLimits& limits, const Position& position,
             const RepEntry* repetitions);
  // Waits until every helper has ended its search (the caller has raised
  // search_abort).
  void wait();

 private:
  struct Helper {
    HelperThreads* owner = nullptr;
    SearchWorker* worker = nullptr;
    JoinableThread thread;
    // The last search it took up (searches handed out before it started
    // are not its own).
    uint64_t seen = 0;
    // The job: copies of the root, filled under the lock before it starts.
    int32_t side = 0;
    MoveList root_list = {};
    SearchLimits limits;
    Position position = {};
  };
  static void run(void* helper);
  void serve(Helper& helper);

  std::vector<std::unique_ptr<Helper>> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  uint64_t generation_ = 0;  // counts the searches handed out
  std::size_t running_ = 0;  // helpers still searching the current one
  bool quitting_ = false;
};
