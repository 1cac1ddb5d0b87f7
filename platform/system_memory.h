// How much memory the machine has, and how much of it a program could take
// now, as the system tells them. The transposition table is sized against
// both: never larger than the machine, and never so large that filling it
// would leave the system to end a process for want of memory.
#pragma once

#include <cstdint>

// The machine's physical memory in bytes; 0 when the system does not tell.
uint64_t physical_memory_bytes();

// The memory a program could allocate and use now without the system
// running short, in bytes (Linux's MemAvailable: free memory and the caches
// it can give back); UINT64_MAX when the system does not tell.
uint64_t available_memory_bytes();
