// How much longer than a Release build a sanitizer build may take to
// answer, for tests that wait on the engine's replies.
#pragma once

#include <cstdint>

#ifdef TREVASK_SANITIZED
constexpr int32_t SLOWDOWN = 6;
#else
constexpr int32_t SLOWDOWN = 1;
#endif
