/*
 * Reads the monotonic clock, so changing the system time does not disturb measured intervals.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

uint32_t tick_ms() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits: 4294967297 ms becomes 1.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void sleep_ms(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
