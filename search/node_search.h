// The search below the root: one node procedure per side to move
// (search_white for White to move, search_black for Black), each entered
// with the move the other side has just made and the parent's Position. A
// node copies its parent, makes the move itself, and searches the result:
// principal-variation alpha-beta with null move, internal iterative
// deepening, a few extensions, a selective last two plies and a
// captures-only quiescence search.
#pragma once

#include <cstdint>

#include "board/position.h"

// Depth is counted in 256ths of a ply.
constexpr int32_t DEPTH_UNIT = 256;
// Nodes at this ply return their static evaluation.
constexpr int32_t MAX_SEARCH_PLY = 39;

// Scores.
constexpr int32_t INFINITE_SCORE = 32767;
constexpr int32_t MATE_SCORE = 32700;            // a side mated at ply p scores p - 32700
constexpr int32_t MATE_BAND = 32000;             // |score| above this is a mate score
constexpr int32_t ILLEGAL_MOVE_SCORE = 32760;    // returned for an incoming move that was illegal

// Node flags.
constexpr int32_t CHECK_LEGAL = 0x2;    // test that the incoming move left the mover's king safe
constexpr int32_t LEFTMOST = 0x8;       // the node lies on the leftmost path
constexpr int32_t NULL_SUBTREE = 0x80;  // below a null move
constexpr int32_t IID_SEARCH = 0x400;   // set by internal iterative deepening, read by nothing
constexpr int32_t REDUCED = 0x800;      // the hopeless-position reduction has been applied
constexpr int32_t INHERITED_FLAGS = 0xF80;

// Thrown by a node that finds search_abort set on entry, and caught where
// the root search marked its return point: every frame in between is left
// without doing anything more.
struct SearchAborted {};

class SearchWorker;
struct SearchShared;

// w: the search thread's worker, whose tables and counts the node uses.
int32_t search_white(SearchWorker& w, Move move, int32_t flags, int32_t depth, int32_t alpha, int32_t beta,
                     const Position& parent);
int32_t search_black(SearchWorker& w, Move move, int32_t flags, int32_t depth, int32_t alpha, int32_t beta,
                     const Position& parent);

// The value of a draw for `side` to move: the draw score for the root's
// side, its negation for the other.
int32_t draw_value(const SearchShared& shared, int32_t side);

// Writes "KN <tick> code <code>" to the debug trace (never standard output).
void debug_trace(int32_t code);

