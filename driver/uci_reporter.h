// The lines the UCI front end shows of a search: an info line wherever the
// search reports progress (depth, selective depth, line number, score,
// nodes, speed, the table's fill, tablebase hits, time and variation; a
// score that is only a bound not in the first second), the root move under
// way once a second, and the book move.
#pragma once

#include <cstdint>
#include <string>

#include "board/notation.h"
#include "search/search_reporter.h"

// The score as UCI shows it: "cp X" in centipawns (score units / 4, cut
// toward zero, as the xboard thinking line shows it), or "mate N" in moves
// for a mate score (negative when the side to move is mated); " lowerbound"
// after a score that is only a bound from below.
std::string uci_score(int32_t score, int32_t bound);

// "info depth D seldepth S multipv K score ... nodes N nps R hashfull H
// tbhits T time MS pv M1 M2 ..." for one report, castling written as
// `castling` says.
std::string uci_info_line(const ThinkingReport& report, const UciCastling& castling = UciCastling{});

// Whether a report gets its info line: always with an exact score; with a
// bound only once the search has run a second.
bool uci_shows(const ThinkingReport& report);

class UciReporter final : public SearchReporter {
 public:
  void thinking(const ThinkingReport& report) override;
  // "info string book move".
  void book_move(Move move, uint32_t elapsed_ms) override;
  // "info depth D currmove M currmovenumber K", at most once a second and
  // not in the first second.
  void root_move(int32_t depth, Move move, int32_t number, uint32_t elapsed_ms) override;

  // Before each search: the root move lines start again, and castling is
  // written as the Game's variant writes it.
  void start_search(const UciCastling& castling = UciCastling{}) {
    last_root_move_ms_ = 0;
    castling_ = castling;
  }

 private:
  UciCastling castling_;
  // When the last root move line was shown (0: none yet in this search).
  uint32_t last_root_move_ms_ = 0;
};
