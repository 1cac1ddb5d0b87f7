// The one lock of the engine (it guards the published principal variations).
#pragma once

#include <mutex>

class Lock {
 public:
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

using LockGuard = std::lock_guard<Lock>;
