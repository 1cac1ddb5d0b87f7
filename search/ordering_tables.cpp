/*
 * Resets the move-ordering tables and ages the history, dividing counters and maxima alike so that
 * a maximum which bounded its counters still does.
 */
#include "search/ordering_tables.h"

namespace {
constexpr uint32_t HISTORY_AGEING_DIVISOR = 256;
}

void OrderingTables::clear_killers() {
  for (auto& side : killer_moves) side.fill(0);
}

void OrderingTables::clear_countermoves() {
  for (auto& side : countermove_table) side.fill(0);
}

void OrderingTables::age_history() {
  // Integer division forgets small counts: 255 becomes 0, 1000 becomes 3.
  for (auto& side : history_table)
    for (uint32_t& counter : side) counter /= HISTORY_AGEING_DIVISOR;
  for (uint32_t& highest : history_max) highest /= HISTORY_AGEING_DIVISOR;
  history_shift = 0;
}

void OrderingTables::clear_all() {
  clear_killers();
  clear_countermoves();
  for (auto& side : history_table) side.fill(0);
  history_max.fill(0);
  history_shift = 0;
}
