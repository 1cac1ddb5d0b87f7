// Setting the Game up from a FEN given to a developer subcommand, with the
// reason when it cannot be done.
#include <cstdio>
#include <string>

#include "board/fen_reader.h"
#include "board/setup.h"
#include "tools/dev_commands.h"

bool set_up_fen(Game& game, const char* command, const std::string& fen, bool chess960) {
  std::string refusal;
  if (chess960) {
    game.chess960 = true;
    if (setup_from_full_fen(game, fen, &refusal) == 0) return true;
  } else if (setup_from_fen(game, fen.c_str(), &refusal) == 0) {
    return true;
  }
  std::fprintf(stderr, "trevask-dev %s: cannot set up '%s': %s\n", command, fen.c_str(), refusal.c_str());
  return false;
}
