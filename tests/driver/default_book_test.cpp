// The default opening book, as the quick start sets it up: the engine's
// first moves come from it, each with the book's thinking line, and new
// games open in varied ways.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "board/notation.h"
#include "driver/book.h"
#include "tests/support/engine_process.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/slowdown.h"

namespace {

// The build writes the default book beside the engine.
std::filesystem::path default_book() {
  return std::filesystem::path(TREVASK_ENGINE_PATH).parent_path() / "default-book.bo2";
}

// Depth 2, score 0, the lookup's time (well under a second) and no nodes.
const std::regex BOOK_LINE("2   0 +[0-9]{1,2}       0 ([a-h][1-8][a-h][1-8]) ");

bool is_move(const std::string& line) { return line.rfind("move ", 0) == 0; }

// The first moves the default book offers, whichever source it was built
// from, and the chance that twelve games would all open alike by its
// weights.
struct FirstMoves {
  std::set<std::string> moves;
  double all_alike = 1.0;
};

FirstMoves default_first_moves() {
  FirstMoves first;
  set_book_path(default_book().string());
  BookRecord record;
  const bool found = read_book_record("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -", record);
  set_book_path(DEFAULT_BOOK_FILE);
  if (!found) return first;
  std::array<int8_t, BOOK_MAX_SLOTS> slots;
  const double total = book_slots(record, slots);
  first.all_alike = 0.0;
  for (int32_t i = 0; i < book_entries_in_use(record); ++i) {
    const BookEntry& entry = record.entries[static_cast<size_t>(i)];
    first.moves.insert(format_move(entry.move));
    first.all_alike += std::pow(book_entry_weight(entry) / total, 12);
  }
  return first;
}

TEST(DefaultBook, FirstMovesComeFromItAndNewGamesVary) {
  if (!std::filesystem::exists(default_book())) GTEST_SKIP() << "no default book built (gnuchess-book and pgn-extract missing)";
  const FirstMoves offered = default_first_moves();
  ASSERT_GE(offered.moves.size(), 2u) << "the default book offers one first move or none";
  // Below this the test's last check could fail by chance.
  ASSERT_LT(offered.all_alike, 1e-4);
  const std::string directory = make_scratch_directory();
  std::filesystem::copy_file(default_book(), std::filesystem::path(directory) / "Trevask.bo2");
  std::set<std::string> openings;
  {
    InteractiveEngine engine(directory);
    engine.send("post");
    for (int32_t game = 0; game < 12; ++game) {
      engine.send("new");
      engine.send("go");
      const std::string move = engine.read_until(is_move, 5000 * SLOWDOWN);
      ASSERT_FALSE(move.empty()) << "game " << game;
      const std::string& before = engine.lines()[engine.lines().size() - 2];
      std::smatch m;
      ASSERT_TRUE(std::regex_match(before, m, BOOK_LINE)) << before;
      EXPECT_EQ(m[1].str(), move.substr(5));
      EXPECT_EQ(offered.moves.count(move.substr(5)), 1u) << move;
      openings.insert(move.substr(5));
    }
    // As Black, the reply to 1.e4 comes from the book too.
    engine.send("new");
    engine.send("e2e4");
    const std::string reply = engine.read_until(is_move, 5000 * SLOWDOWN);
    ASSERT_FALSE(reply.empty());
    EXPECT_TRUE(std::regex_match(engine.lines()[engine.lines().size() - 2], BOOK_LINE));
    engine.send("quit");
    EXPECT_EQ(engine.finish(5000), 0);
  }
  std::filesystem::remove_all(directory);
  EXPECT_GE(openings.size(), 2u);
}

// An analysis searches the position itself, even the initial one that the
// book knows: thinking lines of a growing depth, never the book's line.
TEST(DefaultBook, AnalysisSearchesWhatTheBookKnows) {
  if (!std::filesystem::exists(default_book())) GTEST_SKIP() << "no default book built (gnuchess-book and pgn-extract missing)";
  const std::string directory = make_scratch_directory();
  std::filesystem::copy_file(default_book(), std::filesystem::path(directory) / "Trevask.bo2");
  {
    InteractiveEngine engine(directory);
    for (const char* line : {"xboard", "new", "post", "analyze"}) engine.send(line);
    const std::regex deep_line("([5-9]|[1-9][0-9]) +-?[0-9]+ +[0-9]+ +[1-9][0-9]* [a-h][1-8][a-h][1-8] .*");
    const std::string deep = engine.read_until(
        [&](const std::string& line) { return std::regex_match(line, deep_line); }, 10000 * SLOWDOWN);
    EXPECT_FALSE(deep.empty()) << "no thinking line of depth 5 or more";
    engine.send("exit");
    engine.send("quit");
    EXPECT_EQ(engine.finish(5000), 0);
    for (const std::string& line : engine.lines()) {
      EXPECT_FALSE(std::regex_match(line, BOOK_LINE)) << line;
      EXPECT_NE(line.rfind("move ", 0), 0u) << line;
    }
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
