// Book files through the real process: the start-up report names the book
// in use with its kind, or why it is refused; an xboard game plays from a
// polyglot book named by BOOK, by -b or by its content alone, and learns
// nothing into it; a FIFO named as the book or the configuration holds
// nothing up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "driver/book.h"
#include "tests/support/engine_process.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/polyglot_fixture.h"
#include "tests/support/slowdown.h"

namespace {

constexpr int32_t REPLY_MS = 10000 * SLOWDOWN;

// A working directory with files: "FIFO" makes a FIFO of that name,
// "POLYGLOT" writes the small polyglot book, "CUT POLYGLOT" that book less
// its last three bytes.
class Directory {
 public:
  explicit Directory(const std::vector<std::pair<std::string, std::string>>& files) : path_(make_scratch_directory()) {
    for (const auto& [name, contents] : files) {
      const std::string path = path_ + "/" + name;
      if (contents == "FIFO") {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        continue;
      }
      const std::string book = small_polyglot_book();
      std::ofstream(path, std::ios::binary)
          << (contents == "POLYGLOT" ? book : contents == "CUT POLYGLOT" ? book.substr(0, book.size() - 3) : contents);
    }
  }
  ~Directory() { std::filesystem::remove_all(path_); }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  const std::string& path() const { return path_; }
  std::string bytes(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

TEST(BookReport, HelpNamesTheBookInUseOrWhyItIsRefused) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> arguments;
    std::vector<std::string> lines;  // lines of the report, DIR standing for the directory
  };
  const Case cases[] = {
      {{{"trevask.cfg", "BOOK = book.bin\n"}, {"book.bin", "POLYGLOT"}},
       {},
       {"  opening book   DIR/book.bin (a polyglot book of 5 entries: read only, no learning)", "problems: none"}},
      // The option overrides the file.
      {{{"trevask.cfg", "BOOK = cut.bin\n"}, {"book.bin", "POLYGLOT"}, {"cut.bin", "CUT POLYGLOT"}},
       {"-bbook.bin"},
       {"  opening book   DIR/book.bin (a polyglot book of 5 entries: read only, no learning)", "problems: none"}},
      // Named by its content: a polyglot book under the engine's own name.
      {{{"Trevask.bo2", "POLYGLOT"}},
       {},
       {"  opening book   DIR/Trevask.bo2 (a polyglot book of 5 entries: read only, no learning)"}},
      {{{"trevask.cfg", "BOOK = cut.bin\n"}, {"cut.bin", "CUT POLYGLOT"}},
       {},
       {"  opening book   DIR/cut.bin (refused: neither the engine's book nor a polyglot book: 77 bytes are not a "
        "whole number of 16-byte polyglot entries (a book cut short?); the engine plays without a book)",
        "  opening book DIR/cut.bin refused: neither the engine's book nor a polyglot book: 77 bytes are not a whole "
        "number of 16-byte polyglot entries (a book cut short?)"}},
      {{{"pipe", "FIFO"}},
       {"-bpipe"},
       {"  opening book   DIR/pipe (refused: not a regular file: a FIFO; the engine plays without a book)",
        "  opening book DIR/pipe refused: not a regular file: a FIFO"}},
      {{{"Trevask.bo2", "FIFO"}},
       {},
       {"  opening book   DIR/Trevask.bo2 (refused: not a regular file: a FIFO; the engine plays without a book)"}},
      {{{"trevask.cfg", "BOOK = missing.bin\n"}},
       {},
       {"  opening book   DIR/missing.bin (not found: No such file or directory; the engine plays without a book)",
        "  opening book DIR/missing.bin (BOOK) not found: No such file or directory"}},
      {{{"trevask.cfg", "BOOK =\n"}, {"Trevask.bo2", "POLYGLOT"}},
       {},
       {"  opening book   none: BOOK names no file (the engine plays without a book)", "problems: none"}},
      {{{"trevask.cfg", "FIFO"}},
       {},
       {"  trevask.cfg cannot be read (not a regular file: a FIFO): every setting has its default"}},
  };
  for (const Case& c : cases) {
    const Directory directory(c.files);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--help");
    const ProcessResult result = run_engine("", arguments, directory.path());
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = split_lines(result.output);
    for (std::string expected : c.lines) {
      expected = std::regex_replace(expected, std::regex("DIR"), directory.path());
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
          << "no line: " << expected << "\n" << result.output;
    }
  }
}

bool is_move(const std::string& line) { return line.rfind("move ", 0) == 0; }

// An xboard game's first move: from the book (its thinking line, depth 2,
// score 0 and no nodes, before the move) or searched; the result learnt
// into no polyglot book; the engine answers and ends at once, whatever the
// book is.
TEST(BookSession, XboardGamesWithEveryKindOfBookFile) {
  const std::regex book_line("2 +0 +[0-9]+ +0 (e2e4|d2d4) ");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> arguments;
    bool from_book;
    const char* unchanged;  // a file the game must leave as it was
  };
  const Case cases[] = {
      {"BOOK names a polyglot book", {{"trevask.cfg", "BOOK = book.bin\n"}, {"book.bin", "POLYGLOT"}}, {}, true,
       "book.bin"},
      {"-b names a polyglot book", {{"book.bin", "POLYGLOT"}}, {"-bbook.bin"}, true, "book.bin"},
      {"a polyglot book under the engine's own name", {{"Trevask.bo2", "POLYGLOT"}}, {}, true, "Trevask.bo2"},
      {"a polyglot book cut short", {{"Trevask.bo2", "CUT POLYGLOT"}}, {}, false, "Trevask.bo2"},
      {"-b names a FIFO", {{"pipe", "FIFO"}}, {"-bpipe"}, false, nullptr},
      {"BOOK names a FIFO", {{"trevask.cfg", "BOOK = pipe\n"}, {"pipe", "FIFO"}}, {}, false, nullptr},
      {"the book found is a FIFO", {{"Trevask.bo2", "FIFO"}}, {}, false, nullptr},
      {"the configuration is a FIFO", {{"trevask.cfg", "FIFO"}, {"Trevask.bo2", "POLYGLOT"}}, {}, true, nullptr},
  };
  for (const Case& c : cases) {
    const Directory directory(c.files);
    const std::string before = c.unchanged != nullptr ? directory.bytes(c.unchanged) : "";
    InteractiveEngine engine(directory.path(), c.arguments);
    for (const char* line : {"xboard", "protover 2", "post", "new", "st 1", "go"}) engine.send(line);
    const std::string move = engine.read_until(is_move, REPLY_MS);
    ASSERT_FALSE(move.empty()) << c.name;
    const std::string& before_move = engine.lines()[engine.lines().size() - 2];
    EXPECT_EQ(std::regex_search(before_move, book_line), c.from_book) << c.name << ": " << before_move;
    engine.send("result 1-0 {White wins}");
    engine.send("ping 7");
    EXPECT_EQ(engine.read_starting_with("pong", REPLY_MS), "pong 7") << c.name;
    engine.send("quit");
    EXPECT_EQ(engine.finish(REPLY_MS), 0) << c.name;
    if (c.unchanged != nullptr) {
      EXPECT_EQ(directory.bytes(c.unchanged), before) << c.name << ": the game was learnt into " << c.unchanged;
    }
  }
}

}  // namespace
