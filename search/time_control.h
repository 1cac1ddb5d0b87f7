// Flags through which the clock and the driver end a search.
#pragma once

#include <atomic>
#include <cstdint>

// Set when the search must unwind now: by the driver's stop, by the maximum
// time running out, and by iterative deepening when it decides to stop.
extern std::atomic<int32_t> search_abort;
// Set when the target time has run out.
extern std::atomic<int32_t> time_up;
