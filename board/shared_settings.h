// Process-wide values that the driver and the game record set and that the
// search and the evaluation read. They are atomics because the command loop
// may change draw_score (the NAME command) while a search runs.
#pragma once

#include <atomic>
#include <cstdint>

// The side to move at the search root: 0 White, 1 Black.
extern std::atomic<int32_t> root_side;
// The value of a draw, in score units, for the side the engine searches for.
extern std::atomic<int32_t> draw_score;
