// The book builder: a book built from a small PGN collection, read back by
// the engine's own lookup, and the handling of games that cannot be played
// to their end.
#include "tools/book_builder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "board/setup.h"
#include "driver/book.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_helpers.h"
#include "tests/support/polyglot_fixture.h"
#include "tools/san_reader.h"

namespace {

const std::string FIXTURE = std::string(TREVASK_TEST_DATA) + "/book_fixture.pgn";

uint16_t mv(const char* from, const char* to, Move kind = NORMAL) {
  return static_cast<uint16_t>(make_move(square_named(from), square_named(to), kind));
}

struct Offered {
  uint16_t move;
  uint16_t games;
  uint16_t points;
  int32_t weight;
  bool operator==(const Offered&) const = default;
};

void PrintTo(const Offered& o, std::ostream* os) {
  *os << format_move(o.move) << " games " << o.games << " points " << o.points << " weight " << o.weight;
}

// The book's offer for the position after the moves, as the engine reads
// it: the record of the Game's key, and the weight of each entry.
std::vector<Offered> offered_after(const std::vector<std::string>& moves) {
  start_new_game();
  for (int32_t code : play_moves(moves)) EXPECT_EQ(code, PLAY_OK);
  BookRecord record;
  std::vector<Offered> offered;
  if (!read_book_record(write_fen(game), record)) return offered;
  for (int32_t i = 0; i < book_entries_in_use(record); ++i) {
    const BookEntry& e = record.entries[static_cast<size_t>(i)];
    offered.push_back({e.move, e.games, e.points, book_entry_weight(e)});
  }
  return offered;
}

class BookBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trevask-builder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    book_ = dir_ + "/Trevask.bo2";
    set_book_path(book_);
  }
  void TearDown() override {
    set_book_path(DEFAULT_BOOK_FILE);
    std::filesystem::remove_all(dir_);
    start_new_game();
  }
  // Runs trevask-dev make-book with its standard error in the output.
  ProcessResult make_book(const std::string& arguments) {
    return run_process("/bin/sh", {"-c", std::string(TREVASK_DEV_PATH) + " make-book " + arguments + " 2>&1"}, "");
  }
  std::string book_bytes() const {
    std::ifstream in(book_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
  std::string book_;
};

bool has_line(const std::string& output, const std::string& line) {
  for (const std::string& l : split_lines(output))
    if (l == line) return true;
  return false;
}

TEST_F(BookBuilder, RoundTripThroughTheEnginesLookup) {
  const ProcessResult r = make_book("-o " + book_ + " " + FIXTURE);
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* line : {"games read 8", "games cut short 2", "games from a set-up position skipped 1",
                           "keys too long 0", "records written 26"})
    EXPECT_TRUE(has_line(r.output, line)) << line << " in\n" << r.output;
  EXPECT_EQ(book_bytes().size(), 26u * BOOK_RECORD_SIZE);

  struct Case {
    std::vector<std::string> moves;
    std::vector<Offered> offered;
  };
  const Case cases[] = {
      // Four games open e4 (1-0, 0-1, draw, no result), two d4 (1-0, none),
      // one c4; most played first.
      {{}, {{mv("e2", "e4"), 3, 3, 6}, {mv("d2", "d4"), 1, 2, 11}, {mv("c2", "c4"), 0, 0, 6}}},
      // Black's points: the 0-1 game counts 2 for e5.
      {{"e2e4"}, {{mv("e7", "e5"), 2, 2, 6}, {mv("a7", "a6"), 1, 1, 6}}},
      // The illegal 2. Ke3 is left out.
      {{"e2e4", "e7e5"}, {{mv("g1", "f3"), 2, 2, 6}}},
      // A tie, ordered by the move word: b8c6 before g8f6. The variation
      // 2... d6 is not in the book.
      {{"e2e4", "e7e5", "g1f3"}, {{mv("b8", "c6"), 1, 0, 1}, {mv("g8", "f6"), 1, 2, 11}}},
      {{"e2e4", "e7e5", "g1f3", "d7d6"}, {}},
      {{"e2e4", "e7e5", "g1f3", "b8c6"}, {{mv("f1", "b5"), 1, 2, 11}}},
      // Castling written 0-0.
      {{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"},
       {{WHITE_CASTLE_KING_SIDE, 1, 2, 11}}},
      {{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1"}, {{mv("f8", "e7"), 1, 0, 1}}},
      {{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7"}, {}},
      {{"e2e4", "e7e5", "g1f3", "g8f6"}, {{mv("f3", "e5"), 1, 0, 1}}},
      // The en passant capture, under the key with its en passant square.
      {{"e2e4", "a7a6", "e4e5", "d7d5"}, {{mv("e5", "d6", EN_PASSANT), 1, 1, 6}}},
      {{"e2e4", "a7a6", "e4e5", "d7d5", "e5d6"}, {{mv("c7", "d6"), 1, 1, 6}}},
      // The result token 1-0 without a result tag; the game ending in "*"
      // adds d5 without statistics.
      {{"d2d4"}, {{mv("d7", "d5"), 0, 0, 6}, {mv("e7", "e5"), 1, 0, 1}}},
      {{"d2d4", "e7e5", "d4e5", "f7f6", "e5f6", "g8h6", "f6g7", "f8c5"},
       {{mv("g7", "h8", PROMOTE_QUEEN), 1, 2, 11}}},
      // Cut at the unreadable "Xy9".
      {{"d2d4", "d7d5"}, {}},
      {{"c2c4"}, {{mv("e7", "e5"), 0, 0, 6}}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& m : c.moves) line += m + " ";
    EXPECT_EQ(offered_after(c.moves), c.offered) << "after: " << line;
  }

  // The engine's probe takes the same record: after 1.e4 a6 2.e5 d5 it plays
  // the en passant capture.
  start_new_game();
  play_moves({"e2e4", "a7a6", "e4e5", "d7d5"});
  MoveList list = game.root_moves;
  ASSERT_EQ(book_probe(game, list, game.search_position), 1);
  EXPECT_EQ(list[0] & MOVE_MASK, mv("e5", "d6", EN_PASSANT));
}

TEST_F(BookBuilder, TheBookCommandShowsARecordWithTheEnginesWeights) {
  ASSERT_EQ(make_book("-o " + book_ + " " + FIXTURE).status, 0);
  struct Case {
    const char* fen;
    int status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0,
       {"key rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -", "e2e4 e4 games 3 points 3 weight 6",
        "d2d4 d4 games 1 points 2 weight 11", "c2c4 c4 games 0 points 0 weight 6", "slots 23"}},
      // The en passant field counts, and the capture is written.
      {"rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", 0,
       {"key rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR/ w KQkq d6", "e5d6 exd6 games 1 points 1 weight 6",
        "slots 6"}},
      {"r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 5", 0,
       {"key r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R/ w KQkq -", "O-O O-O games 1 points 2 weight 11",
        "slots 11"}},
      // Without White's castling rights it is another position.
      {"r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w kq - 4 5", 1,
       {"key r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R/ w kq -", "no record"}},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_process(TREVASK_DEV_PATH, {"book", c.fen, "--book", book_}, "");
    EXPECT_EQ(r.status, c.status) << c.fen;
    EXPECT_EQ(split_lines(r.output), c.lines) << c.fen;
  }
  EXPECT_EQ(run_process(TREVASK_DEV_PATH, {"book", "not a position", "--book", book_}, "").status, 2);
}

TEST_F(BookBuilder, GamesWithMovesThatCannotBePlayedAreCutAndReported) {
  const ProcessResult r = make_book("-o " + book_ + " " + FIXTURE);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has_line(r.output, FIXTURE + ": game 5 (line 28): move 2. Ke3 is not a legal move; "
                                           "the rest of the game is left out"))
      << r.output;
  EXPECT_TRUE(has_line(r.output, FIXTURE + ": game 6 (line 33): move 2. Xy9 cannot be read as a move; "
                                           "the rest of the game is left out"))
      << r.output;
  // The games after them were read: 1.c4 is in the book.
  set_book_path(book_);
  EXPECT_EQ(offered_after({"c2c4"}).size(), 1u);
}

TEST_F(BookBuilder, PliesAndMinimumGames) {
  ASSERT_EQ(make_book("--plies 1 -o " + book_ + " " + FIXTURE).status, 0);
  EXPECT_EQ(book_bytes().size(), 1u * BOOK_RECORD_SIZE);
  EXPECT_EQ(offered_after({}).size(), 3u);

  const ProcessResult r = make_book("--min-games 2 -o " + book_ + " " + FIXTURE);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.output, "records written 3")) << r.output;
  EXPECT_EQ(offered_after({}), (std::vector<Offered>{{mv("e2", "e4"), 3, 3, 6}, {mv("d2", "d4"), 1, 2, 11}}));
  EXPECT_EQ(offered_after({"e2e4"}), (std::vector<Offered>{{mv("e7", "e5"), 2, 2, 6}}));
  EXPECT_EQ(offered_after({"e2e4", "e7e5"}), (std::vector<Offered>{{mv("g1", "f3"), 2, 2, 6}}));
}

TEST_F(BookBuilder, AFailedBuildLeavesTheOldBookAlone) {
  {
    std::ofstream out(book_, std::ios::binary);
    out << "an old book";
  }
  ProcessResult r = make_book("-o " + book_ + " " + dir_ + "/missing.pgn");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot read"), std::string::npos) << r.output;
  EXPECT_EQ(book_bytes(), "an old book");
  r = make_book("-o " + dir_ + "/no/such/dir/book.bo2 " + FIXTURE);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
  // Nothing but the old book is left in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  EXPECT_EQ(make_book("-o " + book_).status, 2);
  EXPECT_EQ(make_book("--plies 0 -o " + book_ + " " + FIXTURE).status, 2);
}

TEST_F(BookBuilder, LongKeysAreSkippedNotCut) {
  // Pawns one square forward on alternate files write every rank in full;
  // the knights on the fourth and fifth ranks then make the keys of the last
  // positions 69 characters (it fits), 71 and 70 (they do not).
  const std::string pgn = dir_ + "/long.pgn";
  {
    std::ofstream out(pgn);
    out << "1. b3 b6 2. d3 d6 3. f3 f6 4. h3 h6 5. Nc3 Nc6 6. Ne4 Ne5 7. Bb2 Bb7 *\n";
  }
  const ProcessResult r = make_book("-o " + book_ + " " + pgn);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has_line(r.output, "keys too long 2")) << r.output;
  EXPECT_TRUE(has_line(r.output, "records written 12")) << r.output;
  const std::string bytes = book_bytes();
  ASSERT_EQ(bytes.size(), 12u * BOOK_RECORD_SIZE);
  size_t longest = 0;
  for (size_t at = 0; at < bytes.size(); at += BOOK_RECORD_SIZE) {
    const BookRecord rec = decode_book_record(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
    const std::string key = book_record_key(rec);
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(key.substr(key.size() - 7), " KQkq -") << key;
    longest = std::max(longest, key.size());
  }
  EXPECT_EQ(longest, 69u);
}

TEST_F(BookBuilder, ByteOrderMarkAndWindowsLineEnds) {
  const std::string pgn = dir_ + "/windows.pgn";
  {
    std::ofstream out(pgn, std::ios::binary);
    out << "\xEF\xBB\xBF[Event \"x\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n";
  }
  const ProcessResult r = make_book("-o " + book_ + " " + pgn);
  EXPECT_TRUE(has_line(r.output, "games read 1")) << r.output;
  EXPECT_TRUE(has_line(r.output, "games cut short 0")) << r.output;
  EXPECT_EQ(offered_after({}), (std::vector<Offered>{{mv("e2", "e4"), 1, 2, 11}}));
}

TEST(SanReader, ReadsTheFormsGameFilesUse) {
  // Knights on b1 and f3 both reach d2; the e-pawn may take on d5 or push.
  start_new_game();
  play_moves({"e2e4", "d7d5", "g1f3", "g8f6", "d2d3", "a7a6"});
  struct Case {
    const char* text;
    Move move;
    SanProblem problem;
  };
  const Case cases[] = {
      {"exd5", mv("e4", "d5"), SanProblem::NONE},
      {"e4xd5!?", mv("e4", "d5"), SanProblem::NONE},
      {"ed5", mv("e4", "d5"), SanProblem::NONE},
      {"e5", mv("e4", "e5"), SanProblem::NONE},
      {"e2-e4", 0, SanProblem::ILLEGAL},
      {"Nbd2", mv("b1", "d2"), SanProblem::NONE},
      {"Nb1d2+", mv("b1", "d2"), SanProblem::NONE},
      {"Nf3-d2", mv("f3", "d2"), SanProblem::NONE},
      {"N1d2", mv("b1", "d2"), SanProblem::NONE},
      {"Nd2", 0, SanProblem::AMBIGUOUS},
      {"Nd4", mv("f3", "d4"), SanProblem::NONE},
      {"Nfd4", mv("f3", "d4"), SanProblem::NONE},
      {"Bd2", mv("c1", "d2"), SanProblem::NONE},
      {"Ke2", mv("e1", "e2"), SanProblem::NONE},
      {"O-O", 0, SanProblem::ILLEGAL},
      {"g1f3", 0, SanProblem::ILLEGAL},
      {"f3g5", mv("f3", "g5"), SanProblem::NONE},
      {"Nz9", 0, SanProblem::UNREADABLE},
      {"--", 0, SanProblem::UNREADABLE},
      {"Xy9", 0, SanProblem::UNREADABLE},
      {"d5", 0, SanProblem::ILLEGAL},
  };
  for (const Case& c : cases) {
    SanProblem problem = SanProblem::NONE;
    EXPECT_EQ(read_san_move(c.text, game.root_moves, game.search_position, problem), c.move) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
  start_new_game();
}

TEST(SanReader, CastlingPromotionAndPinnedPieces) {
  // Black's knight on c6 is pinned by the bishop on b5, so Ne7 names only
  // the other knight even though two knights reach e7 on the board.
  ASSERT_EQ(setup_from_fen(game, "4k3/P7/2n5/1B3n2/8/8/8/R3K2R w KQ -"), 0);
  struct Case {
    const char* text;
    Move move;
  };
  const Case cases[] = {
      {"O-O", WHITE_CASTLE_KING_SIDE},   {"0-0", WHITE_CASTLE_KING_SIDE}, {"O-O-O", WHITE_CASTLE_QUEEN_SIDE},
      {"0-0-0+", WHITE_CASTLE_QUEEN_SIDE}, {"a8=Q", mv("a7", "a8", PROMOTE_QUEEN)},
      {"a8N", mv("a7", "a8", PROMOTE_KNIGHT)}, {"a8=r#", mv("a7", "a8", PROMOTE_ROOK)},
      {"a8", 0},                            {"Kg1", 0},
  };
  for (const Case& c : cases) {
    SanProblem problem = SanProblem::NONE;
    EXPECT_EQ(read_san_move(c.text, game.root_moves, game.search_position, problem), c.move) << c.text;
  }
  ASSERT_EQ(play_one("e1e2"), PLAY_OK);
  SanProblem problem = SanProblem::NONE;
  EXPECT_EQ(read_san_move("Ne7", game.root_moves, game.search_position, problem), mv("f5", "e7"));
  start_new_game();
}

// A polyglot book walked from the initial position: its entries along the
// lines below, and one for a position the walk never reaches (after 1.a3,
// whose weight is 0).
std::vector<PolyglotFixtureEntry> polyglot_lines() {
  const std::vector<std::string> italian = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"};
  const std::vector<std::string> passant = {"e2e4", "a7a6", "e4e5", "d7d5"};
  std::vector<PolyglotFixtureEntry> entries = {
      {{}, "e2e4", 1200}, {{}, "d2d4", 1100}, {{}, "g1f3", 300}, {{}, "c2c4", 50}, {{}, "a2a3", 0},
      {{}, "e2e5", 99},  // not a legal move
      {{"e2e4"}, "c7c5", 10}, {{"e2e4"}, "e7e5", 10}, {{"e2e4"}, "e7e5", 5}, {{"e2e4"}, "a7a6", 1},
      {{"d2d4"}, "d7d5", 1}, {{"a2a3"}, "e7e5", 5},
      {passant, "e5d6", 1},  // the en passant capture
      {italian, "e1h1", 1},  // castling, king takes rook
  };
  for (size_t n = 2; n < italian.size(); ++n)
    entries.push_back({std::vector<std::string>(italian.begin(), italian.begin() + static_cast<std::ptrdiff_t>(n)),
                       italian[n], 1});
  for (size_t n = 2; n < passant.size(); ++n)
    entries.push_back({std::vector<std::string>(passant.begin(), passant.begin() + static_cast<std::ptrdiff_t>(n)),
                       passant[n], 1});
  return entries;
}

TEST(ImportedEntry, WeightsInProportionToTheHeaviestMove) {
  struct Case {
    uint64_t weight, heaviest;
    bool kept;
    int32_t weight_in_book;
  };
  const Case cases[] = {{1200, 1200, true, 11}, {1100, 1200, true, 10}, {300, 1200, true, 3}, {1, 22, true, 1},
                        {1, 23, false, 0},      {50, 1200, false, 0},   {7, 14, true, 6},    {65535, 65535, true, 11}};
  for (const Case& c : cases) {
    BookEntry entry;
    EXPECT_EQ(imported_entry(mv("e2", "e4"), c.weight, c.heaviest, entry), c.kept) << c.weight << "/" << c.heaviest;
    if (!c.kept) continue;
    EXPECT_EQ(entry.move, mv("e2", "e4"));
    EXPECT_EQ(entry.games, IMPORTED_GAMES);
    EXPECT_EQ(book_entry_weight(entry), c.weight_in_book) << c.weight << "/" << c.heaviest;
  }
}

TEST_F(BookBuilder, ImportsAPolyglotBookWalkedFromTheInitialPosition) {
  const std::string polyglot = dir_ + "/book.bin";
  std::ofstream(polyglot, std::ios::binary) << polyglot_book_bytes(polyglot_lines());
  const ProcessResult r = make_book("--polyglot " + polyglot + " -o " + book_);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(split_lines(r.output),
            (std::vector<std::string>{"polyglot entries 20", "positions 11", "entries not legal skipped 1",
                                      "keys too long 0", "records written 11"}));
  const uint16_t castle = static_cast<uint16_t>(WHITE_CASTLE_KING_SIDE);
  struct Case {
    std::vector<std::string> moves;
    std::vector<Offered> offered;
  };
  const Case cases[] = {
      // c4 weighs less than a twenty-second of e4: left out; a3 weighs 0.
      {{}, {{mv("e2", "e4"), 10, 20, 11}, {mv("d2", "d4"), 10, 18, 10}, {mv("g1", "f3"), 10, 4, 3}}},
      // The two entries of e5 add up.
      {{"e2e4"}, {{mv("e7", "e5"), 10, 20, 11}, {mv("c7", "c5"), 10, 12, 7}, {mv("a7", "a6"), 10, 0, 1}}},
      {{"d2d4"}, {{mv("d7", "d5"), 10, 20, 11}}},
      {{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}, {{castle, 10, 20, 11}}},
      {{"e2e4", "a7a6", "e4e5", "d7d5"}, {{mv("e5", "d6", EN_PASSANT), 10, 20, 11}}},
      // Reached by no move of positive weight.
      {{"a2a3"}, {}},
      {{"g1f3"}, {}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& m : c.moves) line += m + " ";
    EXPECT_EQ(offered_after(c.moves), c.offered) << "after: " << line;
  }
  // Two half-moves: the initial position and the replies to 1.e4 and 1.d4.
  ASSERT_EQ(make_book("--polyglot " + polyglot + " --plies 2 -o " + book_).status, 0);
  EXPECT_EQ(book_bytes().size(), 3u * BOOK_RECORD_SIZE);
  EXPECT_EQ(offered_after({"d2d4"}).size(), 1u);

  // The imported book is the engine's own: a game learns into it.
  start_new_game();
  MoveList list = game.root_moves;
  ASSERT_EQ(book_probe(game, list, game.search_position), 1);
  const Move played = list[0] & MOVE_MASK;
  ASSERT_EQ(play_move(game, played), PLAY_OK);
  learn_from_result(game, BOOK_WIN, WHITE);
  bool credited = false;
  for (const Offered& o : offered_after({})) {
    if (o.move != played) continue;
    credited = true;
    EXPECT_EQ(o.games, IMPORTED_GAMES + 1);
  }
  EXPECT_TRUE(credited);
}

TEST_F(BookBuilder, TheBookCommandShowsPolyglotEntriesAndSamplesTheChoice) {
  const std::string polyglot = dir_ + "/book.bin";
  std::ofstream(polyglot, std::ios::binary) << small_polyglot_book();
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  ProcessResult r = run_process(TREVASK_DEV_PATH, {"book", start, "--book", polyglot}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(split_lines(r.output),
            (std::vector<std::string>{"key rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -",
                                      "polyglot key 463b96181691fc9c", "e2e4 e4 weight 3", "d2d4 d4 weight 1",
                                      "a2a3 a3 weight 0", "e2e5 (not legal here) weight 100"}));
  // The engine's own choice, sampled: only the legal moves of positive weight.
  r = run_process(TREVASK_DEV_PATH, {"book", start, "--book", polyglot, "--sample", "400"}, "");
  EXPECT_EQ(r.status, 0);
  const std::regex sampled("(e2e4 e4|d2d4 d4) [0-9]+ [0-9.]+%");
  const std::vector<std::string> lines = split_lines(r.output);
  const auto sample = std::find(lines.begin(), lines.end(), "sample 400");
  ASSERT_NE(sample, lines.end()) << r.output;
  ASSERT_EQ(lines.end() - sample, 3) << r.output;
  EXPECT_TRUE(std::regex_match(sample[1], sampled)) << sample[1];
  EXPECT_TRUE(std::regex_match(sample[2], sampled)) << sample[2];
  EXPECT_EQ(sample[1].substr(0, 4), "e2e4") << r.output;  // three times as heavy
}

TEST_F(BookBuilder, APolyglotBookThatIsNoneIsRefused) {
  std::ofstream(book_, std::ios::binary) << "an old book";
  const std::string book = polyglot_book_bytes(polyglot_lines());
  const std::string cut = dir_ + "/cut.bin";
  std::ofstream(cut, std::ios::binary) << book.substr(0, book.size() - 1);
  ProcessResult r = make_book("--polyglot " + cut + " -o " + book_);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has_line(r.output, "make-book: " + cut + " is no polyglot book: 319 bytes are not a whole number of "
                                                        "16-byte polyglot entries (a book cut short?)"))
      << r.output;
  r = make_book("--polyglot " + dir_ + "/missing.bin -o " + book_);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has_line(r.output, "make-book: cannot read " + dir_ + "/missing.bin: No such file or directory"))
      << r.output;
  EXPECT_EQ(book_bytes(), "an old book");
  // Games or a polyglot book, and no minimum of games for the latter.
  EXPECT_EQ(make_book("--polyglot " + cut + " -o " + book_ + " " + FIXTURE).status, 2);
  EXPECT_EQ(make_book("--polyglot " + cut + " --min-games 2 -o " + book_).status, 2);
}

TEST(DefaultBook, TheNamedOpeningLinesAllPlay) {
  if (access(TREVASK_DEFAULT_BOOK_PGN, R_OK) != 0) GTEST_SKIP() << TREVASK_DEFAULT_BOOK_PGN << " is not installed";
  char pattern[] = "/tmp/trevask-builder-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const ProcessResult r = run_process(
      "/bin/sh",
      {"-c", std::string(TREVASK_DEV_PATH) + " make-book -o " + dir + "/b.bo2 " + TREVASK_DEFAULT_BOOK_PGN + " 2>&1"},
      "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.output, "games cut short 0")) << r.output;
  EXPECT_TRUE(has_line(r.output, "keys too long 0")) << r.output;
  set_book_path(dir + "/b.bo2");
  start_new_game();
  BookRecord record;
  EXPECT_TRUE(read_book_record(write_fen(game), record));
  EXPECT_EQ(book_entries_in_use(record), BOOK_ENTRY_COUNT);
  set_book_path(DEFAULT_BOOK_FILE);
  std::filesystem::remove_all(dir);
}

}  // namespace
