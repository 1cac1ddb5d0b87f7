// The default opening book, as the quick start sets it up: the engine's
// first moves come from it, each with the book's thinking line, and new
// games open in varied ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/support/engine_process.h"
#include "tests/support/interactive_engine.h"

namespace {

#ifdef TREVASK_SANITIZED
constexpr int32_t SLOWDOWN = 6;
#else
constexpr int32_t SLOWDOWN = 1;
#endif

// The build writes the default book beside the engine.
std::filesystem::path default_book() {
  return std::filesystem::path(TREVASK_ENGINE_PATH).parent_path() / "default-book.bo2";
}

const std::regex BOOK_LINE("2   0   100       0 ([a-h][1-8][a-h][1-8]) ");

bool is_move(const std::string& line) { return line.rfind("move ", 0) == 0; }

TEST(DefaultBook, FirstMovesComeFromItAndNewGamesVary) {
  if (!std::filesystem::exists(default_book())) GTEST_SKIP() << "no default book built (pgn-extract missing)";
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
  // Five first moves of equal weight: twelve games all alike would be a
  // one-in-fifty-million chance.
  EXPECT_GE(openings.size(), 2u);
}

}  // namespace
