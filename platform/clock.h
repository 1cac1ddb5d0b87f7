// Millisecond tick count and sleeping.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary fixed point; wraps around after about
// 49.7 days, so differences must be taken in unsigned arithmetic.
uint32_t tick_ms();
void sleep_ms(uint32_t milliseconds);
