// Starting and stopping the search thread, the time given to each search,
// and what the thread does with the move it finds: send it, apply the
// resign rule, and think on the opponent's time.
#pragma once

#include <cstdint>

#include "board/game.h"
#include "board/position.h"
#include "driver/time_budget.h"
#include "driver/xboard_state.h"
#include "search/search_limits.h"
#include "search/search_reporter.h"

class Engine;

// GO: unless a search runs, the game is over, the side to move has no legal
// move or the engine refused the position set up, the engine takes the side
// to move, leaves force mode, and a search thread starts with the budget of
// time_budget: it thinks, plays and sends its move (unless analysing; an
// analysis does not ask the book), and ponders when pondering is on. A
// thread that cannot be created leaves the engine idle.
void start_search(Engine& engine, XboardState& state);
// Returns at once when no search thread runs; otherwise asks it to stop and
// waits until it has ended. A thread that was thinking for the engine still
// sends its move first.
void stop_search(Engine& engine);

// Searches the Game's position for the side to move, after asking the
// opening book; the result's best move is 0 when the game is over. Reuses
// the ponder search when the opponent played the predicted move. An
// analysis does not ask the book, and deepens until it is stopped, past a
// mate too (SearchLimits::analysis).
SearchResult think(Engine& engine, SearchReporter& reporter, bool analysing = false);
// The resign rule, applied to the Game's counters after the engine's move
// with score s was played: returns RESIGN_CODE when the engine gives up,
// else 0. A book move leaves the counters alone; so does a search without
// a score.
int32_t apply_resign_rule(Game& game, int32_t s, bool from_book);

// Searches the position after the predicted opponent move until stopped;
// returns the answer found (0 when it did not ponder).
Move ponder(Engine& engine, SearchReporter& reporter);
