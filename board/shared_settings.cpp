/*
 * Defines the two process-wide atomics once, constant-initialised before any code runs.
 */
#include "board/shared_settings.h"

std::atomic<int32_t> root_side{0};
std::atomic<int32_t> draw_score{0};
