#include "driver/engine.h"

#include "board/setup.h"
#include "search/transposition.h"

Game game;

namespace {
void clear_table_for_new_game() {
  if (tt_table != nullptr && game.keep_table == 0) tt_clear();
}
}  // namespace

void engine_new_game() {
  new_game(game);
  clear_table_for_new_game();
}

int32_t engine_undo() {
  const int32_t result = undo_move(game);
  if (result == 0) tt_age = 0;
  return result;
}

int32_t engine_load_game_file(const char* name) {
  const uint32_t games_before = game.new_games;
  const int32_t result = load_game_file(game, name);
  if (game.new_games != games_before) clear_table_for_new_game();
  return result;
}
