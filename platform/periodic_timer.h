// A periodic timer: calls a routine every period on a thread of its own
// until it is destroyed. Each timer has an identifier, passed to the
// routine, so that a routine can ignore calls from a timer that is no longer
// the current one.
#pragma once

#include <cstdint>

// context: what the routine works on, passed to it with every call.
using TimerRoutine = void (*)(uint32_t timer_id, void* context);

// Returns the new timer's identifier (never 0), or 0 when it cannot be made.
uint32_t create_periodic_timer(uint32_t period_ms, TimerRoutine routine, void* context);
// Stops the timer and waits until its routine can no longer be running.
// Identifiers that name no live timer are ignored.
void destroy_periodic_timer(uint32_t timer_id);
