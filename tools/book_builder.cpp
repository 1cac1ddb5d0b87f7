// The book builder: replays each game's first half-moves with the engine's
// own move application, counts the moves played from each position it
// passes, and writes the book through a temporary file that replaces the
// old book only once it is complete.
#include "tools/book_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <map>
#include <unordered_map>

#include "board/apply.h"
#include "board/game.h"
#include "board/polyglot_key.h"
#include "board/setup.h"
#include "driver/book.h"
#include "driver/polyglot_book.h"
#include "platform/regular_file.h"
#include "tools/pgn_reader.h"
#include "tools/san_reader.h"

namespace {

struct MoveTally {
  int64_t played = 0;
  int64_t games = 0;   // games with a result
  int64_t points = 0;  // for the side that played the move
};

struct PositionTally {
  int32_t first_ply = INT32_MAX;  // the earliest half-move at which a game reached it
  std::map<uint16_t, MoveTally> moves;
};

using Tallies = std::unordered_map<std::string, PositionTally>;

// The first four fields of the initial position's FEN.
constexpr char INITIAL_FEN_FIELDS[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

std::string first_fields(const std::string& text, int32_t count) {
  std::string fields;
  size_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string::npos) break;
    const size_t end = std::min(text.find_first_of(" \t", at), text.size());
    if (!fields.empty()) fields.push_back(' ');
    fields.append(text, at, end - at);
    at = end;
  }
  return fields;
}

// Games from a set-up position are left out: the engine consults its book
// from the initial position on and learns by replaying from there, and its
// FEN reader takes the castling rights from the squares and no en passant
// square, so keys of such positions could differ from the keys of the same
// positions reached in play. A FEN tag that gives the initial position is
// no set-up.
bool starts_from_initial_position(const PgnGame& pgn) {
  const std::string fen = pgn.tag("FEN");
  return fen.empty() || first_fields(fen, 4) == INITIAL_FEN_FIELDS;
}

// The result tag gives the outcome; without a usable one, the result token
// that ends the moves.
int32_t white_points_of_game(const PgnGame& pgn) {
  const int32_t points = white_points_of_result(pgn.tag("Result"));
  return points >= 0 ? points : white_points_of_result(pgn.termination);
}

void add_game(const PgnGame& pgn, int64_t number, const std::string& file, const BookBuildOptions& options,
              Tallies& tallies, BookBuildCounts& counts, std::FILE* report) {
  Position position;
  set_start_board(position);
  MoveList moves;
  apply_black_move(&moves, 0, position);  // lists White's moves
  int32_t side = WHITE;
  int32_t ep_square = 0;
  const int32_t white_points = white_points_of_game(pgn);
  const size_t plies = std::min(pgn.moves.size(), static_cast<size_t>(options.plies));
  for (size_t ply = 0; ply < plies; ++ply) {
    SanProblem problem = SanProblem::NONE;
    const Move move = read_san_move(pgn.moves[ply], moves, position, problem);
    if (move == 0) {
      std::fprintf(report, "%s: game %lld (line %d): move %zu%s %s %s; the rest of the game is left out\n",
                   file.c_str(), static_cast<long long>(number), pgn.line, ply / 2 + 1,
                   side == WHITE ? "." : "...", pgn.moves[ply].c_str(), san_problem_text(problem));
      counts.cut_short += 1;
      return;
    }
    PositionTally& tally = tallies[write_fen(position, side, ep_square)];
    tally.first_ply = std::min(tally.first_ply, static_cast<int32_t>(ply));
    MoveTally& m = tally.moves[static_cast<uint16_t>(move)];
    m.played += 1;
    if (white_points >= 0) {
      m.games += 1;
      m.points += side == WHITE ? white_points : 2 - white_points;
    }
    const int32_t next_ep_square = ep_target(move, position);
    if (side == WHITE)
      apply_white_move(&moves, move, position);
    else
      apply_black_move(&moves, move, position);
    side ^= 1;
    ep_square = next_ep_square;
  }
}

// Counts beyond 16 bits are scaled down together, so the share of points,
// and with it the weight, stays what the games gave.
BookEntry entry_of(uint16_t move, const MoveTally& tally) {
  int64_t games = tally.games;
  int64_t points = tally.points;
  const int64_t largest = std::max(games, points);
  if (largest > BOOK_MAX_GAMES) {
    games = games * BOOK_MAX_GAMES / largest;
    points = points * BOOK_MAX_GAMES / largest;
  }
  return {static_cast<uint16_t>(games), static_cast<uint16_t>(points), move};
}

struct OutputRecord {
  int32_t first_ply;
  std::string key;
  BookRecord record;
};

// The records in file order: the positions met earliest first (the initial
// position leads, since every lookup reads the file from its start), then by
// key.
std::vector<OutputRecord> book_records(const Tallies& tallies, const BookBuildOptions& options,
                                       BookBuildCounts& counts) {
  std::vector<OutputRecord> records;
  for (const auto& [key, tally] : tallies) {
    counts.positions += 1;
    std::vector<std::pair<uint16_t, MoveTally>> kept;
    for (const auto& [move, m] : tally.moves)
      if (m.played >= options.min_games) kept.emplace_back(move, m);
    if (kept.empty()) continue;
    if (key.size() > static_cast<size_t>(BOOK_KEY_MAX_LENGTH)) {
      counts.keys_too_long += 1;
      continue;
    }
    // Most played first; ties by the move word, whatever the order of the
    // games.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
      return a.second.played != b.second.played ? a.second.played > b.second.played : a.first < b.first;
    });
    BookRecord record = make_book_record(key);
    for (size_t i = 0; i < kept.size() && i < static_cast<size_t>(BOOK_ENTRY_COUNT); ++i)
      record.entries[i] = entry_of(kept[i].first, kept[i].second);
    records.push_back({tally.first_ply, key, record});
  }
  std::sort(records.begin(), records.end(), [](const OutputRecord& a, const OutputRecord& b) {
    return a.first_ply != b.first_ply ? a.first_ply < b.first_ply : a.key < b.key;
  });
  counts.records = static_cast<int64_t>(records.size());
  return records;
}

// The temporary file of a build in progress, removed when a signal ends the
// build.
char temporary_path[4096] = "";

extern "C" void remove_temporary_and_stop(int signal_number) {
  if (temporary_path[0] != '\0') unlink(temporary_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int32_t write_book_file(const std::string& output, const std::vector<OutputRecord>& records, std::FILE* report) {
  const std::string pattern = output + ".XXXXXX";
  if (pattern.size() >= sizeof temporary_path) {
    std::fprintf(report, "make-book: the name %s is too long\n", output.c_str());
    return 1;
  }
  std::strcpy(temporary_path, pattern.c_str());
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, remove_temporary_and_stop);
  const int fd = mkstemp(temporary_path);
  bool ok = fd >= 0;
  if (ok) {
    const mode_t mask = umask(0);
    umask(mask);
    ok = fchmod(fd, 0666 & ~mask) == 0;
  }
  std::vector<uint8_t> data;
  data.reserve(records.size() * BOOK_RECORD_SIZE);
  for (const OutputRecord& r : records) {
    const BookRecordBytes bytes = encode_book_record(r.record);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  if (ok) ok = write_all(fd, data.data(), data.size()) && fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temporary_path, output.c_str()) == 0;
  if (!ok) {
    std::fprintf(report, "make-book: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
    if (fd >= 0) unlink(temporary_path);
  }
  temporary_path[0] = '\0';
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, SIG_DFL);
  return ok ? 0 : 1;
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  FileRefusal refusal;
  const int fd = open_regular_file(path, O_RDONLY, &refusal);
  if (fd < 0) {
    reason = refusal.reason;
    return false;
  }
  uint8_t buffer[65536];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reason = std::strerror(errno);
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  close(fd);
  return reason.empty();
}

// A position of the walk through a polyglot book, with the legal moves of
// its side to move (the list the move that led there gave, so that an en
// passant capture is among them).
struct WalkNode {
  Position position;
  int32_t side;
  int32_t ep_square;
  std::vector<Move> moves;
};

WalkNode start_node() {
  WalkNode node;
  set_start_board(node.position);
  node.side = WHITE;
  node.ep_square = 0;
  MoveList list;
  apply_black_move(&list, 0, node.position);  // lists White's moves
  for (size_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0) node.moves.push_back(list[i] & MOVE_MASK);
  return node;
}

WalkNode child_node(const WalkNode& parent, Move move) {
  WalkNode child;
  child.position = parent.position;
  child.side = parent.side ^ 1;
  child.ep_square = ep_target(move, parent.position);
  MoveList list;
  if (parent.side == WHITE)
    apply_white_move(&list, move, child.position);
  else
    apply_black_move(&list, move, child.position);
  for (size_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0) child.moves.push_back(list[i] & MOVE_MASK);
  return child;
}

// The walk from the initial position through the book's moves, level by
// level, so that each position is met first at the earliest half-move that
// reaches it. Each position within the first options.plies half-moves gets
// a record of its heaviest moves.
std::vector<OutputRecord> walk_polyglot_book(const PolyglotBook& book, const BookBuildOptions& options,
                                             BookBuildCounts& counts) {
  std::vector<OutputRecord> records;
  std::unordered_map<std::string, bool> seen;
  std::vector<WalkNode> level = {start_node()};
  seen.emplace(write_fen(level[0].position, WHITE, 0), true);
  for (int32_t ply = 0; ply < options.plies && !level.empty(); ++ply) {
    std::vector<WalkNode> next;
    for (const WalkNode& node : level) {
      MoveList list = {};
      std::copy(node.moves.begin(), node.moves.end(), list.begin());
      const std::vector<PolyglotEntry> entries = book.entries_of(polyglot_key(node.position, node.side, node.ep_square));
      // The moves with their weights added up (a book may list a move twice).
      std::map<uint16_t, uint64_t> weights;
      for (const PolyglotEntry& entry : entries) {
        if (entry.weight == 0) continue;
        const int32_t index = polyglot_move_index(entry.move, list, node.position.board);
        if (index < 0) {
          counts.illegal_entries += 1;
          continue;
        }
        weights[static_cast<uint16_t>(list[static_cast<size_t>(index)] & MOVE_MASK)] += entry.weight;
      }
      if (weights.empty()) continue;
      counts.positions += 1;
      const std::string key = write_fen(node.position, node.side, node.ep_square);
      std::vector<std::pair<uint16_t, uint64_t>> heaviest(weights.begin(), weights.end());
      std::sort(heaviest.begin(), heaviest.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
      });
      if (key.size() > static_cast<size_t>(BOOK_KEY_MAX_LENGTH)) {
        counts.keys_too_long += 1;
      } else {
        BookRecord record = make_book_record(key);
        size_t used = 0;
        for (const auto& [move, weight] : heaviest) {
          if (used == static_cast<size_t>(BOOK_ENTRY_COUNT)) break;
          if (imported_entry(move, weight, heaviest.front().second, record.entries[used])) ++used;
        }
        records.push_back({ply, key, record});
      }
      if (ply + 1 == options.plies) continue;
      for (const auto& [move, weight] : heaviest) {
        WalkNode child = child_node(node, move);
        if (seen.emplace(write_fen(child.position, child.side, child.ep_square), true).second)
          next.push_back(std::move(child));
      }
    }
    level = std::move(next);
  }
  std::sort(records.begin(), records.end(), [](const OutputRecord& a, const OutputRecord& b) {
    return a.first_ply != b.first_ply ? a.first_ply < b.first_ply : a.key < b.key;
  });
  counts.records = static_cast<int64_t>(records.size());
  return records;
}

int32_t import_polyglot_book(const BookBuildOptions& options, BookBuildCounts& counts, std::FILE* report) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!read_whole_file(options.polyglot, bytes, reason)) {
    std::fprintf(report, "make-book: cannot read %s: %s\n", options.polyglot.c_str(), reason.c_str());
    return 1;
  }
  const PolyglotBook book(bytes.data(), static_cast<int64_t>(bytes.size()));
  const std::string problem = book.problem();
  if (!problem.empty()) {
    std::fprintf(report, "make-book: %s is no polyglot book: %s\n", options.polyglot.c_str(), problem.c_str());
    return 1;
  }
  counts.polyglot_entries = book.entry_count();
  return write_book_file(options.output, walk_polyglot_book(book, options, counts), report);
}

}  // namespace

bool imported_entry(uint16_t move, uint64_t weight, uint64_t heaviest, BookEntry& entry) {
  if (heaviest == 0) return false;
  // The nearest whole number, halves rounded up.
  const uint64_t scaled = (2 * BOOK_MAX_WEIGHT * weight + heaviest) / (2 * heaviest);
  if (scaled == 0) return false;
  const int32_t target = static_cast<int32_t>(std::min<uint64_t>(scaled, BOOK_MAX_WEIGHT));
  entry = {static_cast<uint16_t>(IMPORTED_GAMES), static_cast<uint16_t>(2 * (target - 1)), move};
  return true;
}

int32_t build_book(const BookBuildOptions& options, BookBuildCounts& counts, std::FILE* report) {
  if (!options.polyglot.empty()) return import_polyglot_book(options, counts, report);
  Tallies tallies;
  for (const std::string& file : options.inputs) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
      std::fprintf(report, "make-book: cannot read %s: %s\n", file.c_str(), std::strerror(errno));
      return 1;
    }
    PgnReader reader(in);
    PgnGame pgn;
    int64_t number = 0;
    while (reader.next_game(pgn)) {
      number += 1;
      counts.games += 1;
      if (!starts_from_initial_position(pgn)) {
        counts.set_up_skipped += 1;
        continue;
      }
      add_game(pgn, number, file, options, tallies, counts, report);
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
      std::fprintf(report, "make-book: error while reading %s\n", file.c_str());
      return 1;
    }
  }
  return write_book_file(options.output, book_records(tallies, options, counts), report);
}
