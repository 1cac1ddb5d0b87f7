/*
 * Reads, checks and writes polyglot opening books, arrays of 16-byte big-endian entries sorted by
 * position key. A book is first judged by problem(), whose key order check is what the binary
 * search in entries_of relies on. The entries found for a position are then matched against the
 * engine's own move list by polyglot_choices, and pick_polyglot_choice draws one of them by
 * weight. The book's bytes come from memory or from a file descriptor, a difference that
 * read_entries hides from the other methods.
 */
#include "driver/polyglot_book.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int32_t PROMOTION_SHIFT = 12;
constexpr uint16_t SQUARE_FIELD_MASK = 0x0FFF;
constexpr int32_t MOST_PROMOTION_CODE = 4;
// Entries read at a time while checking a whole file.
constexpr int64_t ENTRIES_PER_READ = 4096;

// Our promotion kinds by the format's promotion code (1 knight ... 4 queen).
constexpr Move PROMOTION_KINDS[MOST_PROMOTION_CODE + 1] = {NORMAL, PROMOTE_KNIGHT, PROMOTE_BISHOP, PROMOTE_ROOK,
                                                           PROMOTE_QUEEN};

uint64_t get_u64(const uint8_t* bytes) {
  uint64_t value = 0;
  for (int32_t i = 0; i < 8; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Fills from the last byte backwards, taking the lowest eight bits each time: 0x1234 in two bytes
// is stored as 0x12, 0x34.
void put_big_endian(uint8_t* bytes, uint64_t value, int32_t size) {
  for (int32_t i = size - 1; i >= 0; --i) {
    bytes[i] = static_cast<uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

// The field's squares in our numbering (the format's are the same: 8 x
// rank + file).
int32_t field_to(uint16_t field) { return field & 0x3F; }
int32_t field_from(uint16_t field) { return (field >> 6) & 0x3F; }
// Three bits can hold 5 to 7, which lie beyond PROMOTION_KINDS, so a caller must check the code
// before using it as an index.
int32_t field_promotion(uint16_t field) { return (field >> PROMOTION_SHIFT) & 0x7; }

// Entries are counted from 1 in messages, from 0 in the code.
std::string entry_problem(int64_t index, const char* what) {
  return "entry " + std::to_string(index + 1) + " " + what;
}

}  // namespace

PolyglotEntryBytes encode_polyglot_entry(const PolyglotEntry& entry) {
  PolyglotEntryBytes bytes = {};
  put_big_endian(bytes.data(), entry.key, 8);
  put_big_endian(bytes.data() + 8, entry.move, 2);
  put_big_endian(bytes.data() + 10, entry.weight, 2);
  put_big_endian(bytes.data() + 12, entry.learn, 4);
  return bytes;
}

PolyglotEntry decode_polyglot_entry(const uint8_t* bytes) {
  PolyglotEntry entry;
  entry.key = get_u64(bytes);
  entry.move = static_cast<uint16_t>((bytes[8] << 8) | bytes[9]);
  entry.weight = static_cast<uint16_t>((bytes[10] << 8) | bytes[11]);
  // The bytes are widened to unsigned before the shift; as a plain int, a first byte of 128 or
  // more would be shifted into the sign bit.
  entry.learn = (uint32_t{bytes[12]} << 24) | (uint32_t{bytes[13]} << 16) | (uint32_t{bytes[14]} << 8) | bytes[15];
  return entry;
}

// Packs the target in bits 0 to 5, the origin in bits 6 to 11 and the promotion code above them. A
// queen promotion from 52 to 60 gives 4 * 4096 + 52 * 64 + 60 = 19772. A kind that is no
// promotion, castling included, gets code 0, and the squares go in as given.
uint16_t polyglot_move_field(int32_t from, int32_t to, Move promotion_kind) {
  int32_t code = 0;
  for (int32_t c = 1; c <= MOST_PROMOTION_CODE; ++c)
    if (promotion_kind != NORMAL && PROMOTION_KINDS[c] == promotion_kind) code = c;
  return static_cast<uint16_t>((code << PROMOTION_SHIFT) | (from << 6) | to);
}

bool PolyglotBook::read_entries(int64_t first, int64_t count, uint8_t* out) const {
  const int64_t offset = first * POLYGLOT_ENTRY_SIZE;
  size_t size = static_cast<size_t>(count * POLYGLOT_ENTRY_SIZE);
  // Refuses a range outside the book before any byte is touched; the offset above is used only
  // once this has passed.
  if (first < 0 || first + count > entry_count()) return false;
  if (bytes_ != nullptr) {
    std::copy(bytes_ + offset, bytes_ + offset + static_cast<int64_t>(size), out);
    return true;
  }
  off_t at = static_cast<off_t>(offset);
  // pread may deliver less than asked, so the loop goes on from where it stopped. An interrupted
  // call is repeated; end of file before the full count is a failure. The descriptor's own
  // position is never moved.
  while (size > 0) {
    const ssize_t n = ::pread(fd_, out, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

bool PolyglotBook::key_at(int64_t index, uint64_t& key) const {
  uint8_t bytes[POLYGLOT_ENTRY_SIZE];
  if (!read_entries(index, 1, bytes)) return false;
  key = get_u64(bytes);
  return true;
}

std::string PolyglotBook::problem() const {
  if (size_ <= 0) return "empty";
  if (size_ % POLYGLOT_ENTRY_SIZE != 0)
    return std::to_string(size_) + " bytes are not a whole number of 16-byte polyglot entries (a book cut short?)";
  std::vector<uint8_t> buffer(static_cast<size_t>(ENTRIES_PER_READ * POLYGLOT_ENTRY_SIZE));
  uint64_t previous_key = 0;
  for (int64_t first = 0; first < entry_count(); first += ENTRIES_PER_READ) {
    const int64_t count = std::min(ENTRIES_PER_READ, entry_count() - first);
    if (!read_entries(first, count, buffer.data())) return "cannot be read to its end";
    for (int64_t i = 0; i < count; ++i) {
      const PolyglotEntry entry = decode_polyglot_entry(buffer.data() + i * POLYGLOT_ENTRY_SIZE);
      const int64_t index = first + i;
      // Equal keys are allowed, since a position may have several moves. previous_key lives
      // outside the block loop, so the order is also checked across block borders.
      if (index > 0 && entry.key < previous_key) return entry_problem(index, "is out of key order");
      previous_key = entry.key;
      // Comes after the key check, so an entry without a move must still be in order.
      if (entry.move == 0) continue;  // no move: ignored
      if (field_promotion(entry.move) > MOST_PROMOTION_CODE)
        return entry_problem(index, "has a move with no promotion piece of the format");
      if (field_from(entry.move) == field_to(entry.move)) return entry_problem(index, "has a move that goes nowhere");
    }
  }
  return {};
}

std::vector<PolyglotEntry> PolyglotBook::entries_of(uint64_t key) const {
  // The first entry whose key is not below the key.
  int64_t low = 0;
  // Keeps every key before low smaller than the wanted one and every key from high on not smaller.
  // For keys 3, 5, 5, 9 and the key 5, high drops to 2, then 1, low rises to 1, and the scan below
  // collects entries 1 and 2.
  int64_t high = entry_count();
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    uint64_t middle_key = 0;
    if (!key_at(middle, middle_key)) return {};
    if (middle_key < key)
      low = middle + 1;
    else
      high = middle;
  }
  std::vector<PolyglotEntry> entries;
  uint8_t bytes[POLYGLOT_ENTRY_SIZE];
  // A read failure here ends the list with what was gathered, whereas one during the search above
  // yields no entries.
  for (int64_t i = low; i < entry_count() && read_entries(i, 1, bytes); ++i) {
    const PolyglotEntry entry = decode_polyglot_entry(bytes);
    if (entry.key != key) break;
    entries.push_back(entry);
  }
  return entries;
}

Move move_of_polyglot_field(uint16_t field, const int32_t board[64]) {
  // The promotion bits are masked out, so a field with both squares 0 is no move whatever its
  // code.
  if ((field & SQUARE_FIELD_MASK) == 0) return 0;
  const int32_t from = field_from(field);
  const int32_t to = field_to(field);
  const int32_t promotion = field_promotion(field);
  if (promotion > MOST_PROMOTION_CODE || from == to) return 0;
  // The king on its own square taking its own rook's square is castling.
  if ((from == 4 && board[from] == WHITE_KING_SLOT) || (from == 60 && board[from] == BLACK_KING_SLOT)) {
    // The board has to confirm the king, because a rook or queen may also go from 4 to 7. White's
    // 4 to 7 becomes castling from 4 to 6, and Black's 60 to 56 becomes 60 to 58.
    const int32_t home = from - 4;
    if (to == home + 7) return make_move(from, home + 6, CASTLE_KING_SIDE);
    if (to == home) return make_move(from, home + 2, CASTLE_QUEEN_SIDE);
  }
  return make_move(from, to, PROMOTION_KINDS[promotion]);
}

int32_t polyglot_move_index(uint16_t field, const MoveList& moves, const int32_t board[64]) {
  const Move wanted = move_of_polyglot_field(field, board);
  if (wanted == 0) return -1;
  for (int32_t i = 0; moves[static_cast<size_t>(i)] != 0; ++i) {
    const Move listed = moves[static_cast<size_t>(i)];
    if ((listed & ILLEGAL) != 0 || (listed & FROM_TO_MASK) != (wanted & FROM_TO_MASK)) continue;
    // Kinds are compared for promotions only. The format marks no other special move, so a listed
    // move of another kind must match by its squares alone.
    if (is_promotion(listed) != is_promotion(wanted)) continue;
    if (is_promotion(listed) && move_kind(listed) != move_kind(wanted)) continue;
    return i;
  }
  return -1;
}

std::vector<PolyglotChoice> polyglot_choices(const std::vector<PolyglotEntry>& entries, const MoveList& moves,
                                             const int32_t board[64]) {
  std::vector<PolyglotChoice> choices;
  for (const PolyglotEntry& entry : entries) {
    // Dropping zero weights also means that a non-empty result has a total above zero, which
    // pick_polyglot_choice divides by.
    if (entry.weight == 0) continue;
    const int32_t index = polyglot_move_index(entry.move, moves, board);
    if (index >= 0) choices.push_back({index, entry.weight});
  }
  return choices;
}

// Needs at least one choice with a weight above zero. The result refers into choices and lives no
// longer than that vector.
const PolyglotChoice& pick_polyglot_choice(const std::vector<PolyglotChoice>& choices, uint32_t r) {
  uint64_t total = 0;
  for (const PolyglotChoice& c : choices) total += c.weight;
  // Lays the weights end to end and finds the stretch that holds the remainder. With weights 3 and
  // 1 and r = 7, at is 3, passes the first choice and falls to 0 in the second.
  uint64_t at = r % total;
  for (const PolyglotChoice& c : choices) {
    if (at < c.weight) return c;
    at -= c.weight;
  }
  return choices.back();
}
