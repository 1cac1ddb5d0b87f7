#include "search/ordering_tables.h"

std::array<std::array<uint32_t, KILLER_PLIES>, 2> killer_moves = {};
std::array<std::array<uint16_t, FROM_TO_ENTRIES>, 2> countermove_table = {};
std::array<std::array<uint32_t, FROM_TO_ENTRIES>, 2> history_table = {};
std::array<uint32_t, 2> history_max = {};
int32_t history_shift = 0;

namespace {
constexpr uint32_t HISTORY_AGEING_DIVISOR = 256;
}

void clear_killers() {
  for (auto& side : killer_moves) side.fill(0);
}

void clear_countermoves() {
  for (auto& side : countermove_table) side.fill(0);
}

void age_history() {
  for (auto& side : history_table)
    for (uint32_t& counter : side) counter /= HISTORY_AGEING_DIVISOR;
  for (uint32_t& highest : history_max) highest /= HISTORY_AGEING_DIVISOR;
  history_shift = 0;
}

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
