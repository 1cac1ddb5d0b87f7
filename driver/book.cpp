// The opening book: record format, lookup with the weighted random choice,
// and learning from game results; which kind of book a file is, and the
// lookups in a polyglot book.
#include "driver/book.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "board/apply.h"
#include "board/game.h"
#include "board/polyglot_key.h"
#include "board/setup.h"
#include "driver/polyglot_book.h"
#include "platform/output.h"
#include "platform/random.h"
#include "platform/regular_file.h"

namespace {

// The path and the learning flag are set by the command loop while no
// search runs, and read by the search thread; the lock keeps them whole.
std::mutex book_mutex;
std::string current_book_path = DEFAULT_BOOK_FILE;
bool book_learning = true;
std::atomic<bool> messages_as_info_strings{false};

// The single-precision 0.1 lies a little above 0.1, so a percentage of
// exactly 30, 40 ... counts in full.
constexpr float WEIGHT_PER_PERCENT = 0.1f;
constexpr double UNPLAYED_PERCENTAGE = 50.0;

// Records read at a time while looking for a key.
constexpr int32_t RECORDS_PER_READ = 128;

void put_u16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t get_u16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

std::string current_path() {
  const std::lock_guard<std::mutex> hold(book_mutex);
  return current_book_path;
}

// The book file, open for one lookup (shared lock) or one update (exclusive
// lock). Closing the descriptor releases the lock. Only a regular file is
// opened, never waiting: a FIFO named as the book would hold the search
// thread in its open.
class BookFile {
 public:
  BookFile(const std::string& path, bool for_update) {
    fd_ = open_regular_file(path, for_update ? O_RDWR : O_RDONLY, &refusal_);
    if (fd_ < 0) return;
    // A file system without advisory locks still gets its lookups and
    // updates; only the protection against a second engine is lost.
    while (::flock(fd_, for_update ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  ~BookFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  BookFile(const BookFile&) = delete;
  BookFile& operator=(const BookFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const FileRefusal& refusal() const { return refusal_; }

 private:
  int fd_ = -1;
  FileRefusal refusal_;
};

// Which file an examination was made of: a changed file is examined anew.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

int64_t nanoseconds(const struct timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

struct CachedExamination {
  bool valid = false;
  FileIdentity identity;
  BookExamination result;
};
CachedExamination cached_examination;  // under book_mutex

// The engine's records begin with the key text: printable characters ended
// by a zero byte within the key's field.
bool begins_with_key_text(const uint8_t* bytes, size_t size) {
  const size_t field = std::min<size_t>(size, BOOK_KEY_SIZE);
  for (size_t i = 0; i < field; ++i) {
    if (bytes[i] == 0) return i > 0;
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
  }
  return false;
}

BookExamination examine_contents(int fd, off_t size) {
  BookExamination result;
  if (size == 0) {
    result.kind = BookKind::ENGINE_BOOK;
    return result;
  }
  const PolyglotBook polyglot(fd, size);
  const std::string problem = polyglot.problem();
  if (problem.empty()) {
    result.kind = BookKind::POLYGLOT_BOOK;
    result.entries = polyglot.entry_count();
    return result;
  }
  uint8_t first[BOOK_KEY_SIZE] = {};
  const ssize_t n = ::pread(fd, first, sizeof first, 0);
  if (n > 0 && begins_with_key_text(first, static_cast<size_t>(n))) {
    result.kind = BookKind::ENGINE_BOOK;
    result.entries = size / BOOK_RECORD_SIZE;
    return result;
  }
  result.kind = BookKind::REFUSED;
  result.reason = "neither the engine's book nor a polyglot book: " + problem;
  return result;
}

// A file changed within this time may change again without its times
// showing it (they tick coarsely), so its examination is not kept.
constexpr int64_t SETTLED_NS = 2000000000;

bool settled(const FileIdentity& identity) {
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const int64_t latest = std::max(identity.modified_ns, identity.changed_ns);
  return nanoseconds(now) - latest >= SETTLED_NS;
}

// The examination of an open book file, made again only when the file has
// changed since the last one.
BookExamination examination_of(const BookFile& file) {
  struct stat status;
  if (::fstat(file.fd(), &status) != 0) return {BookKind::REFUSED, std::strerror(errno), 0};
  const FileIdentity identity = {status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                                 nanoseconds(status.st_ctim)};
  {
    const std::lock_guard<std::mutex> hold(book_mutex);
    if (cached_examination.valid && cached_examination.identity == identity) return cached_examination.result;
  }
  const BookExamination result = examine_contents(file.fd(), status.st_size);
  if (settled(identity)) {
    const std::lock_guard<std::mutex> hold(book_mutex);
    cached_examination = {true, identity, result};
  }
  return result;
}

BookKind kind_of_open(const BookFile& file) {
  return file.is_open() ? examination_of(file).kind : BookKind::MISSING;
}

void book_message(const char* text) {
  output_text(messages_as_info_strings.load() ? std::string("info string ") + text + "\n" : std::string(text) + "\n");
}

// Reads size bytes at offset; false when the file ends first or fails.
bool read_at(int fd, uint8_t* buffer, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, buffer, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool write_at(int fd, const uint8_t* buffer, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, buffer, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool key_bytes_equal(const uint8_t* key_field, const std::string& key) {
  const void* zero = std::memchr(key_field, 0, BOOK_KEY_SIZE);
  if (zero == nullptr) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - key_field);
  return length == key.size() && std::memcmp(key_field, key.data(), length) == 0;
}

// Looks through the file's whole records for the first with the key; gives
// the record and its offset. A trailing partial record is never looked at.
bool find_book_record(const BookFile& file, const std::string& key, BookRecord& record, off_t& offset) {
  if (key.size() > static_cast<size_t>(BOOK_KEY_MAX_LENGTH)) {
    book_message("too long");
    return false;
  }
  struct stat status;
  if (::fstat(file.fd(), &status) != 0) return false;
  const off_t whole_records = status.st_size / BOOK_RECORD_SIZE;
  std::vector<uint8_t> buffer(static_cast<size_t>(RECORDS_PER_READ) * BOOK_RECORD_SIZE);
  for (off_t first = 0; first < whole_records; first += RECORDS_PER_READ) {
    const off_t count = std::min<off_t>(RECORDS_PER_READ, whole_records - first);
    if (!read_at(file.fd(), buffer.data(), static_cast<size_t>(count) * BOOK_RECORD_SIZE,
                 first * BOOK_RECORD_SIZE))
      return false;
    for (off_t i = 0; i < count; ++i) {
      const uint8_t* bytes = buffer.data() + i * BOOK_RECORD_SIZE;
      if (!key_bytes_equal(bytes, key)) continue;
      record = decode_book_record(bytes);
      offset = (first + i) * BOOK_RECORD_SIZE;
      return true;
    }
  }
  return false;
}

// Chooses among the record's entries; false when it has none. Notes in the
// Game which half-move the book chose.
bool choose_book_move(Game& game, const BookRecord& record, Move& move) {
  if (book_entries_in_use(record) == 0) return false;
  game.book_last_ply = game.last_ply + 1;
  std::array<int8_t, BOOK_MAX_SLOTS> slots;
  const int32_t count = book_slots(record, slots);
  const uint32_t r = thread_random() % static_cast<uint32_t>(count);
  move = record.entries[static_cast<size_t>(slots[r])].move;
  return true;
}

bool book_lookup(const BookFile& file, Game& game, Move& move) {
  BookRecord record;
  off_t offset = 0;
  if (!find_book_record(file, write_fen(game), record, offset)) return false;
  return choose_book_move(game, record, move);
}

// Learning goes into the engine's own book only.
void update_book(const std::string& key, uint16_t move, int32_t code) {
  const BookFile file(current_path(), true);
  if (kind_of_open(file) != BookKind::ENGINE_BOOK) return;
  BookRecord record;
  off_t offset = 0;
  if (!find_book_record(file, key, record, offset)) return;
  for (BookEntry& entry : record.entries) {
    if (entry.move != move) continue;
    if (entry.games != BOOK_MAX_GAMES) entry.games += 1;
    if (entry.points < BOOK_POINTS_LIMIT)
      entry.points = static_cast<uint16_t>(std::clamp<int32_t>(entry.points + code, 0, 65535));
    break;
  }
  const BookRecordBytes bytes = encode_book_record(record);
  write_at(file.fd(), bytes.data(), bytes.size(), offset);
}

// The key is built from the Game's position, so a search of any other
// position (pondering searches the position after the predicted reply) has
// nothing to ask the book: a move found there would be the opponent's.
bool searches_game_position(const Game& game, const Position& position) {
  return std::memcmp(position.board, game.board, sizeof game.board) == 0;
}

// The polyglot book's move for the Game's position, put first in root_list.
int32_t probe_polyglot(const BookFile& file, Game& game, MoveList& root_list) {
  struct stat status;
  if (::fstat(file.fd(), &status) != 0) return 0;
  const PolyglotBook book(file.fd(), status.st_size);
  const std::vector<PolyglotChoice> choices =
      polyglot_choices(book.entries_of(polyglot_key(game)), root_list, game.board);
  if (choices.empty()) {
    game.book_tries -= 1;
    return 0;
  }
  game.book_last_ply = game.last_ply + 1;
  const PolyglotChoice& chosen = pick_polyglot_choice(choices, thread_random());
  std::swap(root_list[0], root_list[static_cast<size_t>(chosen.list_index)]);
  return 1;
}

}  // namespace

BookRecordBytes encode_book_record(const BookRecord& record) {
  BookRecordBytes bytes = {};
  std::memcpy(bytes.data(), record.key.data(), BOOK_KEY_SIZE);
  for (int32_t i = 0; i < BOOK_ENTRY_COUNT; ++i) {
    uint8_t* at = bytes.data() + BOOK_KEY_SIZE + i * BOOK_ENTRY_SIZE;
    const BookEntry& entry = record.entries[static_cast<size_t>(i)];
    put_u16(at, entry.games);
    put_u16(at + 2, entry.points);
    put_u16(at + 4, entry.move);
  }
  return bytes;
}

BookRecord decode_book_record(const uint8_t* bytes) {
  BookRecord record;
  std::memcpy(record.key.data(), bytes, BOOK_KEY_SIZE);
  for (int32_t i = 0; i < BOOK_ENTRY_COUNT; ++i) {
    const uint8_t* at = bytes + BOOK_KEY_SIZE + i * BOOK_ENTRY_SIZE;
    record.entries[static_cast<size_t>(i)] = {get_u16(at), get_u16(at + 2), get_u16(at + 4)};
  }
  return record;
}

BookRecord make_book_record(const std::string& key) {
  BookRecord record;
  std::memcpy(record.key.data(), key.data(), std::min<size_t>(key.size(), BOOK_KEY_MAX_LENGTH));
  return record;
}

std::string book_record_key(const BookRecord& record) {
  const void* zero = std::memchr(record.key.data(), 0, BOOK_KEY_SIZE);
  if (zero == nullptr) return {};
  return std::string(record.key.data(), static_cast<size_t>(static_cast<const char*>(zero) - record.key.data()));
}

int32_t book_entries_in_use(const BookRecord& record) {
  int32_t n = 0;
  while (n < BOOK_ENTRY_COUNT && record.entries[static_cast<size_t>(n)].move != 0) ++n;
  return n;
}

int32_t book_entry_weight(const BookEntry& entry) {
  const double percentage =
      entry.games == 0 ? UNPLAYED_PERCENTAGE : entry.points * 0.5 / entry.games * 100;
  const int32_t weight = 1 + static_cast<int32_t>(percentage * static_cast<double>(WEIGHT_PER_PERCENT));
  return std::min(weight, BOOK_MAX_WEIGHT);
}

int32_t book_slots(const BookRecord& record, std::array<int8_t, BOOK_MAX_SLOTS>& slots) {
  int32_t count = 0;
  const int32_t n = book_entries_in_use(record);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t weight = book_entry_weight(record.entries[static_cast<size_t>(i)]);
    for (int32_t w = 0; w < weight; ++w) slots[static_cast<size_t>(count++)] = static_cast<int8_t>(i);
  }
  return count;
}

void set_book_path(const std::string& path) {
  const std::lock_guard<std::mutex> hold(book_mutex);
  current_book_path = path;
}

std::string book_path() { return current_path(); }

void set_book_learning(bool learns) {
  const std::lock_guard<std::mutex> hold(book_mutex);
  book_learning = learns;
}

void set_book_messages_as_info_strings(bool info_strings) { messages_as_info_strings.store(info_strings); }

BookExamination examine_book(const std::string& path) {
  if (path.empty()) return {BookKind::MISSING, "no book named", 0};
  const BookFile file(path, false);
  if (!file.is_open()) {
    const FileRefusal& refusal = file.refusal();
    return {refusal.missing ? BookKind::MISSING : BookKind::REFUSED, refusal.reason, 0};
  }
  return examination_of(file);
}

BookExamination examine_current_book() { return examine_book(current_path()); }

bool read_book_record(const std::string& key, BookRecord& record) {
  const BookFile file(current_path(), false);
  if (!file.is_open()) return false;
  off_t offset = 0;
  return find_book_record(file, key, record, offset);
}

int32_t book_probe(Game& game, MoveList& root_list, const Position& position) {
  if (game.book_tries <= 0) return 0;
  if (!searches_game_position(game, position)) return 0;
  const BookFile file(current_path(), false);
  const BookKind kind = kind_of_open(file);
  if (kind == BookKind::POLYGLOT_BOOK) return probe_polyglot(file, game, root_list);
  Move book_move = 0;
  if (kind != BookKind::ENGINE_BOOK || !book_lookup(file, game, book_move)) {
    game.book_tries -= 1;
    return 0;
  }
  // The kind bits are not compared: for a promotion the first listed
  // promotion piece is taken.
  for (size_t i = 0; root_list[i] != 0; ++i) {
    const Move listed = root_list[i];
    if ((listed & ILLEGAL) != 0 || (listed & FROM_TO_MASK) != (book_move & FROM_TO_MASK)) continue;
    std::swap(root_list[0], root_list[i]);
    return 1;
  }
  return 0;  // not legal here: ignored, and not a miss
}

void learn_from_result(Game& game, int32_t code, int32_t engine_side) {
  Position replay;
  set_start_position(game, replay);
  bool learns = false;
  {
    const std::lock_guard<std::mutex> hold(book_mutex);
    learns = book_learning;
  }
  if (!learns || game.book_last_ply < 0) return;
  // Records past the last half-move played belong to moves taken back, or
  // to a book move that was never played: they are not part of this game.
  const int32_t last = std::min(game.book_last_ply, game.last_ply);
  // The replayed position's own en passant square, by the rule the Game
  // uses, so that learning credits the very records that lookups found.
  int32_t ep_square = 0;
  MoveList replies;
  for (int32_t i = 0; i <= last; ++i) {
    const int32_t side = (i & 1) == 0 ? WHITE : BLACK;
    const uint16_t move = static_cast<uint16_t>(history_entry(game, i).move);
    if (side == engine_side) update_book(write_fen(replay, side, ep_square), move, code);
    const int32_t next_ep_square = ep_target(move, replay);
    const Move result = side == WHITE ? apply_white_move(&replies, move, replay)
                                      : apply_black_move(&replies, move, replay);
    if (result & ILLEGAL) return;
    ep_square = next_ep_square;
  }
}

