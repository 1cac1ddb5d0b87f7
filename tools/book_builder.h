// Building an opening book from games in PGN: for each position reached
// within the first half-moves of a game, the moves played from it most
// often, with their results in the book's own units.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct BookBuildOptions {
  std::string output;
  std::vector<std::string> inputs;
  int32_t plies = 24;     // half-moves of each game that go into the book
  int32_t min_games = 1;  // moves played fewer times are left out
};

struct BookBuildCounts {
  int64_t games = 0;           // games read
  int64_t cut_short = 0;       // games with a move that could not be played
  int64_t set_up_skipped = 0;  // games from a set-up position other than the initial one
  int64_t positions = 0;       // distinct positions with a move
  int64_t records = 0;         // records written
  int64_t keys_too_long = 0;   // positions whose key does not fit a record
};

// Reads the inputs and writes the book; problems with single games go to
// report. Returns 0, or 1 when an input cannot be read or the book cannot
// be written (then no book file is left in place of the old one).
int32_t build_book(const BookBuildOptions& options, BookBuildCounts& counts, std::FILE* report);
