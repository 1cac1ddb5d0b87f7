// Reading a move written in standard algebraic notation against the legal
// moves of a position. The reading is tolerant of what game files add or
// vary: check and mate marks (+ #), annotations (! ?), the capture mark x or
// :, "=" before a promotion piece, an en passant note, castling with zeros
// (0-0) or letters (O-O), more disambiguation than needed, and the long form
// with both squares (e2-e4, Ng1f3).
#pragma once

#include <cstdint>
#include <string_view>

#include "board/position.h"

enum class SanProblem {
  NONE,
  UNREADABLE,  // not a move in any notation read here
  ILLEGAL,     // no legal move fits
  AMBIGUOUS,   // more than one legal move fits
};

const char* san_problem_text(SanProblem problem);

// The legal entry of list (the moves of position, illegal ones flagged) that
// the text names, with its kind; 0 and the reason when there is none.
Move read_san_move(std::string_view text, const MoveList& list, const Position& position, SanProblem& problem);
