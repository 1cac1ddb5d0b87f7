// The tables behind move ordering of one search thread, one set per colour
// (the colour of the side that plays the moves): killer moves per ply,
// counter-moves indexed by the opponent's previous move, and history
// counters. They live as long as their thread's worker; a fresh search
// clears the killers and counter-moves and ages the history.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"

constexpr int32_t KILLER_PLIES = 40;
constexpr int32_t FROM_TO_ENTRIES = 4096;  // indexed by a move's low 12 bits

struct OrderingTables {
  // Per ply: the newest killer in the low 16 bits, the one before in the high.
  std::array<std::array<uint32_t, KILLER_PLIES>, 2> killer_moves = {};
  // The reply that last refuted the opponent's move (from and to squares).
  std::array<std::array<uint16_t, FROM_TO_ENTRIES>, 2> countermove_table = {};
  std::array<std::array<uint32_t, FROM_TO_ENTRIES>, 2> history_table = {};
  // The largest value a history counter of each colour has reached.
  std::array<uint32_t, 2> history_max = {};
  // Shift that brings every history counter below 32768; shared by both
  // colours and recomputed by each full ordering pass.
  int32_t history_shift = 0;

  void clear_killers();
  void clear_countermoves();
  // Divides every history counter and both maxima by 256.
  void age_history();
  // Everything back to zero, as in a new worker.
  void clear_all();

  // The updates made when a move fails high (history, counter-move, killer)
  // and when a node ends with an exact score (history only).
  void record_history(int32_t side, Move move, int32_t depth_plies) {
    uint32_t& counter = history_table[side][move & FROM_TO_MASK];
    counter += static_cast<uint32_t>(depth_plies * depth_plies);
    if (counter >= history_max[side]) history_max[side] = counter;
  }
  void record_fail_high(int32_t side, Move move, Move incoming, int32_t ply, int32_t depth_plies) {
    record_history(side, move, depth_plies);
    // A null move arrives as 0, so its refutation is kept under index 0.
    countermove_table[side][incoming & FROM_TO_MASK] = static_cast<uint16_t>(move & MOVE_MASK);
    uint32_t& killers = killer_moves[side][ply];
    killers = (killers << 16) | (move & MOVE_MASK);
  }
};
