/*
 * Starts POSIX threads through one helper shared by the detached and joinable forms. The routine
 * and its argument travel in a heap record that has one owner at a time: the creator until
 * pthread_create succeeds, then the new thread.
 */
#include "platform/thread.h"

#include <pthread.h>

#include <climits>
#include <new>

namespace {

struct ThreadStart {
  void (*routine)(void*);
  void* argument;
};

void* thread_entry(void* raw) {
  // Copied out so that the record is freed before the routine runs, however long that takes.
  const ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  start.routine(start.argument);
  return nullptr;
}

bool create(void (*routine)(void*), void* argument, std::size_t stack_bytes, bool detached, pthread_t& thread) {
  auto* start = new (std::nothrow) ThreadStart{routine, argument};
  if (start == nullptr) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    delete start;
    return false;
  }
  // pthread_attr_setstacksize rejects sizes below this minimum.
  if (stack_bytes < static_cast<std::size_t>(PTHREAD_STACK_MIN)) stack_bytes = PTHREAD_STACK_MIN;
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_attr_setdetachstate(&attributes, detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
  const int created = pthread_create(&thread, &attributes, thread_entry, start);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    // No thread took the record over, so it is freed here.
    delete start;
    return false;
  }
  return true;
}

}  // namespace

bool start_thread(void (*routine)(void*), void* argument, std::size_t stack_bytes) {
  pthread_t thread;
  return create(routine, argument, stack_bytes, true, thread);
}

static_assert(sizeof(pthread_t) <= sizeof(unsigned long), "a thread handle fits its slot");

bool JoinableThread::start(void (*routine)(void*), void* argument, std::size_t stack_bytes) {
  // A second start would overwrite the handle still needed for the join.
  if (started_) return false;
  pthread_t thread;
  if (!create(routine, argument, stack_bytes, false, thread)) return false;
  handle_ = static_cast<unsigned long>(thread);
  started_ = true;
  return true;
}

void JoinableThread::join() {
  if (!started_) return;
  pthread_join(static_cast<pthread_t>(handle_), nullptr);
  // Makes a later join, or the destructor's, do nothing and lets start be called again.
  started_ = false;
}
