// trevask-dev make-book and book: building an opening book from PGN games,
// and showing the book's record of a position as the engine would use it.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
#include "driver/book.h"
#include "tools/book_builder.h"
#include "tools/dev_commands.h"

namespace {

// Two commands share this code. One turns its arguments into BookBuildOptions, hands them to
// build_book and prints the counts it gets back. The other sets a Game up from FEN text, corrects
// its castling and en passant state, writes the Game out as FEN again and looks that text up in
// the book. The correction has to come before the key is written, since the key is made from the
// Game and not from the text typed in. Unusable arguments or FEN give exit status 2, an unreadable
// book or a missing record 1.
constexpr int32_t MAX_PLIES = 1000;

bool read_count(std::string_view text, int32_t lowest, int32_t highest, int32_t& value) {
  // strtol needs a terminated string, which a string_view does not promise. The whole text must be
  // the number: "24x" stops at the x, and empty text leaves end at the start, so both are refused.
  // On refusal value is untouched.
  const std::string copy(text);
  char* end = nullptr;
  const long v = std::strtol(copy.c_str(), &end, 10);
  if (end == copy.c_str() || *end != '\0' || v < lowest || v > highest) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int make_book_usage() {
  std::fprintf(stderr,
               "usage: trevask-dev make-book [--plies N] [--min-games K] -o FILE GAMEFILE...\n"
               "  --plies N      half-moves of each game that go into the book (default 24)\n"
               "  --min-games K  leave out moves played fewer than K times (default 1)\n");
  return 2;
}

std::vector<std::string> split_fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t at = 0;
  // Each pass starts at a character that is not blank, so a run of blanks separates once and no
  // field is empty. The last field finds no blank after it, and min turns that npos into the
  // text's length.
  while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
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
  if (fields.size() >= 3) {
    // The two arrays run in parallel. A castling field of "-" holds none of the letters, so each
    // right still allowed is lost; with fewer than three fields the rights stay as the set-up left
    // them.
    const char letters[] = {'K', 'Q', 'k', 'q'};
    const int32_t states[] = {WHITE_KING_SIDE, WHITE_QUEEN_SIDE, BLACK_KING_SIDE, BLACK_QUEEN_SIDE};
    for (int32_t i = 0; i < 4; ++i)
      if (fields[2].find(letters[i]) == std::string::npos && game.castling[states[i]] == CASTLING_ALLOWED)
        game.castling[states[i]] = CASTLING_LOST;
  }
  // Loaded only after the castling states are settled, because the moves and the search position
  // used from here on are read from the Game after this call.
  load_search_position(game);
  moves = game.root_moves;
  if (fields.size() < 4 || fields[3].size() != 2) return;
  const int32_t file = fields[3][0] - 'a';
  const int32_t rank = fields[3][1] - '1';
  const bool white = game.side_to_move == WHITE;
  // Ranks count from 0, so White captures onto rank 5 and Black onto rank 2. With White to move,
  // "e6" gives file 4, rank 5, target 44 and passed 36, the square e5.
  if (file < 0 || file > 7 || rank != (white ? 5 : 2)) return;
  const int32_t target = rank * 8 + file;
  const int32_t passed = white ? target - 8 : target + 8;  // the pawn that moved two squares
  if (game.board[target] != EMPTY || game.type[game.board[passed]] != (white ? BLACK_PAWN : WHITE_PAWN)) return;
  // The list ends with a zero move. end stops on that zero, and each capture added overwrites it
  // and puts a new one behind, so the list stays terminated when two pawns can take.
  size_t end = 0;
  while (moves[end] != 0) ++end;
  for (int32_t beside : {passed - 1, passed + 1}) {
    // Neighbouring numbers can wrap round the board's edge: beside a5 (32) lies 31, which is h4,
    // and the rank test drops it.
    if (beside < 0 || beside > 63 || rank_of(beside) != rank_of(passed)) continue;
    if (game.type[game.board[beside]] != (white ? WHITE_PAWN : BLACK_PAWN)) continue;
    // Set only once a pawn that can take is found; otherwise the field in the FEN leaves no trace
    // in the Game.
    game.ep_square = target;
    const Move capture = make_move(beside, target, EN_PASSANT);
    // The move is played on a copy, so search_position stays the position before the move, which
    // run_book needs for writing the book moves. The list receives the move as the apply function
    // returns it, not the bare capture.
    Position trial = game.search_position;
    const Move tested = white ? apply_white_move(nullptr, capture, trial) : apply_black_move(nullptr, capture, trial);
    moves[end++] = tested;
    moves[end] = 0;
  }
}

}  // namespace

int run_make_book(const DevArguments& arguments) {
  BookBuildOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    // An option given last has no value, falls through to the test for a leading dash and ends in
    // the usage text. A lone "-" passes that test and counts as an input.
    const bool has_value = i + 1 < arguments.size();
    if (a == "-o" && has_value) {
      options.output = std::string(arguments[++i]);
    } else if (a == "--plies" && has_value) {
      if (!read_count(arguments[++i], 1, MAX_PLIES, options.plies)) return make_book_usage();
    } else if (a == "--min-games" && has_value) {
      if (!read_count(arguments[++i], 1, INT32_MAX, options.min_games)) return make_book_usage();
    } else if (a.size() > 1 && a[0] == '-') {
      return make_book_usage();
    } else {
      options.inputs.emplace_back(a);
    }
  }
  if (options.output.empty() || options.inputs.empty()) return make_book_usage();
  BookBuildCounts counts;
  const int32_t status = build_book(options, counts, stderr);
  std::printf("games read %lld\n", static_cast<long long>(counts.games));
  std::printf("games cut short %lld\n", static_cast<long long>(counts.cut_short));
  std::printf("games from a set-up position skipped %lld\n", static_cast<long long>(counts.set_up_skipped));
  std::printf("positions %lld\n", static_cast<long long>(counts.positions));
  std::printf("keys too long %lld\n", static_cast<long long>(counts.keys_too_long));
  // The other counts are printed after a failed build too; this one only when the book was
  // written.
  if (status == 0) std::printf("records written %lld\n", static_cast<long long>(counts.records));
  return status;
}

int run_book(const DevArguments& arguments) {
  std::vector<std::string> positional;
  std::string path = DEFAULT_BOOK_FILE;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--book" && i + 1 < arguments.size())
      path = std::string(arguments[++i]);
    else
      positional.emplace_back(arguments[i]);
  }
  if (positional.size() != 1) {
    std::fprintf(stderr, "usage: trevask-dev book \"<FEN>\" [--book FILE]\n");
    return 2;
  }
  const std::string& fen = positional.front();
  Game game;
  create_game(game);
  use_english_piece_letters();
  if (!set_up_fen(game, "book", fen)) return 2;
  MoveList moves;
  apply_fen_rights(game, fen, moves);
  const std::string key = write_fen(game);
  std::printf("key %s\n", key.c_str());
  // Tested before the lookup so that an unreadable file is told apart from a book that has no
  // record of the position.
  if (access(path.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "trevask-dev book: cannot read %s\n", path.c_str());
    return 1;
  }
  set_book_path(path);
  BookRecord record;
  if (!read_book_record(key, record)) {
    std::printf("no record\n");
    return 1;
  }
  const int32_t n = book_entries_in_use(record);
  for (int32_t i = 0; i < n; ++i) {
    const BookEntry& entry = record.entries[static_cast<size_t>(i)];
    std::string san;
    append_san(san, entry.move, moves, game.search_position);
    // This must come before the next line, as back() may not be called on an empty string.
    if (san.empty()) san = "(not legal here)";
    if (san.back() == ' ') san.pop_back();
    std::printf("%s %s games %u points %u weight %d\n", format_move(entry.move).c_str(), san.c_str(),
                static_cast<unsigned>(entry.games), static_cast<unsigned>(entry.points), book_entry_weight(entry));
  }
  std::array<int8_t, BOOK_MAX_SLOTS> slots;
  std::printf("slots %d\n", book_slots(record, slots));
  return 0;
}
