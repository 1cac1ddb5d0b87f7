// The opening book file: the input is the whole of Trevask.bo2, the
// engine's own book or a polyglot book (told apart by content). A game is
// played from the start position as the book leads it (the first legal move
// where the book has none), every record's key is looked up, and both sides
// then learn a result into the file. Learning may change only the games and
// points of entries, never grow or shrink the file, and never lower a
// counter; a file that is not the engine's own book is never written. A
// move from a polyglot book is one of its entries for the position, of
// positive weight.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/polyglot_key.h"
#include "driver/engine.h"
#include "driver/book.h"
#include "driver/polyglot_book.h"
#include "fuzz/fuzz_support.h"
#include "platform/random.h"

namespace {

constexpr int32_t GAME_PLIES = 16;
constexpr size_t RECORDS_LOOKED_UP = 64;

std::vector<uint8_t> read_book_file() {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(DEFAULT_BOOK_FILE, "rb");
  fuzz_require(file != nullptr, "the book file is still there");
  uint8_t buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

Move first_legal_move() {
  for (int32_t i = 0; game.root_moves[i] != 0; ++i)
    if ((game.root_moves[i] & ILLEGAL) == 0) return game.root_moves[i] & MOVE_MASK;
  return 0;
}

// Whether the polyglot book holds the move for the Game's position with a
// positive weight.
bool polyglot_entry_of(const PolyglotBook& book, Move move) {
  for (const PolyglotEntry& entry : book.entries_of(polyglot_key(game))) {
    if (entry.weight == 0) continue;
    const int32_t index = polyglot_move_index(entry.move, game.root_moves, game.board);
    if (index >= 0 && (game.root_moves[static_cast<size_t>(index)] & MOVE_MASK) == move) return true;
  }
  return false;
}

void play_from_book(const uint8_t* data, size_t size, BookKind kind) {
  const PolyglotBook polyglot(data, static_cast<int64_t>(size));
  for (int32_t ply = 0; ply < GAME_PLIES && game.game_over == 0; ++ply) {
    load_search_position(game);
    MoveList moves = game.root_moves;
    const int32_t found = book_probe(game, moves, game.search_position);
    fuzz_require(found == 0 || found == 1, "the book answers 0 or 1");
    if (found == 1) fuzz_require((moves[0] & ILLEGAL) == 0, "a book move is a legal move");
    if (found == 1 && kind == BookKind::POLYGLOT_BOOK)
      fuzz_require(polyglot_entry_of(polyglot, moves[0] & MOVE_MASK), "a polyglot book's move is one of its entries");
    const Move move = found == 1 ? moves[0] & MOVE_MASK : first_legal_move();
    if (move == 0 || play_move(game, move) != PLAY_OK) break;
  }
}

void look_up_every_key(const uint8_t* data, size_t size) {
  for (size_t r = 0; r < RECORDS_LOOKED_UP && (r + 1) * BOOK_RECORD_SIZE <= size; ++r) {
    const std::string key = book_record_key(decode_book_record(data + r * BOOK_RECORD_SIZE));
    if (key.empty()) continue;
    BookRecord found;
    fuzz_require(read_book_record(key, found), "every record's key is found");
    fuzz_require(book_record_key(found) == key, "the record found has the key asked for");
  }
}

// Learning changes counters only, and only upwards.
void require_learning_only_counted(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  fuzz_require(after.size() == before.size(), "learning neither grows nor shrinks the book");
  const size_t records = before.size() / BOOK_RECORD_SIZE;
  for (size_t r = 0; r < records; ++r) {
    const BookRecord old_record = decode_book_record(before.data() + r * BOOK_RECORD_SIZE);
    const BookRecord new_record = decode_book_record(after.data() + r * BOOK_RECORD_SIZE);
    fuzz_require(old_record.key == new_record.key, "learning leaves the keys");
    for (size_t e = 0; e < old_record.entries.size(); ++e) {
      const BookEntry& o = old_record.entries[e];
      const BookEntry& n = new_record.entries[e];
      fuzz_require(n.move == o.move, "learning leaves the moves");
      fuzz_require(n.games >= o.games && n.games - o.games <= GAME_PLIES, "a game counts once per move played");
      fuzz_require(n.points >= o.points, "points never fall");
    }
  }
  const size_t tail = records * BOOK_RECORD_SIZE;
  fuzz_require(std::equal(before.begin() + static_cast<std::ptrdiff_t>(tail), before.end(),
                          after.begin() + static_cast<std::ptrdiff_t>(tail)),
               "the partial record at the end is never written");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_start_engine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset_engine();
  fuzz_write_file(DEFAULT_BOOK_FILE, data, size);
  // The book's choice is random; a fixed seed makes an input repeatable.
  seed_thread_random(1);

  const BookKind kind = examine_current_book().kind;
  play_from_book(data, size, kind);
  look_up_every_key(data, size);

  const std::vector<uint8_t> before = read_book_file();
  learn_from_result(game, BOOK_WIN, WHITE);
  learn_from_result(game, BOOK_DRAW, BLACK);
  const std::vector<uint8_t> after = read_book_file();
  require_learning_only_counted(before, after);
  if (kind != BookKind::ENGINE_BOOK) fuzz_require(after == before, "only the engine's own book is learnt into");
  return 0;
}
