// Time management: a periodic timer counts the target time and the maximum
// time down in ticks of 100 ms and raises the flags that end a search; the
// root search asks should_stop after every root move and every iteration.
#pragma once

#include <cstdint>

#include "search/search_shared.h"

constexpr uint32_t TIMER_PERIOD_MS = 100;
// The millisecond clock of the protocols whose clocks count milliseconds.
constexpr uint32_t DEADLINE_PERIOD_MS = 1;

// Clears time_up, sets the countdowns and starts the timer. Returns 1 when
// the timer cannot be created, else 0.
int32_t start_timer(SearchShared& shared, int32_t target_ticks, int32_t max_ticks);
// Stops the timer; when it returns no tick is running or will run.
void stop_timer(SearchShared& shared);
// The timer's routine: one tick of both countdowns of `shared`. Ticks of any
// timer but its current one are ignored.
void timer_tick(uint32_t timer_id, void* shared);

// The millisecond clock instead of the 100 ms timer: clears time_up, brings
// the countdowns and flags in step with the shared deadlines at once, and
// starts a timer that does so every millisecond. Returns 1 when the timer
// cannot be created, else 0. stop_timer stops it.
int32_t start_deadline_timer(SearchShared& shared);
// The deadlines at tick_ms() = now: the countdowns hold the tenths of a
// second left before each deadline, as the 100 ms timer would count them
// (UNLIMITED_TICKS without one); time_up is raised once the target time has
// passed, search_abort once the maximum time has.
void follow_deadlines(SearchShared& shared, uint32_t now);

// What the root search has seen so far, for the stop decision.
struct SearchProgress {
  int32_t changes = 0;             // new best moves in the current iteration
  int32_t changes_total = 0;       // new best moves since the search began
  int32_t easy = 0;                // one move stood out in the pre-search
  int32_t first_move_seconds = 0;  // whole seconds the first root move took
  int32_t complete = 0;            // the current iteration searched every root move
};

// A score drop: the best score fell by more than a third of a pawn.
constexpr int32_t SCORE_DROP = -133;

// 1 when the search should stop now. change: the best score minus the
// previous iteration's; depth: the iteration's depth.
int32_t should_stop(const SearchShared& shared, int32_t change, int32_t depth, const SearchProgress& progress);
