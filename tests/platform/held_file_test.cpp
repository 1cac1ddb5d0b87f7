// Holding a file with an advisory lock: what is held, what is left alone,
// and that looking never changes anything.
#include "platform/held_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/engine_process.h"

namespace fs = std::filesystem;

namespace {

class HeldFileTest : public ::testing::Test {
 protected:
  void SetUp() override { directory_ = make_scratch_directory(); }
  void TearDown() override { fs::remove_all(directory_); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  std::string directory_;
};

struct HoldCase {
  const char* name;
  // Makes what stands at the path before the file is held.
  std::function<void(const std::string& path)> prepare;
  HoldOutcome outcome;
  bool file_afterwards;  // a regular file stands at the path after holding
};

const std::string OLD_TEXT = "1.   e4 ({})\n";

void write_old(const std::string& path) { std::ofstream(path) << OLD_TEXT; }

TEST_F(HeldFileTest, EachKindOfNameAndWhatHoldingAndProbingDo) {
  HeldFile other;  // the holder of the "held elsewhere" case
  const HoldCase cases[] = {
      {"missing", [](const std::string&) {}, HoldOutcome::HELD, true},
      {"old log", write_old, HoldOutcome::HELD, true},
      {"held elsewhere",
       [&other](const std::string& p) {
         other = hold_file(p);
         ASSERT_EQ(other.outcome, HoldOutcome::HELD);
         std::fputs(OLD_TEXT.c_str(), other.stream);
         std::fflush(other.stream);
       },
       HoldOutcome::HELD_ELSEWHERE, true},
      {"directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, HoldOutcome::IN_THE_WAY,
       false},
      // Opening a FIFO for writing waits for a reader unless told not to.
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, HoldOutcome::IN_THE_WAY, false},
      {"dangling link",
       [](const std::string& p) { ASSERT_EQ(symlink("no-such-directory/x.log", p.c_str()), 0); },
       HoldOutcome::IN_THE_WAY, false},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path(std::string(c.name) + ".log");
    c.prepare(file);
    struct stat before;
    const bool existed = lstat(file.c_str(), &before) == 0;
    const std::string text_before = existed && S_ISREG(before.st_mode) ? read_file(file) : "";

    // Looking first: nothing is created, emptied or kept locked.
    EXPECT_EQ(probe_file(file), c.outcome);
    struct stat after_probe;
    EXPECT_EQ(lstat(file.c_str(), &after_probe) == 0, existed);
    if (existed && S_ISREG(before.st_mode)) {
      EXPECT_EQ(read_file(file), text_before);
    }

    HeldFile held = hold_file(file);
    EXPECT_EQ(held.outcome, c.outcome);
    EXPECT_EQ(held.stream != nullptr, c.outcome == HoldOutcome::HELD);
    struct stat after;
    EXPECT_EQ(stat(file.c_str(), &after) == 0 && S_ISREG(after.st_mode), c.file_afterwards);
    if (c.outcome == HoldOutcome::HELD) {
      // Emptied, written, and held against a second holder until closed.
      EXPECT_EQ(read_file(file), "");
      std::fputs("mine\n", held.stream);
      std::fflush(held.stream);
      EXPECT_EQ(hold_file(file).outcome, HoldOutcome::HELD_ELSEWHERE);
      EXPECT_EQ(probe_file(file), HoldOutcome::HELD_ELSEWHERE);
      EXPECT_EQ(read_file(file), "mine\n");
      std::fclose(held.stream);
      HeldFile again = hold_file(file);
      EXPECT_EQ(again.outcome, HoldOutcome::HELD);
      if (again.stream != nullptr) std::fclose(again.stream);
    } else if (c.outcome == HoldOutcome::HELD_ELSEWHERE) {
      EXPECT_EQ(read_file(file), OLD_TEXT);
    }
  }
  if (other.stream != nullptr) std::fclose(other.stream);
}

TEST_F(HeldFileTest, NoFileWhereItsDirectoryIsMissing) {
  const std::string file = path("missing/trevask.log");
  EXPECT_EQ(probe_file(file), HoldOutcome::CANNOT_CREATE);
  EXPECT_EQ(hold_file(file).outcome, HoldOutcome::CANNOT_CREATE);
  EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(HeldFileTest, PrivateDirectoriesAreMadeWithTheirParents) {
  const std::string nested = path("state/trevask");
  ASSERT_TRUE(make_private_directories(nested));
  for (const std::string& made : {path("state"), nested}) {
    struct stat status;
    ASSERT_EQ(stat(made.c_str(), &status), 0) << made;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
  }
  EXPECT_TRUE(make_private_directories(nested));  // already there
  // A file in the way of a parent: no one can make the directory, root included.
  std::ofstream(path("file")) << "x";
  EXPECT_FALSE(make_private_directories(path("file/trevask")));
}

}  // namespace
