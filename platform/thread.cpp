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
  const ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  start.routine(start.argument);
  return nullptr;
}

}  // namespace

bool start_thread(void (*routine)(void*), void* argument, std::size_t stack_bytes) {
  auto* start = new (std::nothrow) ThreadStart{routine, argument};
  if (start == nullptr) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    delete start;
    return false;
  }
  if (stack_bytes < static_cast<std::size_t>(PTHREAD_STACK_MIN)) stack_bytes = PTHREAD_STACK_MIN;
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, thread_entry, start);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    delete start;
    return false;
  }
  return true;
}
