// The opening book: record format, weights, lookups with their misses, and
// learning from results, on small book files in a scratch directory.
#include "driver/book.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "board/apply.h"
#include "board/setup.h"
#include "driver/command_loop.h"
#include "platform/random.h"
#include "tests/support/engine_process.h"
#include "tests/support/game_helpers.h"

// Test failures show games, points and move by name because GoogleTest finds this function by
// argument-dependent lookup. It therefore has to stand in the global namespace beside BookEntry,
// not in the unnamed namespace below.
void PrintTo(const BookEntry& e, std::ostream* os) {
  *os << "{games " << e.games << ", points " << e.points << ", move " << e.move << "}";
}

namespace {

// Keys match as exact text, so this string has to equal what write_fen gives for the initial
// position: a slash after the last rank too, and no move counters at the end.
const std::string START_KEY = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";

// A book entry stores its move in 16 bits. Moves in the root list can carry further bits, which is
// why tests apply MOVE_MASK before comparing a listed move with this value.
uint16_t mv(const char* from, const char* to, Move kind = NORMAL) {
  return static_cast<uint16_t>(make_move(square_named(from), square_named(to), kind));
}

// Entries fill the record from index 0 and i is not checked, so pass at most BOOK_ENTRY_COUNT of
// them. An entry with move 0 ends the list for lookups, whatever follows it.
BookRecord record(const std::string& key, std::initializer_list<BookEntry> entries) {
  BookRecord r = make_book_record(key);
  size_t i = 0;
  for (const BookEntry& e : entries) r.entries[i++] = e;
  return r;
}

// The Game's key after the moves from the initial position; the Game is left
// there.
std::string key_after(const std::vector<std::string>& moves) {
  // Starting afresh makes each call independent of the last, so a caller can ask for the keys of
  // longer and longer lines without undoing moves.
  start_new_game();
  for (int32_t code : play_moves(moves)) EXPECT_EQ(code, PLAY_OK);
  return write_fen(game);
}

// Gives each test a scratch directory and a fresh Game. The book path and the Game are global to
// the process, so both are put back afterwards. No book file exists until write_book is called,
// and some tests rely on that to probe a missing file.
class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/trevask-book-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/Trevask.bo2";
    set_book_path(path_);
    start_new_game();
  }
  void TearDown() override {
    set_book_path(DEFAULT_BOOK_FILE);
    std::filesystem::remove_all(dir_);
    start_new_game();
  }

  // Replaces the whole file. The tail goes in unencoded after the last full record, which lets a
  // test leave a fragment at the end.
  void write_book(const std::vector<BookRecord>& records, const std::string& tail = "") {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    for (const BookRecord& r : records) {
      const BookRecordBytes bytes = encode_book_record(r);
      out.write(reinterpret_cast<const char*>(bytes.data()), BOOK_RECORD_SIZE);
    }
    out << tail;
  }
  std::string file_bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  BookRecord record_at(size_t index) const {
    const std::string bytes = file_bytes();
    EXPECT_GE(bytes.size(), (index + 1) * BOOK_RECORD_SIZE);
    return decode_book_record(reinterpret_cast<const uint8_t*>(bytes.data()) + index * BOOK_RECORD_SIZE);
  }
  // Reads the file again on every call, so a check made after learn_from_result sees what was
  // written to disk and not a cached record.
  BookEntry entry_at(size_t record_index, size_t entry) const {
    return record_at(record_index).entries[entry];
  }
  // book_probe on a copy of the Game's root list, as the search calls it.
  int32_t probe(MoveList& list) {
    // book_probe reorders the list it is given. Working on a copy keeps game.root_moves in its
    // generated order for later comparison.
    list = game.root_moves;
    return book_probe(game, list, game.search_position);
  }
  int32_t probe() {
    MoveList list;
    return probe(list);
  }

  std::string dir_;
  std::string path_;
};

// Fixes the on-disk layout, so that existing book files stay readable: a zero-terminated key, then
// from offset 70 six bytes per entry, for games, points and move. 0x1234 is stored as 34 12. Two
// entries cover bytes 70 to 81.
TEST(BookRecordFormat, LittleEndianFieldsAtTheirOffsets) {
  const BookRecord r = record("abc", {{0x1234, 0xA0B1, 0x0C0D}, {1, 2, 3}});
  const BookRecordBytes bytes = encode_book_record(r);
  EXPECT_EQ(bytes[0], 'a');
  EXPECT_EQ(bytes[3], 0);
  const std::vector<uint8_t> first_entries(bytes.begin() + 70, bytes.begin() + 82);
  EXPECT_EQ(first_entries,
            (std::vector<uint8_t>{0x34, 0x12, 0xB1, 0xA0, 0x0D, 0x0C, 1, 0, 2, 0, 3, 0}));
  const BookRecord back = decode_book_record(bytes.data());
  EXPECT_EQ(book_record_key(back), "abc");
  EXPECT_EQ(back.entries[0], (BookEntry{0x1234, 0xA0B1, 0x0C0D}));
  EXPECT_EQ(book_entries_in_use(back), 2);
}

// A key field filled to its last byte has no terminator. It decodes to an empty key, so reading
// the key never runs on into the entries.
TEST(BookRecordFormat, KeyWithoutZeroByteMatchesNothing) {
  uint8_t bytes[BOOK_RECORD_SIZE] = {};
  std::memset(bytes, 'x', BOOK_KEY_SIZE);
  EXPECT_EQ(book_record_key(decode_book_record(bytes)), "");
}

TEST(BookWeights, FromTheGameRecordOfEachMove) {
  struct Case {
    uint16_t games, points;
    int32_t weight;
  };
  // The expected weights follow 1 + 10 * points / (2 * games), rounded down, since a win is worth
  // two points. For 6 points in 10 games that is 1 + 60 / 20 = 4; for 4 in 7 it is 1 + 40 / 14 =
  // 3. With no games played the weight is 6, the same as for a 50 % score.
  const Case cases[] = {
      {0, 0, 6},      // unplayed
      {2, 4, 11},     // won every game
      {4, 0, 1},      // lost every game
      {10, 6, 4},     // exactly 30 % counts in full
      {5, 4, 5},      // exactly 40 %
      {7, 4, 3},      // 28.6 %
      {3, 3, 6},      // 50 %
      {65535, 65535, 6},
      {3, 100, 11},   // more points than games allow: held at 11
      {1, 65535, 11},
      {0, 500, 6},    // no games: points do not count
  };
  for (const Case& c : cases)
    EXPECT_EQ(book_entry_weight({c.games, c.points, 1}), c.weight) << c.games << " games " << c.points << " points";
}

TEST(BookWeights, SlotTableEntryAfterEntry) {
  // The weights are 6, 11 and 1, so the table has 18 slots: 0-5 for the first entry, 6-16 for the
  // second and 17 for the third. A uniform pick of a slot thus chooses each move in proportion to
  // its weight.
  const BookRecord r = record("k", {{0, 0, 10}, {2, 4, 20}, {4, 0, 30}});
  std::array<int8_t, BOOK_MAX_SLOTS> slots;
  ASSERT_EQ(book_slots(r, slots), 18);
  for (int32_t i = 0; i < 18; ++i) EXPECT_EQ(slots[static_cast<size_t>(i)], i < 6 ? 0 : i < 17 ? 1 : 2) << i;
}

TEST(BookWeights, OverclaimedPointsNeverOverflowTheSlotTable) {
  BookRecord r = make_book_record("k");
  // Each entry claims 65535 points from one game, which is held at weight 11, so five entries fill
  // the table's 55 slots exactly. Unheld, a single such entry would ask for hundreds of thousands.
  // The moves are i + 1 because a move of 0 would end the list.
  for (uint16_t i = 0; i < BOOK_ENTRY_COUNT; ++i) r.entries[i] = {1, 65535, static_cast<uint16_t>(i + 1)};
  std::array<int8_t, BOOK_MAX_SLOTS> slots;
  EXPECT_EQ(book_slots(r, slots), BOOK_MAX_SLOTS);
  EXPECT_EQ(slots.back(), 4);
}

TEST_F(BookTest, ProbePutsTheBookMoveFirst) {
  ASSERT_EQ(write_fen(game), START_KEY);
  // The matching record comes second, so the lookup has to go past one with another key.
  write_book({record("other", {{0, 0, mv("d2", "d4")}}), record(START_KEY, {{0, 0, mv("e2", "e4")}})});
  MoveList list;
  ASSERT_EQ(probe(list), 1);
  EXPECT_EQ(list[0] & MOVE_MASK, mv("e2", "e4"));
  EXPECT_EQ(game.book_last_ply, 0);
  EXPECT_EQ(game.book_tries, BOOK_TRIES_PER_GAME);
  // The list keeps the same moves, only reordered.
  std::vector<Move> before(game.root_moves.begin(), game.root_moves.begin() + 20);
  // The initial position has 20 legal moves, so comparing the first 20 elements after sorting
  // covers the whole list.
  std::vector<Move> after(list.begin(), list.begin() + 20);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
}

TEST_F(BookTest, TheChoiceIsTheSlotOfTheThreadsRandomNumber) {
  // Weights 1 (d2d4) and 11 (e2e4): slot 0 gives d2d4, slots 1-11 e2e4.
  write_book({record(START_KEY, {{4, 0, mv("d2", "d4")}, {2, 4, mv("e2", "e4")}})});
  int32_t seen_d4 = 0;
  int32_t seen_e4 = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    // The seed is set twice: once to work out the expected slot, and again so that book_probe
    // draws the same number. This holds only while the probe's choice uses the first number drawn
    // after seeding.
    seed_thread_random(seed);
    const uint16_t expected = thread_random() % 12 == 0 ? mv("d2", "d4") : mv("e2", "e4");
    seed_thread_random(seed);
    MoveList list;
    ASSERT_EQ(probe(list), 1);
    EXPECT_EQ(list[0] & MOVE_MASK, expected) << "seed " << seed;
    (expected == mv("d2", "d4") ? seen_d4 : seen_e4) += 1;
  }
  EXPECT_GT(seen_d4, 0);
  EXPECT_GT(seen_e4, seen_d4);
}

TEST_F(BookTest, PromotionTakesTheFirstListedPromotionPiece) {
  ASSERT_EQ(setup_from_fen(game, "4k3/P7/8/8/8/8/8/4K3 w - -"), 0);
  const std::string key = write_fen(game);
  // The book names a knight promotion, yet the probe matches on the squares and brings forward
  // whichever promotion the move generator listed first.
  write_book({record(key, {{0, 0, mv("a7", "a8", PROMOTE_KNIGHT)}})});
  Move first_promotion = 0;
  for (size_t i = 0; game.root_moves[i] != 0 && first_promotion == 0; ++i)
    if (is_promotion(game.root_moves[i])) first_promotion = game.root_moves[i];
  ASSERT_NE(first_promotion, 0u);
  MoveList list;
  ASSERT_EQ(probe(list), 1);
  EXPECT_EQ(list[0], first_promotion);
}

TEST_F(BookTest, ARecordWithoutMovesIsAMiss) {
  // The first entry's move is 0, so the record counts as empty and the e2e4 behind it is not
  // reached. The lookup costs one try and leaves book_last_ply at -1.
  write_book({record(START_KEY, {{3, 3, 0}, {0, 0, mv("e2", "e4")}})});
  EXPECT_EQ(probe(), 0);
  EXPECT_EQ(game.book_tries, BOOK_TRIES_PER_GAME - 1);
  EXPECT_EQ(game.book_last_ply, -1);
}

TEST_F(BookTest, AnIllegalBookMoveIsIgnoredWithoutAMiss) {
  // The key is found, so no try is used and book_last_ply moves to 0 even though e2e5 is not in
  // the root list and the probe returns 0.
  write_book({record(START_KEY, {{0, 0, mv("e2", "e5")}})});
  EXPECT_EQ(probe(), 0);
  EXPECT_EQ(game.book_tries, BOOK_TRIES_PER_GAME);
  EXPECT_EQ(game.book_last_ply, 0);
}

TEST_F(BookTest, TenMissesEndTheBookUntilANewGame) {
  // A missing file counts as a miss like any other, so these probes use up all the tries of the
  // game.
  for (int32_t i = 0; i < BOOK_TRIES_PER_GAME; ++i) EXPECT_EQ(probe(), 0);  // no file yet
  EXPECT_EQ(game.book_tries, 0);
  write_book({record(START_KEY, {{0, 0, mv("e2", "e4")}})});
  EXPECT_EQ(probe(), 0);  // the file is not opened any more
  EXPECT_EQ(game.book_last_ply, -1);
  start_new_game();
  EXPECT_EQ(probe(), 1);
}

TEST_F(BookTest, ATakeBackBelowPly20GivesTheBookANewChance) {
  const std::vector<std::string> round = {"g1f3", "g8f6", "f3g1", "f6g8"};
  write_book({record(START_KEY, {{0, 0, mv("e2", "e4")}})});
  for (int32_t plies : {2, 22}) {
    start_new_game();
    // Both lengths leave the same position, since 22 % 4 is 2: the knights stand on f3 and f6. The
    // only record is for the initial position, so every probe below misses and the loop ends. A
    // hit would use no try and keep it running.
    for (int32_t i = 0; i < plies; ++i) play_one(round[static_cast<size_t>(i % 4)]);
    while (game.book_tries > 0) probe();
    ASSERT_EQ(undo_move(game), 0);
    // After the take-back last_ply is 0 (a new chance) or 20 (none).
    EXPECT_EQ(game.book_tries, plies == 2 ? BOOK_TRIES_PER_GAME : 0) << plies << " plies";
  }
}

TEST_F(BookTest, PonderSearchesDoNotAskTheBook) {
  write_book({record(START_KEY, {{0, 0, mv("e2", "e4")}})});
  // The position after a predicted move is not the Game's.
  Position after = game.search_position;
  MoveList list = game.root_moves;
  ASSERT_EQ(apply_white_move(&list, mv("e2", "e4"), after) & ILLEGAL, 0u);
  // The position passed in differs from game.search_position, so the probe returns before it
  // touches either the tries or book_last_ply.
  EXPECT_EQ(book_probe(game, list, after), 0);
  EXPECT_EQ(game.book_tries, BOOK_TRIES_PER_GAME);
  EXPECT_EQ(game.book_last_ply, -1);
}

TEST_F(BookTest, AnOverlongKeyPrintsTooLongAndMisses) {
  // No two empty squares are adjacent along a rank, so each rank takes eight characters. With the
  // slashes the board alone needs 72, more than the 69 that fit in the key field before its zero
  // byte.
  ASSERT_EQ(setup_from_fen(game, "r1b1k1n1/1p1p1p1p/p1p1p1p1/1n1b1r1q/Q1R1B1N1/1P1P1P1P/P1P1P1P1/1N1B1K1R w - -"), 0);
  const std::string key = write_fen(game);
  ASSERT_GT(key.size(), 69u);
  write_book({record(START_KEY, {{0, 0, mv("e2", "e4")}})});
  // A bare line in the xboard session, an info string in a UCI session.
  for (const bool info_strings : {false, true}) {
    set_book_messages_as_info_strings(info_strings);
    // Each pass uses a try, so the count is put back to let both message forms start alike.
    game.book_tries = BOOK_TRIES_PER_GAME;
    testing::internal::CaptureStdout();
    EXPECT_EQ(probe(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), info_strings ? "info string too long\n" : "too long\n");
    EXPECT_EQ(game.book_tries, BOOK_TRIES_PER_GAME - 1);
  }
  // The setting is global to the process and would otherwise change the output of later tests.
  set_book_messages_as_info_strings(false);
}

TEST_F(BookTest, APartialRecordAtTheEndIsNeitherReadNorChanged) {
  // The start position's key stands only in the trailing partial record.
  const BookRecordBytes partial = encode_book_record(record(START_KEY, {{0, 0, mv("e2", "e4")}}));
  // The 63 bytes hold the complete 53-character key and its terminator but none of the entries,
  // which start at offset 70. A reader that compared keys without first checking for a full record
  // would take this for a match.
  const std::string tail(reinterpret_cast<const char*>(partial.data()), 63);
  write_book({record("other", {{0, 0, mv("d2", "d4")}})}, tail);
  const std::string before = file_bytes();
  EXPECT_EQ(probe(), 0);
  // The probe found nothing, so the ply is set by hand. Without it learn_from_result would have no
  // book move to credit and the check for an unchanged file would prove nothing.
  game.book_last_ply = 0;
  play_one("e2e4");
  learn_from_result(game, BOOK_WIN, WHITE);
  EXPECT_EQ(file_bytes(), before);
}

// Engine White: 1.e4 (book) e5 2.Nf3 (book) Nc6 3.Bb5 (searched, past the
// book's last ply). The other side's records and moves stay as they were.
class BookLearning : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    after_e4_ = key_after({"e2e4"});
    after_e5_ = key_after({"e2e4", "e7e5"});
    after_c6_ = key_after({"e2e4", "e7e5", "g1f3", "b8c6"});
    write_book({record(START_KEY, {{0, 0, mv("d2", "d4")}, {5, 6, mv("e2", "e4")}}),
                record(after_e4_, {{0, 0, mv("e7", "e5")}}),
                record(after_e5_, {{0, 0, mv("g1", "f3")}}),
                record(after_c6_, {{0, 0, mv("f1", "b5")}})});
    // Plies count from 0, so 2.Nf3 is ply 2 and 3.Bb5 is ply 4. The line has to be replayed before
    // book_last_ply is set, because key_after begins a new game, in which that field starts at -1.
    key_after({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
    game.book_last_ply = 2;
  }
  std::string after_e4_, after_e5_, after_c6_;
};

TEST_F(BookLearning, EachResultCreditsTheEnginesBookMoves) {
  struct Case {
    int32_t code;
    uint16_t added_points;
  };
  const std::string original = file_bytes();
  for (const Case c : {Case{BOOK_DRAW, 1}, Case{BOOK_WIN, 2}, Case{BOOK_LOSS, 0}}) {
    {
      // Learning adds to the counts on disk, so the original file is restored before each result.
      // The inner block closes the stream, which flushes it before learn_from_result opens the
      // book.
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out << original;
    }
    learn_from_result(game, c.code, WHITE);
    EXPECT_EQ(entry_at(0, 0), (BookEntry{0, 0, mv("d2", "d4")})) << c.code;
    EXPECT_EQ(entry_at(0, 1), (BookEntry{6, static_cast<uint16_t>(6 + c.added_points), mv("e2", "e4")})) << c.code;
    EXPECT_EQ(entry_at(1, 0), (BookEntry{0, 0, mv("e7", "e5")})) << c.code;
    EXPECT_EQ(entry_at(2, 0), (BookEntry{1, c.added_points, mv("g1", "f3")})) << c.code;
    EXPECT_EQ(entry_at(3, 0), (BookEntry{0, 0, mv("f1", "b5")})) << c.code;
  }
}

TEST_F(BookLearning, AsBlackOnlyBlacksMovesAreCredited) {
  // As Black the engine owns the odd plies. Only ply 1, e7e5, lies within book_last_ply, so it
  // alone gains one game and two points.
  learn_from_result(game, BOOK_WIN, BLACK);
  EXPECT_EQ(entry_at(0, 1), (BookEntry{5, 6, mv("e2", "e4")}));
  EXPECT_EQ(entry_at(1, 0), (BookEntry{1, 2, mv("e7", "e5")}));
  EXPECT_EQ(entry_at(2, 0), (BookEntry{0, 0, mv("g1", "f3")}));
}

TEST_F(BookLearning, NothingWithoutABookMove) {
  // -1 means that the book was not used in this game. Every position of the line still has a
  // record, so this value alone holds the update back.
  game.book_last_ply = -1;
  const std::string before = file_bytes();
  learn_from_result(game, BOOK_WIN, WHITE);
  EXPECT_EQ(file_bytes(), before);
}

TEST_F(BookLearning, MovesTakenBackAreNotCredited) {
  // The book chose 2.Nf3, which was then taken back.
  ASSERT_EQ(undo_move(game), 0);
  // Three undos remove plies 4, 3 and 2, which leaves 1.e4 e5. Learning covers only plies still in
  // the game, so e2e4 goes from 5 games and 6 points to 6 and 8, while g1f3 stays at zero.
  ASSERT_EQ(undo_move(game), 0);
  ASSERT_EQ(undo_move(game), 0);
  ASSERT_EQ(game.last_ply, 1);
  learn_from_result(game, BOOK_WIN, WHITE);
  EXPECT_EQ(entry_at(0, 1), (BookEntry{6, 8, mv("e2", "e4")}));
  EXPECT_EQ(entry_at(2, 0), (BookEntry{0, 0, mv("g1", "f3")}));
}

TEST_F(BookLearning, TheFirstRecordOfAKeyIsTheOneUpdated) {
  // This book replaces the fixture's and has no record for the position before 2.Nf3. That ply is
  // passed over and the result still reaches the first one.
  write_book({record(START_KEY, {{0, 0, mv("e2", "e4")}}), record(START_KEY, {{0, 0, mv("e2", "e4")}})});
  learn_from_result(game, BOOK_DRAW, WHITE);
  EXPECT_EQ(entry_at(0, 0), (BookEntry{1, 1, mv("e2", "e4")}));
  EXPECT_EQ(entry_at(1, 0), (BookEntry{0, 0, mv("e2", "e4")}));
}

TEST_F(BookLearning, TheResultCommandLearns) {
  XboardState state;
  state.engine_side = WHITE;
  // The bare result names no outcome and credits nothing. Only the second command counts, as one
  // win: one game and two points for each of White's two book moves.
  char input[] = "result\nresult 1-0 {White mates}\n";
  std::FILE* in = fmemopen(input, std::strlen(input), "r");
  ASSERT_NE(in, nullptr);
  run_command_loop(test_engine(), state, in);
  std::fclose(in);
  EXPECT_EQ(entry_at(0, 1), (BookEntry{6, 8, mv("e2", "e4")}));  // credited once
  EXPECT_EQ(entry_at(2, 0), (BookEntry{1, 2, mv("g1", "f3")}));
}

TEST_F(BookTest, CountsStopAtTheirLimits) {
  struct Case {
    BookEntry before;
    int32_t code;
    BookEntry after;
  };
  const uint16_t e4 = mv("e2", "e4");
  // Games and points stop separately at the top of uint16_t. Points grow only while they are below
  // 65534: 65533 + 2 gives 65535, but 65534 stays put even for a draw, whose single point would
  // fit. The same limit for both results keeps a win's two points from wrapping to zero.
  const Case cases[] = {
      {{65535, 100, e4}, BOOK_DRAW, {65535, 101, e4}},
      {{65534, 65533, e4}, BOOK_WIN, {65535, 65535, e4}},
      {{65535, 65535, e4}, BOOK_WIN, {65535, 65535, e4}},
      {{65000, 65534, e4}, BOOK_DRAW, {65001, 65534, e4}},
      {{65000, 65532, e4}, BOOK_WIN, {65001, 65534, e4}},
  };
  for (const Case& c : cases) {
    start_new_game();
    write_book({record(START_KEY, {c.before})});
    play_one("e2e4");
    game.book_last_ply = 0;
    learn_from_result(game, c.code, WHITE);
    EXPECT_EQ(entry_at(0, 0), c.after) << c.before.games << " " << c.before.points;
  }
}

TEST_F(BookTest, LearningUsesTheSameEnPassantSquareAsLookups) {
  // The key ends in the en passant square d6. Learning runs after the capture has been played and
  // has to rebuild the key of the earlier position with that same square, or it would not find the
  // record.
  const std::string key = key_after({"e2e4", "a7a6", "e4e5", "d7d5"});
  ASSERT_EQ(key.substr(key.size() - 3), " d6");
  const uint16_t exd6 = mv("e5", "d6", EN_PASSANT);
  write_book({record(key, {{0, 0, exd6}})});
  MoveList list;
  ASSERT_EQ(probe(list), 1);
  EXPECT_EQ(list[0] & MOVE_MASK, exd6);
  EXPECT_EQ(game.book_last_ply, 4);
  ASSERT_EQ(play_one("e5d6"), PLAY_OK);
  learn_from_result(game, BOOK_WIN, WHITE);
  EXPECT_EQ(entry_at(0, 0), (BookEntry{1, 2, exd6}));
}

// Each update reads, changes and rewrites the same record. If two processes overlapped in that,
// one result would overwrite the other and the totals would fall short of 3 * 150 = 450.
TEST_F(BookTest, TwoEnginesLearningAtOnceLoseNoUpdate) {
  write_book({record(START_KEY, {{0, 0, mv("e2", "e4")}})});
  play_one("e2e4");
  game.book_last_ply = 0;
  constexpr int32_t ENGINES = 3;
  constexpr int32_t RESULTS_EACH = 150;
  std::vector<pid_t> engines;
  for (int32_t e = 0; e < ENGINES; ++e) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int32_t i = 0; i < RESULTS_EACH; ++i) learn_from_result(game, BOOK_DRAW, WHITE);
      // _exit ends the child without running the test framework's remaining code or flushing stdio
      // buffers copied from the parent, which could print output twice.
      _exit(0);
    }
    engines.push_back(child);
  }
  for (pid_t child : engines) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(entry_at(0, 0), (BookEntry{ENGINES * RESULTS_EACH, ENGINES * RESULTS_EACH, mv("e2", "e4")}));
  // An unchanged size shows that every update was written in place and none was appended.
  EXPECT_EQ(file_bytes().size(), static_cast<size_t>(BOOK_RECORD_SIZE));
}

TEST(ResultCommand, CodesFromTheEnginesSide) {
  struct Case {
    const char* text;
    int32_t engine_side;
    int32_t code;
  };
  // Text that begins with neither 1-0 nor 1/2-1/2 counts as a win for Black. So * and a bare 1/2
  // are a loss when the engine is White, and * is a win when it is Black.
  const Case cases[] = {
      {"1/2-1/2 {Draw}", WHITE, BOOK_DRAW}, {"1/2-1/2", BLACK, BOOK_DRAW},
      {"1-0 {White mates}", WHITE, BOOK_WIN}, {"1-0", BLACK, BOOK_LOSS},
      {"0-1", WHITE, BOOK_LOSS}, {"0-1", BLACK, BOOK_WIN},
      {"*", WHITE, BOOK_LOSS}, {"*", BLACK, BOOK_WIN},
      {"1/2", WHITE, BOOK_LOSS},
  };
  for (const Case& c : cases) EXPECT_EQ(result_code(c.text, c.engine_side), c.code) << c.text << " " << c.engine_side;
}

TEST(ResultCommand, HasNoReplyAndLeavesAnUnusedBookAlone) {
  char pattern[] = "/tmp/trevask-book-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const BookRecordBytes bytes = encode_book_record(record(START_KEY, {{0, 0, mv("e2", "e4")}}));
  {
    std::ofstream out(dir + "/Trevask.bo2", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), BOOK_RECORD_SIZE);
  }
  // In force mode the engine does not search, so it never asks the book and the result has no book
  // move to credit. Running in dir makes it find the book there under its default name.
  const ProcessResult r = run_engine("force\ne2e4\nresult 1-0\nresult\nping 1\n", {}, dir);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> lines = split_lines(r.output);
  // Exactly two lines with the pong last show that neither result command printed anything.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "pong 1");
  std::ifstream in(dir + "/Trevask.bo2", std::ios::binary);
  const std::string after(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(after, std::string(reinterpret_cast<const char*>(bytes.data()), BOOK_RECORD_SIZE));
  std::filesystem::remove_all(dir);
}

}  // namespace
