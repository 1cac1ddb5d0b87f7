// What a search publishes while it runs and leaves behind when it ends: the
// root score, the node count and the root progress that the thinking output
// and the stat01 reply show, and the two principal variations with the lock
// that guards them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "platform/lock.h"

// No score is known yet (the start of a search, a book move).
constexpr int32_t NO_SCORE = 32761;

// Score of the best root move so far; NO_SCORE at the start of each search.
extern std::atomic<int32_t> root_score;
// Nodes visited since the search began. Only the search thread writes it.
extern std::atomic<uint32_t> node_count;
// The tick count (milliseconds) at which the search began.
extern std::atomic<uint32_t> search_start_tick;
extern std::atomic<int32_t> iteration_depth;
extern std::atomic<int32_t> root_move_count;
extern std::atomic<int32_t> root_moves_left;  // root moves after the current one
extern std::atomic<Move> current_root_move;

// A principal variation: up to 39 moves, ended by a 0 entry.
constexpr int32_t PV_LENGTH = 40;
using PvLine = std::array<Move, PV_LENGTH>;

// The stored variation is what the search plants into the transposition
// table and what the driver reads after the search; the display variation is
// what the thinking lines and the game log show. Both change only under
// pv_lock.
extern PvLine stored_pv;
extern PvLine display_pv;
extern Lock pv_lock;

// The opening book, as the search sees it: puts a book move first in the
// root list and returns 1, or returns 0. The driver installs its book here;
// without one the search never finds a book move.
using BookProbe = int32_t (*)(MoveList& root_list, const Position& position);
extern BookProbe book_probe_hook;
// Whether the last search answered from the book. The score it returns
// (1) says nothing: a searched move can score exactly 1 too.
extern bool search_played_book_move;
// Cleared while the search thread ponders: the book answers for the Game's
// position, not for the one after the predicted move.
extern bool consult_book;
