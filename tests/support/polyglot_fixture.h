// Small polyglot books written by the tests: entries for positions reached
// by moves from the initial position, keyed by the engine's own polyglot key
// and sorted as the format wants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PolyglotFixtureEntry {
  std::vector<std::string> moves;  // from the initial position, coordinate text
  std::string move;                // the entry's move as the format writes it ("e1h1" castles)
  uint16_t weight;
};

// The bytes of a book of these entries, sorted by key (entries of one key
// keep their order).
std::string polyglot_book_bytes(const std::vector<PolyglotFixtureEntry>& entries);

// A book for the initial position and the reply to 1.e4: 1.e4 (weight 3),
// 1.d4 (1), 1.a3 (weight 0: never played), 1.e5 (not a legal move: skipped);
// after 1.e4, 1...c5 alone.
std::string small_polyglot_book();
