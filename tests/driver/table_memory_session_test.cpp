// A table size that memory cannot hold, asked for through each protocol of
// the real process: the engine is started with its address space limited, so
// that the table asked for cannot be had. It must make a smaller one, say so
// (xboard, which sends its memory before every game, once for the same
// size), and go on playing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/slowdown.h"

namespace {

constexpr int32_t REPLY_MS = 30000 * SLOWDOWN;
// The engine's address space: some 55 MB at its start, so room for a table
// of 512 MB and its threads, but not for the 2 GB asked for.
constexpr int32_t ADDRESS_SPACE_KB = 600 * 1024;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ADDRESS_SPACE_IS_OURS = false;  // the sanitizers reserve huge shadow areas
#else
constexpr bool ADDRESS_SPACE_IS_OURS = true;
#endif

struct ShortMemoryCase {
  const char* protocol;
  const char* configuration;       // trevask.cfg, when not empty
  std::vector<std::string> lines;  // sent one by one; "<" + prefix waits for a line starting with it
  std::string told;                // the one line that tells of the smaller table (a pattern)
  std::string played;              // the prefix of the answer of the search that follows
};

TEST(TableMemorySession, ASizeMemoryCannotHoldGivesASmallerTableToldOnce) {
  if (!ADDRESS_SPACE_IS_OURS) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
  const ShortMemoryCase cases[] = {
      {"UCI", "",
       {"uci", "<uciok", "setoption name Hash value 2048", "isready", "<readyok",
        "position startpos", "go depth 5", "<bestmove"},
       "^info string Hash 2048 MB: memory is short, ([0-9]+) MB used$",
       "bestmove "},
      {"xboard", "",
       {"xboard", "protover 2", "<feature", "memory 2048", "memory 2048", "ping 1", "<pong", "new", "sd 5", "go",
        "<move"},
       "^telluser memory 2048 MB: memory is short, ([0-9]+) MB used$",
       "move "},
      {"trevask.cfg", "HASHTABLE=27\n",  // 2^27 entries, 2048 MB
       {"uci", "<uciok", "position startpos", "go depth 5", "<bestmove"},
       "^HASHTABLE 27: memory is short, 2\\^[0-9]+ entries \\(([0-9]+) MB\\) used$",
       "bestmove "},
  };
  for (const ShortMemoryCase& c : cases) {
    const std::string directory = make_scratch_directory();
    const std::string program = directory + "/limited-engine";
    std::ofstream(program) << "#!/bin/sh\nulimit -v " << ADDRESS_SPACE_KB << "\nexec '" << TREVASK_ENGINE_PATH
                           << "' \"$@\"\n";
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    if (c.configuration[0] != '\0') std::ofstream(directory + "/trevask.cfg") << c.configuration;
    {
      InteractiveEngine engine(program, directory, {});
      for (const std::string& line : c.lines) {
        if (line[0] == '<')
          ASSERT_NE(engine.read_starting_with(line.substr(1), REPLY_MS), "") << c.protocol << ": no " << line;
        else
          engine.send(line);
      }
      const std::regex told(c.told);
      int32_t times_told = 0;
      for (const std::string& line : engine.lines()) {
        std::smatch size;
        if (!std::regex_match(line, size, told)) continue;
        ++times_told;
        // Smaller than asked, and a table all the same.
        const int32_t megabytes = std::stoi(size[1]);
        EXPECT_GE(megabytes, 1) << c.protocol;
        EXPECT_LT(megabytes, 2048) << c.protocol;
      }
      EXPECT_EQ(times_told, 1) << c.protocol;
      EXPECT_EQ(engine.lines().back().rfind(c.played, 0), 0u) << c.protocol << ": " << engine.lines().back();
      engine.send("quit");
      EXPECT_EQ(engine.finish(REPLY_MS), 0) << c.protocol;
    }
    std::filesystem::remove_all(directory);
  }
}

}  // namespace
