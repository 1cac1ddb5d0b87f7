// Detached threads with a stack of a given size.
#pragma once

#include <cstddef>

// Starts routine(argument) on a new detached thread whose stack holds at
// least stack_bytes. Returns false when the thread cannot be created.
bool start_thread(void (*routine)(void*), void* argument, std::size_t stack_bytes);
