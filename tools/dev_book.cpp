// trevask-dev make-book and book: building an opening book from PGN games,
// and showing the book's record of a position as the engine would use it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/polyglot_key.h"
#include "board/setup.h"
#include "driver/book.h"
#include "driver/polyglot_book.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/regular_file.h"
#include "tools/book_builder.h"
#include "tools/dev_commands.h"

namespace {

// Highest value that --plies accepts; 1001 gets the usage text and exit status 2.
constexpr int32_t MAX_PLIES = 1000;

// The whole text has to be one decimal number within lowest..highest. strtol stops at the first
// character it cannot use, so "12x" leaves end on the x and is refused, and an empty text leaves
// end at the start. On false, value keeps what it held, so the caller's default is not
// overwritten.
bool read_count(std::string_view text, int32_t lowest, int32_t highest, int32_t& value) {
  // strtol needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const long v = std::strtol(copy.c_str(), &end, 10);
  if (end == copy.c_str() || *end != '\0' || v < lowest || v > highest) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// Returns the exit status for bad arguments, so that run_make_book can print the usage and leave
// in one statement.
int make_book_usage() {
  std::fprintf(stderr,
               "usage: trevask-dev make-book [--plies N] [--min-games K] -o FILE GAMEFILE...\n"
               "       trevask-dev make-book --polyglot BOOK [--plies N] -o FILE\n"
               "  --plies N        half-moves of each game, or of the walk through the polyglot\n"
               "                   book from the initial position, that go into the book (default 24)\n"
               "  --min-games K    leave out moves played fewer than K times (default 1)\n"
               "  --polyglot BOOK  import a polyglot book instead of games: each position's\n"
               "                   heaviest moves, weighted in proportion to the book's weights\n");
  return 2;
}

// A run of blanks and tabs counts as one separator, so the result has no empty fields; a text of
// blanks alone gives an empty vector.
std::vector<std::string> split_fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
    // The last field has no separator after it: find_first_of then returns npos, and min turns
    // that into the text's length, from which the next search finds nothing and ends the loop.
    const size_t end = std::min(text.find_first_of(" \t", at), text.size());
    fields.push_back(text.substr(at, end - at));
    at = end;
  }
  return fields;
}

// The engine's FEN reader takes castling rights from the squares and reads
// no en passant square. A position asked about is taken as play would have
// left it: a right missing from the castling field is lost, and the en
// passant square counts where a pawn of the side to move stands ready to
// take, the rule the Game follows. The capture is then added to the list of
// moves, so that a book move taking en passant can be written.
void apply_fen_rights(Game& game, const std::string& fen, MoveList& moves) {
  const std::vector<std::string> fields = split_fields(fen);
  // With fewer than three fields there is no castling field to go by, and the states stay as the
  // set-up left them.
  if (fields.size() >= 3) {
    const char letters[] = {'K', 'Q', 'k', 'q'};
    const int32_t states[] = {WHITE_KING_SIDE, WHITE_QUEEN_SIDE, BLACK_KING_SIDE, BLACK_QUEEN_SIDE};
    // This loop only takes rights away. A letter in the field does not bring back a right that the
    // set-up did not allow.
    for (int32_t i = 0; i < 4; ++i)
      if (fields[2].find(letters[i]) == std::string::npos && game.castling[states[i]] == CASTLING_ALLOWED)
        game.castling[states[i]] = CASTLING_LOST;
  }
  // The castling states have to be final before this call, because the root moves and the search
  // position are read from the game after it.
  load_search_position(game);
  moves = game.root_moves;
  // From here on, each early return leaves the move list as just copied and the en passant square
  // untouched. The usual "-" is one character long and ends here.
  if (fields.size() < 4 || fields[3].size() != 2) return;
  const int32_t file = fields[3][0] - 'a';
  const int32_t rank = fields[3][1] - '1';
  const bool white = game.side_to_move == WHITE;
  // The square has to lie on the sixth rank with White to move and on the third with Black to
  // move. "e6" with White to move gives file 4, rank 5, target 44 and passed 36, which is e5; "e3"
  // with Black to move gives target 20 and passed 28, which is e4.
  if (file < 0 || file > 7 || rank != (white ? 5 : 2)) return;
  const int32_t target = rank * 8 + file;
  const int32_t passed = white ? target - 8 : target + 8;  // the pawn that moved two squares
  if (game.board[target] != EMPTY || game.type[game.board[passed]] != (white ? BLACK_PAWN : WHITE_PAWN)) return;
  size_t end = 0;
  while (moves[end] != 0) ++end;
  // The squares left and right of the passed pawn are where a capturing pawn can stand. The rank
  // comparison stops a wrap round the board's edge: for passed 32 (a5), 31 is h4 and is skipped.
  for (int32_t beside : {passed - 1, passed + 1}) {
    if (beside < 0 || beside > 63 || rank_of(beside) != rank_of(passed)) continue;
    if (game.type[game.board[beside]] != (white ? WHITE_PAWN : BLACK_PAWN)) continue;
    game.ep_square = target;
    const Move capture = make_move(beside, target, EN_PASSANT);
    // Applying a move changes the position it is given, so each capture is tried on a copy and the
    // search position stays at the root for the second capture and for the caller.
    Position trial = game.search_position;
    const Move tested = white ? apply_white_move(nullptr, capture, trial) : apply_black_move(nullptr, capture, trial);
    // The list ends at its first 0, so the new move takes the place of that 0 and another is
    // written behind it. The move is stored as the apply function returned it, flags included.
    moves[end++] = tested;
    moves[end] = 0;
  }
}

}  // namespace

// An option that takes a value is recognised only when another argument follows. As the last
// argument it falls through to the test for a leading dash and gives the usage text; a lone "-" is
// taken as an input name.
int run_make_book(const DevArguments& arguments) {
  BookBuildOptions options;
  bool min_games_given = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (a == "-o" && has_value) {
      options.output = std::string(arguments[++i]);
    } else if (a == "--plies" && has_value) {
      if (!read_count(arguments[++i], 1, MAX_PLIES, options.plies)) return make_book_usage();
    } else if (a == "--min-games" && has_value) {
      if (!read_count(arguments[++i], 1, INT32_MAX, options.min_games)) return make_book_usage();
      min_games_given = true;
    } else if (a == "--polyglot" && has_value) {
      options.polyglot = std::string(arguments[++i]);
    } else if (a.size() > 1 && a[0] == '-') {
      return make_book_usage();
    } else {
      options.inputs.emplace_back(a);
    }
  }
  // Games or a polyglot book, not both.
  const bool polyglot = !options.polyglot.empty();
  // The inputs must be empty exactly when a polyglot book is named, so naming neither source or
  // both is refused. min_games_given is needed because an explicit "--min-games 1" looks the same
  // as the default in the options.
  if (options.output.empty() || options.inputs.empty() != polyglot || (polyglot && min_games_given))
    return make_book_usage();
  BookBuildCounts counts;
  // The counts are printed whether or not the build succeeded; only the number of records written
  // depends on status 0.
  const int32_t status = build_book(options, counts, stderr);
  if (polyglot) {
    std::printf("polyglot entries %lld\n", static_cast<long long>(counts.polyglot_entries));
    std::printf("positions %lld\n", static_cast<long long>(counts.positions));
    std::printf("entries not legal skipped %lld\n", static_cast<long long>(counts.illegal_entries));
    std::printf("keys too long %lld\n", static_cast<long long>(counts.keys_too_long));
    if (status == 0) std::printf("records written %lld\n", static_cast<long long>(counts.records));
    return status;
  }
  std::printf("games read %lld\n", static_cast<long long>(counts.games));
  std::printf("games cut short %lld\n", static_cast<long long>(counts.cut_short));
  std::printf("games from a set-up position skipped %lld\n", static_cast<long long>(counts.set_up_skipped));
  std::printf("positions %lld\n", static_cast<long long>(counts.positions));
  std::printf("keys too long %lld\n", static_cast<long long>(counts.keys_too_long));
  if (status == 0) std::printf("records written %lld\n", static_cast<long long>(counts.records));
  return status;
}

namespace {

std::string san_of(Move move, const MoveList& moves, const Position& position) {
  std::string san;
  append_san(san, move, moves, position);
  if (san.empty()) return "(not legal here)";
  if (san.back() == ' ') san.pop_back();
  return san;
}

// The format's own coordinates of a polyglot move field ("e1h1" castles).
std::string polyglot_field_text(uint16_t field) {
  // The target square is in bits 0 to 5, the origin in bits 6 to 11 and the promotion in bits 12
  // to 14. Field 263 is 4 * 64 + 7, origin 4 and target 7, hence "e1h1". Promotion 4 picks the
  // letter q.
  const Move move = make_move((field >> 6) & 0x3F, field & 0x3F);
  std::string text = format_uci_move(move);
  const int32_t promotion = (field >> 12) & 0x7;
  if (promotion >= 1 && promotion <= 4) text.push_back("nbrq"[promotion - 1]);
  return text;
}

// Returns 1 when the book holds no record under the key, which becomes the command's exit status.
int show_engine_record(const std::string& key, const MoveList& moves, const Position& position) {
  BookRecord record;
  if (!read_book_record(key, record)) {
    std::printf("no record\n");
    return 1;
  }
  const int32_t n = book_entries_in_use(record);
  for (int32_t i = 0; i < n; ++i) {
    const BookEntry& entry = record.entries[static_cast<size_t>(i)];
    std::printf("%s %s games %u points %u weight %d\n", format_move(entry.move).c_str(),
                san_of(entry.move, moves, position).c_str(), static_cast<unsigned>(entry.games),
                static_cast<unsigned>(entry.points), book_entry_weight(entry));
  }
  std::array<int8_t, BOOK_MAX_SLOTS> slots;
  std::printf("slots %d\n", book_slots(record, slots));
  return 0;
}

int show_polyglot_entries(const std::string& path, const Game& game, const MoveList& moves) {
  const uint64_t key = polyglot_key(game);
  std::printf("polyglot key %016llx\n", static_cast<unsigned long long>(key));
  FileRefusal refusal;
  const int fd = open_regular_file(path, O_RDONLY, &refusal);
  if (fd < 0) {
    std::fprintf(stderr, "trevask-dev book: cannot read %s: %s\n", path.c_str(), refusal.reason.c_str());
    return 1;
  }
  const off_t size = lseek(fd, 0, SEEK_END);
  // The entries are held in a vector of their own, so the descriptor can be closed before they are
  // printed.
  const std::vector<PolyglotEntry> entries = PolyglotBook(fd, size).entries_of(key);
  close(fd);
  if (entries.empty()) {
    std::printf("no entry\n");
    return 1;
  }
  for (const PolyglotEntry& entry : entries) {
    // A negative index means that no move in the list matches the entry. The entry is still
    // printed, with its coordinates and weight.
    const int32_t index = polyglot_move_index(entry.move, moves, game.search_position.board);
    const std::string san = index < 0 ? "(not legal here)" : san_of(moves[static_cast<size_t>(index)], moves, game.search_position);
    std::printf("%s %s weight %u\n", polyglot_field_text(entry.move).c_str(), san.c_str(),
                static_cast<unsigned>(entry.weight));
  }
  return 0;
}

// The engine's own book probe, asked `count` times in the position: how
// often each move comes, most often first.
void sample_book_moves(Game& game, const MoveList& moves, int32_t count) {
  // Seeded from the clock, so the counts can differ from one run to the next.
  seed_thread_random(tick_ms());
  std::map<Move, int32_t> times;
  for (int32_t i = 0; i < count; ++i) {
    // The tries are refilled and the move list copied afresh for each probe, so that every sample
    // starts from the same state.
    game.book_tries = BOOK_TRIES_PER_GAME;
    MoveList list = moves;
    // A result of 1 means that the chosen move is at the front of the list; any other result is
    // counted under 0 and shown as "(none)". The mask drops the flags, leaving one key per move.
    times[book_probe(game, list, game.search_position) == 1 ? list[0] & MOVE_MASK : 0] += 1;
  }
  std::vector<std::pair<Move, int32_t>> ranked(times.begin(), times.end());
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::printf("sample %d\n", count);
  for (const auto& [move, n] : ranked) {
    const std::string name = move == 0 ? "(none)" : format_move(move) + " " + san_of(move, moves, game.search_position);
    std::printf("%s %d %.1f%%\n", name.c_str(), n, 100.0 * n / count);
  }
}

}  // namespace

int run_book(const DevArguments& arguments) {
  std::vector<std::string> positional;
  std::string path = DEFAULT_BOOK_FILE;
  int32_t sample = 0;
  bool usable = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--book" && i + 1 < arguments.size())
      path = std::string(arguments[++i]);
    else if (arguments[i] == "--sample" && i + 1 < arguments.size())
      usable = read_count(arguments[++i], 1, 1000000, sample);
    else
      positional.emplace_back(arguments[i]);
  }
  // Unknown options land among the positional arguments, so a FEN together with a mistyped option
  // makes two and gives the usage text.
  if (positional.size() != 1 || !usable) {
    std::fprintf(stderr, "usage: trevask-dev book \"<FEN>\" [--book FILE] [--sample N]\n");
    return 2;
  }
  const std::string& fen = positional.front();
  Game game;
  create_game(game);
  use_english_piece_letters();
  if (!set_up_fen(game, "book", fen)) return 2;
  MoveList moves;
  apply_fen_rights(game, fen, moves);
  // Written only after apply_fen_rights has settled the castling rights and the en passant square,
  // since the engine's record is looked up by this text.
  const std::string key = write_fen(game);
  std::printf("key %s\n", key.c_str());
  const BookExamination examination = examine_book(path);
  if (examination.kind == BookKind::MISSING || examination.kind == BookKind::REFUSED) {
    std::fprintf(stderr, "trevask-dev book: cannot use %s: %s\n", path.c_str(), examination.reason.c_str());
    return 1;
  }
  // read_book_record and book_probe are not handed the path, so it has to be set before either is
  // reached.
  set_book_path(path);
  const int status = examination.kind == BookKind::POLYGLOT_BOOK ? show_polyglot_entries(path, game, moves)
                                                                 : show_engine_record(key, moves, game.search_position);
  // Sampling also runs when no record or entry was found, and does not alter the exit status.
  if (sample > 0) sample_book_moves(game, moves, sample);
  return status;
}
