// Result claims: turns a play_move code (or the resign code) into the line
// that rejects an illegal move, claims a result or resigns.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/game.h"

constexpr int32_t RESIGN_CODE = 10;

// Prints the line for the code, with move_text as typed (upper-cased) for the
// opponent's moves or the coordinate text for the engine's own. Codes
// without a line print nothing. Any code but 0 also flushes the game log.
void report_outcome(const Game& game, int32_t code, std::string_view move_text);
