// Building an opening book from games in PGN: for each position reached
// within the first half-moves of a game, the moves played from it most
// often, with their results in the book's own units. Or from a polyglot
// book: each position reached from the initial one by the book's moves
// within the first half-moves, with its best moves weighted as the polyglot
// book weighs them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/book.h"

struct BookBuildOptions {
  std::string output;
  std::vector<std::string> inputs;
  std::string polyglot;   // a polyglot book to import instead of games
  int32_t plies = 24;     // half-moves of each game (of the walk through a polyglot book) that go in
  int32_t min_games = 1;  // moves played fewer times are left out
};

// An imported polyglot move's record: as many games as this, and points
// that give it its weight (1 to BOOK_MAX_WEIGHT), so that learning then
// moves it by about a unit a game.
constexpr int32_t IMPORTED_GAMES = 10;

struct BookBuildCounts {
  int64_t games = 0;           // games read
  int64_t cut_short = 0;       // games with a move that could not be played
  int64_t set_up_skipped = 0;  // games from a set-up position other than the initial one
  int64_t positions = 0;       // distinct positions with a move
  int64_t records = 0;         // records written
  int64_t keys_too_long = 0;   // positions whose key does not fit a record
  int64_t polyglot_entries = 0;  // entries of the polyglot book imported
  int64_t illegal_entries = 0;   // entries of positive weight met in the walk whose move is not legal
};

// The entry of our book for a move of polyglot weight `weight` in a
// position whose heaviest move weighs `heaviest`: its weight the nearest
// of 1 .. BOOK_MAX_WEIGHT to BOOK_MAX_WEIGHT x weight / heaviest. A move
// that would round to 0 (less than a twenty-second of the heaviest) gets
// no entry: even weight 1 would play it far more often than the book does.
// Returns false then.
bool imported_entry(uint16_t move, uint64_t weight, uint64_t heaviest, BookEntry& entry);

// Reads the inputs (or walks the polyglot book) and writes the book;
// problems with single games go to report. Returns 0, or 1 when an input cannot be read or the book cannot
// be written (then no book file is left in place of the old one).
int32_t build_book(const BookBuildOptions& options, BookBuildCounts& counts, std::FILE* report);
