// Starting and stopping the search thread, the time given to each search,
// and what the thread does with the move it finds: send it, apply the
// resign rule, and think on the opponent's time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/position.h"

// A search thread exists. Set before the thread can first run and cleared by
// the thread as its last act.
extern std::atomic<int32_t> search_running;
// The command loop wants the thread to stop and end without pondering.
extern std::atomic<int32_t> stop_requested;

// The search thread's stack. The deepest recursion is 39 plies of node
// frames plus the nested internal-iterative-deepening calls (at most 33 on
// one path), about 2.6 KB each in a Release build and 4.9 KB with the
// sanitizers; the stack holds several times that bound.
#ifdef TREVASK_SANITIZED
constexpr std::size_t SEARCH_STACK_BYTES = std::size_t{8} << 20;
#else
constexpr std::size_t SEARCH_STACK_BYTES = std::size_t{1} << 20;
#endif

// GO: unless a search runs or the game is over, the engine takes the side
// to move, leaves force mode, and a search thread starts with the budget of
// time_budget. A thread that cannot be created leaves search_running 0.
void start_search();
// Returns at once when no search thread runs; otherwise asks it to stop and
// waits, checking every 10 milliseconds, until it has ended. A thread that
// was thinking for the engine still sends its move first.
void stop_search();
// Sets the Game's depth limit, target time and maximum time for the next
// search from the clock settings (tenths of a second).
void time_budget();

// Searches the Game's position for the side to move: the best move in the
// low 16 bits and its score (signed) in the high 16 bits, or 0xFFFFFFFF when
// the game is over. Reuses the ponder search when the opponent played the
// predicted move. from_book tells whether the move came from the book.
uint32_t think(bool& from_book);
// The resign rule, applied to the Game's counters after the engine's move
// with score s was played: returns RESIGN_CODE when the engine gives up,
// else 0. A book move leaves the counters alone; so does a search without
// a score.
int32_t apply_resign_rule(int32_t s, bool from_book);

// Searches the position after the predicted opponent move until stopped;
// returns the answer found (0 when it did not ponder).
Move ponder();
