// What the xboard front end keeps besides the Engine: force mode, the
// engine's colour, the clock settings, the engine's name, the flags that
// the search thread reads too (analysis, pondering, thinking output), and
// what the last set-up left.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "driver/thinking_output.h"
#include "driver/time_budget.h"

struct XboardState {
  int32_t force_mode = 0;   // 1: the engine plays neither side
  int32_t engine_side = 1;  // 0 White, 1 Black
  ClockSettings clock;
  std::string engine_name;  // the banner's first 12 characters
  // 1: searches analyse and never play a move.
  std::atomic<int32_t> analyze_mode{0};
  // 1: the engine thinks on the opponent's time.
  std::atomic<int32_t> ponder_enabled{0};
  // The thinking lines, with the POST flag.
  XboardReporter reporter;
  // The interface set up a position the engine refused or cannot play (a
  // FEN it could not read, an illegal position, a man edit mode could not
  // place): until the next set-up or NEW the engine neither searches nor
  // accepts moves, and tells the user why at every request for a search.
  bool illegal_position = false;
  std::string illegal_reason;  // why, as the UCI refusal gives it
  // SETBOARD gave the side to move: WHITE and BLACK then give the engine
  // its colour alone, until the next set-up or NEW.
  bool side_from_fen = false;
  // When the analysis of a position whose side to move has no legal move
  // (mated or stalemated) began, a tick_ms value: no search runs for it, and
  // the status line describes that position. Empty when there is none.
  std::optional<uint32_t> finished_analysis_since;

  // The megabytes of the last MEMORY (0: none yet). Interfaces send it
  // before every game: the same size again changes nothing, and a table
  // that memory kept smaller is told of once.
  int32_t memory_megabytes = 0;
};
