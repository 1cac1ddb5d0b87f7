// Threads with a stack of a given size: detached, or joinable.
#pragma once

#include <cstddef>

// Starts routine(argument) on a new detached thread whose stack holds at
// least stack_bytes. Returns false when the thread cannot be created.
bool start_thread(void (*routine)(void*), void* argument, std::size_t stack_bytes);

// A thread that its owner joins: started with a stack of at least
// stack_bytes, and joined (waited for) by join() or by the destructor.
class JoinableThread {
 public:
  JoinableThread() = default;
  ~JoinableThread() { join(); }
  JoinableThread(const JoinableThread&) = delete;
  JoinableThread& operator=(const JoinableThread&) = delete;

  // False when the thread cannot be created (or one runs already).
  bool start(void (*routine)(void*), void* argument, std::size_t stack_bytes);
  // Waits until the thread has ended; nothing when none was started.
  void join();

 private:
  unsigned long handle_ = 0;
  bool started_ = false;
};
