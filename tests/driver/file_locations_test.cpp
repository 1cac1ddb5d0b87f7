// Where the engine looks for its files: an installation found from the
// running binary's own place, and the user's configuration directory.
#include "driver/file_locations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

class InstallLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/trevask-layout-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    root_ = path;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string make(const std::string& directory) {
    fs::create_directories(root_ + "/" + directory);
    return root_ + "/" + directory;
  }
  // The layout of a default installation whose configured data directory
  // is <root>/configured.
  InstallLayout layout() const { return {"bin", "share", root_ + "/configured"}; }

  std::string root_;
};

TEST_F(InstallLayoutTest, AnInstalledBinaryFindsTheDataDirectoryBesideItsOwn) {
  const std::string data = make("prefix/share/trevask");
  make("configured/trevask");
  EXPECT_TRUE(runs_installed(root_ + "/prefix/bin/trevask", layout()));
  EXPECT_EQ(installed_data_directory(root_ + "/prefix/bin/trevask", layout()), data);
  // A prefix whose data directory is missing: the configured one.
  EXPECT_EQ(installed_data_directory(root_ + "/other/bin/trevask", layout()), root_ + "/configured/trevask");
}

TEST_F(InstallLayoutTest, ABinaryOutsideABinaryDirectoryIsNotInstalled) {
  // The build tree, even with an installation's files where they would be.
  make("build/share/trevask");
  make("configured/trevask");
  for (const std::string& executable : {root_ + "/build/release/trevask", root_ + "/build/trevask"}) {
    EXPECT_FALSE(runs_installed(executable, layout())) << executable;
    EXPECT_EQ(installed_data_directory(executable, layout()), "") << executable;
  }
}

TEST_F(InstallLayoutTest, NoDataDirectoryAnywhereGivesNone) {
  EXPECT_TRUE(runs_installed(root_ + "/prefix/bin/trevask", layout()));
  EXPECT_EQ(installed_data_directory(root_ + "/prefix/bin/trevask", layout()), "");
}

TEST_F(InstallLayoutTest, AnEngineThatCannotTellWhereItIsTakesTheConfiguredPlace) {
  EXPECT_TRUE(runs_installed("", layout()));
  EXPECT_EQ(installed_data_directory("", layout()), "");
  make("configured/trevask");
  EXPECT_EQ(installed_data_directory("", layout()), root_ + "/configured/trevask");
}

TEST_F(InstallLayoutTest, OtherLayouts) {
  // A binary directory of two levels, and data directories given in full.
  const std::string data = make("prefix/lib/data/trevask");
  const InstallLayout deep = {"games/bin", "lib/data", root_ + "/configured"};
  EXPECT_EQ(installed_data_directory(root_ + "/prefix/games/bin/trevask", deep), data);
  EXPECT_FALSE(runs_installed(root_ + "/prefix/bin/trevask", deep));
  const InstallLayout absolute = {root_ + "/usr/games", root_ + "/prefix/lib/data", root_ + "/configured"};
  EXPECT_EQ(installed_data_directory(root_ + "/usr/games/trevask", absolute), data);
  EXPECT_FALSE(runs_installed(root_ + "/usr/bin/trevask", absolute));
}

TEST(UserConfiguration, XdgConfigHomeElseHomeDotConfig) {
  EXPECT_EQ(user_configuration_file("/x/config", "/home/u"), "/x/config/trevask/trevask.cfg");
  EXPECT_EQ(user_configuration_file("/x/config/", "/home/u"), "/x/config/trevask/trevask.cfg");
  // Unset, empty and relative values of XDG_CONFIG_HOME are not used.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"})
    EXPECT_EQ(user_configuration_file(xdg, "/home/u"), "/home/u/.config/trevask/trevask.cfg");
  EXPECT_EQ(user_configuration_file(nullptr, nullptr), "");
  EXPECT_EQ(user_configuration_file("", ""), "");
}

TEST(UserStateDirectory, XdgStateHomeElseHomeDotLocalState) {
  EXPECT_EQ(user_state_directory("/x/state", "/home/u"), "/x/state/trevask");
  EXPECT_EQ(user_state_directory("/x/state/", "/home/u"), "/x/state/trevask");
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/state"})
    EXPECT_EQ(user_state_directory(xdg, "/home/u"), "/home/u/.local/state/trevask");
  EXPECT_EQ(user_state_directory(nullptr, nullptr), "");
  EXPECT_EQ(user_state_directory("", ""), "");
}

TEST(NumberedGameLog, TheFirstHasNoNumber) {
  const std::pair<int32_t, std::string> cases[] = {{1, "trevask.log"}, {2, "trevask-2.log"}, {13, "trevask-13.log"}};
  for (const auto& [number, name] : cases) EXPECT_EQ(numbered_game_log(number), name) << number;
}

TEST(EngineFilesHere, TheTestBinaryIsNoInstalledEngine) {
  // The build tree's binaries use their working directory alone.
  const EngineFiles files = find_engine_files();
  EXPECT_FALSE(files.installed);
  EXPECT_EQ(files.data_directory, "");
  EXPECT_EQ(files.user_configuration, "");
  EXPECT_EQ(files.log, "trevask.log");
  EXPECT_TRUE(files.book_learns);
  EXPECT_EQ(absolute_file_name(files, "x.cfg"), files.working_directory + "/x.cfg");
}

}  // namespace
