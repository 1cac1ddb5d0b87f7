// The time a UCI game's clock gives the next search, in milliseconds: the
// budget of the side to move from its clock, its increment, the moves to go
// and the Move Overhead.
#pragma once

#include <cstdint>

// A UCI clock as go gives it, milliseconds.
struct UciClock {
  int64_t time_ms = 0;       // the side's clock; may be 0 or negative
  int64_t increment_ms = 0;  // added after each move; below 0 counts as 0
  int64_t moves_to_go = 0;   // before the clock is filled again; 0 or less: none
  int32_t overhead_ms = 0;   // the interface's share of each move (Move Overhead)
};

// The target and the maximum time of the search, milliseconds after go.
struct UciBudget {
  int32_t target_ms = 1;
  int32_t max_ms = 1;
};

// What the clock keeps besides the Move Overhead when the maximum time is
// spent: the millisecond clock that stops a search sees the deadline up to
// one of its ticks late, and the search then unwinds and sends its move.
constexpr int32_t UCI_CLOCK_SAFETY_MS = 10;

// Without moves to go: a SUDDEN_DEATH_SHARE-th of the clock less what it
// keeps, plus INCREMENT_SHARE_PERCENT of the increment, is the target; the
// maximum is MAX_TARGET_MULTIPLE times that, and never more than half of
// what the clock can give (which only binds on a clock of a few increments).
// The search often runs past its target, to the end of the root move under
// way or, with a falling score, to its maximum: the share is set so that the
// median game of 10 s + 0.1 s spends well over half of its time, and not the
// last of it.
constexpr int32_t SUDDEN_DEATH_SHARE = 50;
constexpr int32_t INCREMENT_SHARE_PERCENT = 67;
constexpr int32_t MAX_TARGET_MULTIPLE = 3;

// The budget of the next search. With moves to go, the move-count rule of
// the xboard budget (what is left less two seconds shared over the moves to
// go, half as much again at most), except that a clock too small for a
// tenth of a second a move is shared out evenly instead. Without, the share
// above. Either way the maximum leaves the clock the Move Overhead and
// UCI_CLOCK_SAFETY_MS, and the target is at most the maximum; both are at
// least 1 ms (a clock that has nothing left to give answers at once).
UciBudget uci_clock_budget(const UciClock& clock);
