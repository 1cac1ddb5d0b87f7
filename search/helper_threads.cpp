/*
 * Parks threads on a condition variable and hands them each search by raising a generation count.
 * One mutex guards that count, the quit flag and the number still running, and is released while a
 * helper searches. Every begin needs a wait before the next one, which overwrites the job a helper
 * works on.
 */
#include "search/helper_threads.h"

#include "search/iterative_deepening.h"

std::size_t HelperThreads::start(const std::vector<SearchWorker*>& workers) {
  stop();
  uint64_t generation;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    quitting_ = false;
    generation = generation_;
  }
  for (SearchWorker* worker : workers) {
    auto helper = std::make_unique<Helper>();
    helper->owner = this;
    helper->worker = worker;
    // Read before the thread exists, so a begin during its startup, say 3 to 4, still counts as
    // new.
    helper->seen = generation;
    if (!helper->thread.start(run, helper.get(), SEARCH_STACK_BYTES)) break;
    helpers_.push_back(std::move(helper));
  }
  return helpers_.size();
}

void HelperThreads::stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    quitting_ = true;
  }
  wake_.notify_all();
  // Each thread holds a raw pointer to its Helper, so it must end before clear frees it.
  for (auto& helper : helpers_) helper->thread.join();
  helpers_.clear();
}

void HelperThreads::run(void* raw) {
  Helper& helper = *static_cast<Helper*>(raw);
  helper.owner->serve(helper);
}

void HelperThreads::serve(Helper& helper) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return quitting_ || generation_ != helper.seen; });
    if (quitting_) return;
    helper.seen = generation_;
    lock.unlock();
    int32_t depth = 0;
    search_iterations(*helper.worker, helper.side, helper.root_list, helper.limits, helper.position, depth);
    lock.lock();
    if (--running_ == 0) done_.notify_all();
  }
}

void HelperThreads::begin(int32_t side, const MoveList& root_list, const SearchLimits& limits,
                          const Position& position, const RepEntry* repetitions) {
  if (helpers_.empty()) return;
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto& helper : helpers_) {
    helper->side = side;
    helper->root_list = root_list;
    helper->limits = limits;
    helper->position = position;
    helper->worker->copy_repetitions(repetitions);
  }
  // Set under the lock, before a woken helper can decrement it.
  running_ = helpers_.size();
  ++generation_;
  wake_.notify_all();
}

void HelperThreads::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return running_ == 0; });
}
