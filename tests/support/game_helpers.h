// Helpers for tests that drive the Game.
#pragma once

#include <string>
#include <vector>

#include "board/game.h"
#include "board/notation.h"
#include "tests/support/test_engine.h"

inline void start_new_game() {
  new_game(game);
  refresh_root_moves(game);
}

// Plays moves given in coordinate text and returns play_move's codes.
inline std::vector<int32_t> play_moves(const std::vector<std::string>& moves) {
  std::vector<int32_t> codes;
  for (std::string text : moves) {
    const Move move = parse_move(text, game.side_to_move);
    codes.push_back(move == 0 ? -100 : play_move(game, move));
  }
  return codes;
}

inline int32_t play_one(const std::string& move) { return play_moves({move}).front(); }

// Legal entries of the Game's list of moves.
inline std::vector<Move> legal_root_moves() {
  std::vector<Move> moves;
  for (int32_t i = 0; game.root_moves[i] != 0; ++i)
    if ((game.root_moves[i] & ILLEGAL) == 0) moves.push_back(game.root_moves[i] & MOVE_MASK);
  return moves;
}

inline bool root_moves_hold(Move move) {
  for (Move m : legal_root_moves())
    if (m == move) return true;
  return false;
}

inline int32_t square_named(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }
