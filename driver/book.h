// The opening book: a file of fixed 100-byte records, each a position's key
// text and up to five candidate moves with a small game record each. The
// engine picks among the moves at random, weighted by how well each has
// scored, and after each game adds the result to the moves it played.
//
// Record layout (numbers little-endian, written byte by byte):
//   0   70  key: the position text, zero-terminated, at most 69 characters
//   70  6   entry 0 ... 94 6 entry 4
// Entry layout:
//   0 2 games   (stops at 65535)
//   2 2 points  (2 a win, 1 a draw, 0 a loss; stops growing at 65534)
//   4 2 move    (the low 16 bits of the Move word; 0 ends the list)
//
// The file has no header and no index; a partial record at its end is never
// read, and the file is never truncated or extended. Each lookup holds a
// shared advisory lock on the file and each update an exclusive one, and a
// record is written back with one positioned write, so two engines that
// share one book (an engine playing itself in one directory) neither lose
// nor tear each other's updates.
//
// A book may also be a polyglot book (driver/polyglot_book.h), told apart
// by its content, not its name (examine_book). Such a book is only read:
// nothing is learnt into it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board/game.h"
#include "board/position.h"

constexpr int32_t BOOK_RECORD_SIZE = 100;
constexpr int32_t BOOK_KEY_SIZE = 70;
constexpr int32_t BOOK_KEY_MAX_LENGTH = BOOK_KEY_SIZE - 1;
constexpr int32_t BOOK_ENTRY_COUNT = 5;
constexpr int32_t BOOK_ENTRY_SIZE = 6;
static_assert(BOOK_KEY_SIZE + BOOK_ENTRY_COUNT * BOOK_ENTRY_SIZE == BOOK_RECORD_SIZE);

constexpr uint16_t BOOK_MAX_GAMES = 65535;
// Points grow only while they are below this.
constexpr uint16_t BOOK_POINTS_LIMIT = 65534;
// A move that won every game; a file written by other means may claim more
// points than that, and its weight is held here.
constexpr int32_t BOOK_MAX_WEIGHT = 11;
constexpr int32_t BOOK_MAX_SLOTS = BOOK_ENTRY_COUNT * BOOK_MAX_WEIGHT;

// Misses allowed in one game before the book is given up.
constexpr int32_t BOOK_TRIES_PER_GAME = 10;

// Learning codes, from the engine's side.
constexpr int32_t BOOK_LOSS = 0;
constexpr int32_t BOOK_DRAW = 1;
constexpr int32_t BOOK_WIN = 2;

constexpr char DEFAULT_BOOK_FILE[] = "Trevask.bo2";

struct BookEntry {
  uint16_t games = 0;
  uint16_t points = 0;
  uint16_t move = 0;
  friend bool operator==(const BookEntry&, const BookEntry&) = default;
};

// A record as read from the file. The key keeps all 70 bytes as they were,
// so that writing a record back leaves every byte it did not change.
struct BookRecord {
  std::array<char, BOOK_KEY_SIZE> key = {};
  std::array<BookEntry, BOOK_ENTRY_COUNT> entries = {};
};
using BookRecordBytes = std::array<uint8_t, BOOK_RECORD_SIZE>;

BookRecordBytes encode_book_record(const BookRecord& record);
BookRecord decode_book_record(const uint8_t* bytes);
// A record for key (at most 69 characters) without entries.
BookRecord make_book_record(const std::string& key);
// The key up to its zero byte; empty when the 70 bytes hold no zero byte.
std::string book_record_key(const BookRecord& record);

// Entries in use: those before the first entry whose move is 0.
int32_t book_entries_in_use(const BookRecord& record);
// 1 + the integer part of the percentage scored x 0.1 (single precision, so
// that 30 % counts in full and gives 4); 6 for an unplayed move, 1 for one
// that lost every game, and never above BOOK_MAX_WEIGHT.
int32_t book_entry_weight(const BookEntry& entry);
// Fills the slot table: each entry's index once per unit of its weight,
// entry after entry. Returns the number of slots.
int32_t book_slots(const BookRecord& record, std::array<int8_t, BOOK_MAX_SLOTS>& slots);

// The book file's name; "Trevask.bo2" in the working directory unless set.
// An empty name is no book.
void set_book_path(const std::string& path);
std::string book_path();
// Whether game results are added to the book (true unless set): an
// installed book that every user of the installation shares is only read.
void set_book_learning(bool learns);

// What a book file holds, told by its content:
// - empty, or not a polyglot book while its first record begins with key
//   text (printable characters ended by a zero byte): the engine's own book;
// - whole 16-byte entries in ascending key order, every move field a move:
//   a polyglot book;
// - anything else is refused, with the reason the polyglot checks give (a
//   polyglot book cut short, entries out of order, ...).
// A name that is not a regular file (a FIFO, a device, a directory) is
// refused without being opened for reading, and a missing file is missing.
enum class BookKind { MISSING, REFUSED, ENGINE_BOOK, POLYGLOT_BOOK };
struct BookExamination {
  BookKind kind = BookKind::MISSING;
  std::string reason;   // for MISSING and REFUSED: why no book is read
  int64_t entries = 0;  // whole records of the engine's book, entries of a polyglot book
};
BookExamination examine_book(const std::string& path);
// The examination of book_path(). Lookups and learning go by it, examining
// the file again only when it has changed (another file of that name, a new
// size or time).
BookExamination examine_current_book();

// Where the book's own messages ("too long") go: bare lines of the xboard
// session, or "info string" lines in a UCI session.
void set_book_messages_as_info_strings(bool info_strings);

// Reads the book for the record of key. Returns true and the record when
// found. A key longer than 69 characters prints "too long" and finds
// nothing; a missing or unreadable file finds nothing.
bool read_book_record(const std::string& key, BookRecord& record);

// The search's book hook: when the book has a move for the Game's position
// and the search root is that position, puts the first legal root move with
// the book move's squares first in root_list and returns 1; else 0. From a
// polyglot book the move is chosen among the position's legal entries of
// positive weight, in proportion to the weights; a position without one is
// a miss.
int32_t book_probe(Game& game, MoveList& root_list, const Position& position);
// Adds a game's result (BOOK_WIN, BOOK_DRAW or BOOK_LOSS, from the engine's
// side) to the book entries of the moves the engine played as engine_side,
// up to the last half-move the book chose; nothing when learning is off or
// the book is not the engine's own.
void learn_from_result(Game& game, int32_t code, int32_t engine_side);
