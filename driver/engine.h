// The engine: the one Game of the run and the operations of the driver
// that change it together with what the search keeps about it.
#pragma once

#include <cstdint>

#include "board/game.h"

extern Game game;

// NEW: a new game, and an empty transposition table unless FRITZ asked new
// games to keep it.
void engine_new_game();
// UNDO (and each half of REMOVE): takes back a half-move; on success the
// table's entries lose their age, as after a clear. Returns undo_move's
// result.
int32_t engine_undo();
// PARTIE and -f: loads a game file; a file that started a new game empties
// the table as NEW does. Returns load_game_file's result.
int32_t engine_load_game_file(const char* name);
