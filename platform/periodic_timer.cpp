/*
 * Runs each timer as a heap object with its own thread, registered by identifier. The thread waits
 * on the timer's condition variable for its next deadline or a stop. Destruction unregisters the
 * timer, sets stopping under its mutex, wakes the thread and joins it, so a routine must not
 * destroy its own timer.
 */
#include "platform/periodic_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Timer {
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;
};

std::mutex registry_mutex;
std::map<uint32_t, std::unique_ptr<Timer>> timers;
std::atomic<uint32_t> last_id{0};

void run_timer(Timer* timer, uint32_t id, uint32_t period_ms, TimerRoutine routine, void* context) {
  auto next = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> guard(timer->mutex);
  while (true) {
    // Counts from the previous deadline, so the routine's run time adds no drift: with period 100,
    // calls fall due at 100, 200, 300.
    next += std::chrono::milliseconds(period_ms);
    if (timer->wake.wait_until(guard, next, [timer] { return timer->stopping; })) return;
    // Unlocked so that a destroyer can set stopping while the routine runs.
    guard.unlock();
    routine(id, context);
    guard.lock();
  }
}

}  // namespace

uint32_t create_periodic_timer(uint32_t period_ms, TimerRoutine routine, void* context) {
  if (period_ms == 0 || routine == nullptr) return 0;
  uint32_t id = ++last_id;
  // Skips 0 when the counter wraps, as 0 means failure.
  if (id == 0) id = ++last_id;
  auto timer = std::make_unique<Timer>();
  Timer* raw = timer.get();
  try {
    raw->thread = std::thread(run_timer, raw, id, period_ms, routine, context);
  } catch (...) {
    return 0;
  }
  std::lock_guard<std::mutex> guard(registry_mutex);
  timers.emplace(id, std::move(timer));
  return id;
}

void destroy_periodic_timer(uint32_t timer_id) {
  std::unique_ptr<Timer> timer;
  {
    std::lock_guard<std::mutex> guard(registry_mutex);
    auto found = timers.find(timer_id);
    if (found == timers.end()) return;
    // Ownership leaves the registry here, so the join below runs without blocking other timers.
    timer = std::move(found->second);
    timers.erase(found);
  }
  {
    std::lock_guard<std::mutex> guard(timer->mutex);
    timer->stopping = true;
  }
  timer->wake.notify_all();
  timer->thread.join();
}
