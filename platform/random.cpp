/*
 * Wraps a per-thread linear congruential generator, shifting its output to start at 0.
 */
#include "platform/random.h"

#include <random>

namespace {
thread_local std::minstd_rand generator;
}

void seed_thread_random(uint32_t seed) { generator.seed(seed == 0 ? 1u : seed); }

uint32_t thread_random() { return static_cast<uint32_t>(generator() - std::minstd_rand::min()); }
