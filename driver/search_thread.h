// Starting and stopping the search thread, the time given to each search,
// and what the thread does with the move it finds.
#pragma once

#include <atomic>
#include <cstdint>

// A search thread exists. Set before the thread can first run and cleared by
// the thread as its last act.
extern std::atomic<int32_t> search_running;
// The command loop wants the thread to stop and end without pondering.
extern std::atomic<int32_t> stop_requested;

// Returns at once when no search thread runs; otherwise asks it to stop and
// waits, checking every 10 milliseconds, until it has ended.
void stop_search();

// Searches the Game's position for the side to move: the best move in the
// low 16 bits and its score (signed) in the high 16 bits, or 0xFFFFFFFF when
// the game is over.
uint32_t think();
