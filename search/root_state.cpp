/*
 * Defines the published search state with its idle values: no score, zero progress, empty
 * variations and no book installed, though consulting one is enabled.
 */
#include "search/root_state.h"

std::atomic<int32_t> root_score{NO_SCORE};
std::atomic<uint32_t> node_count{0};
std::atomic<uint32_t> search_start_tick{0};
std::atomic<int32_t> iteration_depth{0};
std::atomic<int32_t> root_move_count{0};
std::atomic<int32_t> root_moves_left{0};
std::atomic<Move> current_root_move{0};

PvLine stored_pv = {};
PvLine display_pv = {};
Lock pv_lock;

BookProbe book_probe_hook = nullptr;
bool search_played_book_move = false;
bool consult_book = true;
