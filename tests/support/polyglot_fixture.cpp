/*
 * Turns fixture entries into book bytes: the moves of each are replayed on a separate Game to get
 * the key, its move text is packed into the 16-bit field, and the sorted entries are encoded back
 * to back.
 */
#include "tests/support/polyglot_fixture.h"

#include <algorithm>

#include "board/game.h"
#include "board/notation.h"
#include "board/polyglot_key.h"
#include "driver/polyglot_book.h"

namespace {

// Squares count from a1 = 0, rank by rank: "e2" gives 1 * 8 + 4 = 12.
int32_t square_of(const std::string& text, size_t at) { return (text[at + 1] - '1') * 8 + (text[at] - 'a'); }

// Legality is not checked, so e2e5 still gets an entry. Castling as "e1h1" is simply squares 4 to
// 7 with kind NORMAL.
uint16_t field_of(const std::string& move) {
  Move kind = NORMAL;
  if (move.size() > 4) {
    switch (move[4]) {
      case 'q': kind = PROMOTE_QUEEN; break;
      case 'r': kind = PROMOTE_ROOK; break;
      case 'b': kind = PROMOTE_BISHOP; break;
      default: kind = PROMOTE_KNIGHT; break;
    }
  }
  return polyglot_move_field(square_of(move, 0), square_of(move, 2), kind);
}

uint64_t key_after(const std::vector<std::string>& moves) {
  Game g;
  create_game(g);
  refresh_root_moves(g);
  for (std::string text : moves) play_move(g, parse_move(text, g.side_to_move));
  const uint64_t key = polyglot_key(g);
  destroy_game(g);
  return key;
}

}  // namespace

std::string polyglot_book_bytes(const std::vector<PolyglotFixtureEntry>& entries) {
  std::vector<PolyglotEntry> book;
  for (const PolyglotFixtureEntry& e : entries) book.push_back({key_after(e.moves), field_of(e.move), e.weight, 0});
  // The four initial-position entries of small_polyglot_book share one key; an unstable sort could
  // reorder them.
  std::stable_sort(book.begin(), book.end(), [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
  std::string bytes;
  for (const PolyglotEntry& e : book) {
    const PolyglotEntryBytes b = encode_polyglot_entry(e);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return bytes;
}

std::string small_polyglot_book() {
  return polyglot_book_bytes({{{}, "e2e4", 3},
                              {{}, "d2d4", 1},
                              {{}, "a2a3", 0},
                              {{}, "e2e5", 100},
                              {{"e2e4"}, "c7c5", 7}});
}
