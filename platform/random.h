// The pseudo-random generator. Each thread has its own, seeded by that thread.
#pragma once

#include <cstdint>

void seed_thread_random(uint32_t seed);
// A pseudo-random number in 0 .. 2^31 - 2.
uint32_t thread_random();
