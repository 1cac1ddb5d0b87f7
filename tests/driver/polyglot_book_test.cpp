// Polyglot books: the entry format, which files are books of which kind,
// the moves of their entries, and lookups through the engine's book hook
// on small books written by the tests.
#include "driver/polyglot_book.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "board/fen_reader.h"
#include "board/polyglot_key.h"
#include "board/setup.h"
#include "driver/book.h"
#include "platform/random.h"
#include "tests/support/game_helpers.h"
#include "tests/support/polyglot_fixture.h"

namespace {

Move mv(const char* from, const char* to, Move kind = NORMAL) {
  return make_move(square_named(from), square_named(to), kind);
}

TEST(PolyglotEntryFormat, BigEndianFieldsAtTheirOffsets) {
  const PolyglotEntry entry = {0x0102030405060708ull, 0x090A, 0x0B0C, 0x0D0E0F10u};
  const PolyglotEntryBytes bytes = encode_polyglot_entry(entry);
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i + 1) << i;
  EXPECT_EQ(decode_polyglot_entry(bytes.data()), entry);
  // e2e4: to file 4, to rank 3, from file 4, from rank 1; a7a8 to a queen.
  EXPECT_EQ(polyglot_move_field(square_named("e2"), square_named("e4")), 0x031C);
  EXPECT_EQ(polyglot_move_field(square_named("a7"), square_named("a8"), PROMOTE_QUEEN), 0x4C38);
}

// The format's move fields as our moves: castling as the king taking its
// own rook, promotions with their piece, anything else as it stands.
TEST(PolyglotMoves, CastlingAndPromotionsBecomeOurMoves) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    Move kind;  // of the format's field
    Move expected;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "h1", NORMAL, WHITE_CASTLE_KING_SIDE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "a1", NORMAL, WHITE_CASTLE_QUEEN_SIDE},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "h8", NORMAL, BLACK_CASTLE_KING_SIDE},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "a8", NORMAL, BLACK_CASTLE_QUEEN_SIDE},
      // Not the king on e1: a rook's move to h1 is a rook's move.
      {"3k4/8/8/8/8/8/8/K3R3 w - - 0 1", "e1", "h1", NORMAL, mv("e1", "h1")},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", PROMOTE_QUEEN, mv("a7", "a8", PROMOTE_QUEEN)},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", PROMOTE_KNIGHT, mv("a7", "a8", PROMOTE_KNIGHT)},
  };
  for (const Case& c : cases) {
    std::string reason;
    ASSERT_EQ(setup_from_full_fen(game, c.fen, &reason), 0) << c.fen << reason;
    const uint16_t field = polyglot_move_field(square_named(c.from), square_named(c.to), c.kind);
    EXPECT_EQ(move_of_polyglot_field(field, game.board), c.expected) << c.fen << " " << c.from << c.to;
    const int32_t index = polyglot_move_index(field, game.root_moves, game.board);
    ASSERT_GE(index, 0) << c.fen << " " << c.from << c.to;
    EXPECT_EQ(game.root_moves[static_cast<size_t>(index)] & MOVE_MASK, c.expected);
  }
  // No move: the empty field, one that goes nowhere, one that is not legal.
  start_new_game();
  EXPECT_EQ(polyglot_move_index(0, game.root_moves, game.board), -1);
  EXPECT_EQ(polyglot_move_index(polyglot_move_field(12, 12), game.root_moves, game.board), -1);
  EXPECT_EQ(polyglot_move_index(polyglot_move_field(12, 36), game.root_moves, game.board), -1);
}

TEST(PolyglotChoices, EachInProportionToItsWeight) {
  const std::vector<PolyglotChoice> choices = {{4, 3}, {9, 1}, {2, 2}};
  // Six units of weight: three for the first, one for the second, two for
  // the third, in that order.
  const int32_t expected[] = {4, 4, 4, 9, 2, 2, 4};
  for (uint32_t r = 0; r < std::size(expected); ++r)
    EXPECT_EQ(pick_polyglot_choice(choices, r).list_index, expected[r]) << r;
}

class PolyglotBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trevask-polyglot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    start_new_game();
  }
  void TearDown() override {
    set_book_path(DEFAULT_BOOK_FILE);
    std::filesystem::remove_all(dir_);
    start_new_game();
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int32_t probe(MoveList& list) {
    list = game.root_moves;
    return book_probe(game, list, game.search_position);
  }

  std::string dir_;
};

// Which files are books, and of which kind, by their content alone.
TEST_F(PolyglotBookTest, FilesAreToldApartByTheirContent) {
  const std::string book = small_polyglot_book();
  std::string shuffled = book.substr(POLYGLOT_ENTRY_SIZE) + book.substr(0, POLYGLOT_ENTRY_SIZE);
  std::string bad_promotion = book;
  bad_promotion[8] = static_cast<char>(0x70);  // promotion piece 7
  BookRecord record = make_book_record("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -");
  record.entries[0].move = static_cast<uint16_t>(mv("e2", "e4"));
  const BookRecordBytes engine_record = encode_book_record(record);
  const std::string engine_book(reinterpret_cast<const char*>(engine_record.data()), engine_record.size());
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    BookKind kind;
    const char* reason;  // a part of it
    int64_t entries;
  };
  const Case cases[] = {
      {write("book.bin", book), BookKind::POLYGLOT_BOOK, "", 5},
      // The name does not decide: a polyglot book named as ours, ours named .bin.
      {write("Trevask.bo2", book), BookKind::POLYGLOT_BOOK, "", 5},
      {write("ours.bin", engine_book), BookKind::ENGINE_BOOK, "", 1},
      {write("empty.bo2", ""), BookKind::ENGINE_BOOK, "", 0},
      {write("cut.bin", book.substr(0, book.size() - 3)), BookKind::REFUSED,
       "77 bytes are not a whole number of 16-byte polyglot entries (a book cut short?)", 0},
      {write("shuffled.bin", shuffled), BookKind::REFUSED, "entry 5 is out of key order", 0},
      {write("promotion.bin", bad_promotion), BookKind::REFUSED, "entry 1 has a move with no promotion piece", 0},
      {write("garbage.bin", std::string("\x01\x02garbage, not a book\n")), BookKind::REFUSED,
       "neither the engine's book nor a polyglot book", 0},
      {fifo, BookKind::REFUSED, "not a regular file: a FIFO", 0},
      {"/dev/zero", BookKind::REFUSED, "not a regular file: a character device", 0},
      {dir_, BookKind::REFUSED, "not a regular file: a directory", 0},
      {dir_ + "/missing.bin", BookKind::MISSING, "No such file or directory", 0},
  };
  for (const Case& c : cases) {
    const BookExamination examination = examine_book(c.path);
    EXPECT_EQ(examination.kind, c.kind) << c.path;
    EXPECT_NE(examination.reason.find(c.reason), std::string::npos) << c.path << ": " << examination.reason;
    if (c.kind != BookKind::REFUSED && c.kind != BookKind::MISSING) {
      EXPECT_EQ(examination.reason, "") << c.path;
    }
    EXPECT_EQ(examination.entries, c.entries) << c.path;
  }
}

// Only entries of positive weight whose move is legal are played, each as
// often as its weight says; and nothing is learnt into the book.
TEST_F(PolyglotBookTest, WeightedLegalMovesAndNoLearning) {
  const std::string path = write("book.bin", small_polyglot_book());
  set_book_path(path);
  std::map<Move, int32_t> played;
  constexpr int32_t PROBES = 400;
  for (uint32_t seed = 1; seed <= PROBES; ++seed) {
    seed_thread_random(seed);
    MoveList list;
    ASSERT_EQ(probe(list), 1) << seed;
    played[list[0] & MOVE_MASK] += 1;
  }
  EXPECT_EQ(game.book_last_ply, 0);
  EXPECT_EQ(played.size(), 2u);
  EXPECT_GT(played[mv("e2", "e4")], played[mv("d2", "d4")]);
  EXPECT_GT(played[mv("d2", "d4")], 0);
  // After 1.e4 the book's reply.
  play_one("e2e4");
  MoveList list;
  ASSERT_EQ(probe(list), 1);
  EXPECT_EQ(list[0] & MOVE_MASK, mv("c7", "c5"));
  // A position the book does not know is a miss.
  play_one("c7c5");
  const int32_t tries = game.book_tries;
  EXPECT_EQ(probe(list), 0);
  EXPECT_EQ(game.book_tries, tries - 1);
  const std::string before = read(path);
  learn_from_result(game, BOOK_WIN, WHITE);
  learn_from_result(game, BOOK_WIN, BLACK);
  EXPECT_EQ(read(path), before);
}

TEST_F(PolyglotBookTest, CastlingFromTheBookIsOurCastling) {
  const std::vector<std::string> opening = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"};
  set_book_path(write("castle.bin", polyglot_book_bytes({{opening, "e1h1", 5}})));
  for (int32_t code : play_moves(opening)) ASSERT_EQ(code, PLAY_OK);
  MoveList list;
  ASSERT_EQ(probe(list), 1);
  EXPECT_EQ(list[0] & MOVE_MASK, WHITE_CASTLE_KING_SIDE);
}

// A position whose entries are all of weight 0 or not legal has no book
// move: a miss, as a position the book does not hold.
TEST_F(PolyglotBookTest, NoPlayableEntryIsAMiss) {
  set_book_path(write("book.bin", polyglot_book_bytes({{{}, "a2a3", 0}, {{}, "e2e5", 9}})));
  MoveList list;
  EXPECT_EQ(probe(list), 0);
  EXPECT_EQ(game.book_tries, BOOK_TRIES_PER_GAME - 1);
  EXPECT_EQ(game.book_last_ply, -1);
}

// A FIFO named as the book holds nothing up: the lookup is a miss at once.
TEST_F(PolyglotBookTest, AFifoIsNoBookAndDoesNotBlock) {
  const std::string fifo = dir_ + "/Trevask.bo2";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  set_book_path(fifo);
  MoveList list;
  EXPECT_EQ(probe(list), 0);
  EXPECT_EQ(game.book_tries, BOOK_TRIES_PER_GAME - 1);
  game.book_last_ply = 0;
  play_one("e2e4");
  // Learning opens the book to write: that must not wait on the FIFO either.
  learn_from_result(game, BOOK_WIN, WHITE);
}

}  // namespace
