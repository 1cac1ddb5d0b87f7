// Opening books in the polyglot format, which most interfaces and many
// engines read: a file of 16-byte entries sorted by the polyglot key of
// their position (board/polyglot_key.h), with no header. Numbers are
// big-endian.
//   0  8  key
//   8  2  move: to file bits 0-2, to rank 3-5, from file 6-8, from rank
//         9-11, promotion piece 12-14 (0 none, 1 knight, 2 bishop, 3 rook,
//         4 queen); castling is written as the king taking its own rook
//         (e1h1, e1a1, e8h8, e8a8); 0 is no move
//  10  2  weight: the move is played in proportion to it; 0 never
//  12  4  learn: not used
// A position's entries stand together, so a binary search on the key finds
// them. The engine only reads such a book: it learns nothing into it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

constexpr int32_t POLYGLOT_ENTRY_SIZE = 16;

struct PolyglotEntry {
  uint64_t key = 0;
  uint16_t move = 0;
  uint16_t weight = 0;
  uint32_t learn = 0;
  friend bool operator==(const PolyglotEntry&, const PolyglotEntry&) = default;
};
using PolyglotEntryBytes = std::array<uint8_t, POLYGLOT_ENTRY_SIZE>;

PolyglotEntryBytes encode_polyglot_entry(const PolyglotEntry& entry);
PolyglotEntry decode_polyglot_entry(const uint8_t* bytes);

// The move field of a move from `from` to `to` (with a promotion kind of
// the Move word); castling moves are written as the king's move here, so
// e1g1 stays e1g1: the caller writes e1h1 for the format's castling.
uint16_t polyglot_move_field(int32_t from, int32_t to, Move promotion_kind = NORMAL);

// A polyglot book as the engine reads it: an open descriptor of a regular
// file and its size, or the whole file in memory.
class PolyglotBook {
 public:
  PolyglotBook(int fd, int64_t size) : fd_(fd), size_(size) {}
  PolyglotBook(const uint8_t* bytes, int64_t size) : bytes_(bytes), size_(size) {}

  int64_t entry_count() const { return size_ / POLYGLOT_ENTRY_SIZE; }
  // Why the file is not a polyglot book, or empty when it is one: a size
  // that is not a whole number of entries (a book cut short), an entry out
  // of key order (binary search would miss positions), or a move field
  // that is no move. The whole file is read once.
  std::string problem() const;
  // The entries of the position with this key, in file order; none when the
  // book has none or cannot be read.
  std::vector<PolyglotEntry> entries_of(uint64_t key) const;

 private:
  bool read_entries(int64_t first, int64_t count, uint8_t* out) const;
  bool key_at(int64_t index, uint64_t& key) const;

  int fd_ = -1;
  const uint8_t* bytes_ = nullptr;
  int64_t size_ = 0;
};

// The move a polyglot move field names on this board as our Move word's
// from, to and kind bits: castling (the king on e1 or e8 taking its own
// rook's square) becomes the king's move to g1/c1 or g8/c8 with its castling
// kind, a promotion gets its piece. 0 when the field names no move.
Move move_of_polyglot_field(uint16_t field, const int32_t board[64]);

// The index in `moves` of the legal move that a polyglot move field names
// on this board, or -1 when none is.
int32_t polyglot_move_index(uint16_t field, const MoveList& moves, const int32_t board[64]);

// The playable entries of a position: those of positive weight whose move
// is legal in the list, as indexes into `moves` with their weights, in
// entry order.
struct PolyglotChoice {
  int32_t list_index;
  uint32_t weight;
};
std::vector<PolyglotChoice> polyglot_choices(const std::vector<PolyglotEntry>& entries, const MoveList& moves,
                                             const int32_t board[64]);
// The choice that the random number r picks, each in proportion to its
// weight; choices must not be empty.
const PolyglotChoice& pick_polyglot_choice(const std::vector<PolyglotChoice>& choices, uint32_t r);
