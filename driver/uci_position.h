// UCI's position command: a start (the initial position, or a FEN of six
// fields read in full) and the moves played from it, set up in the Game so
// that the search sees the game's repetitions and fifty-move count. A start
// that cannot be read or a move that is not legal leaves the Game as it was:
// the position is set up in a scratch Game first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/game.h"

struct UciPosition {
  // "startpos", or the FEN's fields joined by single blanks; empty for a
  // position that no position command continues.
  std::string start = "startpos";
  std::vector<std::string> moves;  // in UCI's long algebraic form
};

// Reads the words after "position": startpos or fen with its fields (the
// words up to "moves"), then "moves" and the moves. Words that fit nowhere
// are skipped. Returns false, with the reason, when there is no start.
bool read_position_command(const std::vector<std::string_view>& words, UciPosition& position,
                           std::string& reason);

// Plays a move given in UCI's form in the Game (in Chess960, castling as the
// king taking its rook). Returns false, the Game unchanged and the reason
// given, when it is not a legal move there (a promotion needs its letter,
// and only a promotion takes one).
bool play_uci_move(Game& game, std::string_view text, std::string& reason);

// Sets the Game up to `wanted`. `held` is the position the Game holds now:
// when wanted has the same start and continues held's moves, only the moves
// that follow are played (the game's book state goes on); otherwise the
// start is set up afresh. Returns false, with the Game untouched and the
// reason given, when the start cannot be set up or a move is not legal.
bool set_up_uci_position(Game& game, const UciPosition& held, const UciPosition& wanted, std::string& reason);
