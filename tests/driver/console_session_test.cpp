// Games typed at the engine's real standard input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

// Output lines after the banner.
std::vector<std::string> session(const std::string& input, const std::string& directory = "") {
  const ProcessResult result = run_engine(input, {}, directory);
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> lines = split_lines(result.output);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

TEST(ConsoleSession, ForcedGameEndingInMate) {
  EXPECT_EQ(session("xboard\nprotover 2\nnew\nforce\nf2f3\ne7e5\ng2g4\nd8h4\n"),
            (std::vector<std::string>{
                "feature myname=\"Trevask 0.01a\" name=1 ping=1 analyze=1 ics=1 done=1",
                "0-1 {Black mates}"}));
}

TEST(ConsoleSession, RejectedMovesAndCommands) {
  EXPECT_EQ(session("force\nundo\ne2e5\nnf3\nremove\nnew\nforce\nh2h4\ng7g5\nh4g5\n"
                    "a7a6\ng5g6\nb7b6\ng6h7\nc7c6\nh7g8\nh7g8=k\nh7g8q\nprint\n"),
            (std::vector<std::string>{"Error (command not legal now): undo",
                                      "Illegal move: E2E5",
                                      "Error (unknown command): NF3",
                                      "Error (command not legal now): remove",
                                      "Illegal move (promote?): H7G8",
                                      "Illegal move (promote?): H7G8=K",
                                      "TCFDRFdT",
                                      "...PPP..",
                                      "PPP.....",
                                      "........",
                                      "........",
                                      "........",
                                      "ppppppp.",
                                      "tcfdrfct"}));
}

TEST(ConsoleSession, ClaimsDrawsAndPlayGoesOn) {
  EXPECT_EQ(session("force\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\nping 9\n"),
            (std::vector<std::string>{"1/2-1/2 {Triple repetition}", "pong 9"}));
}

TEST(ConsoleSession, UndoRemoveAndNew) {
  EXPECT_EQ(session("force\ne2e4\nremove\ne2e4\ne7e5\nundo\nundo\nundo\nnew\nprint\n"),
            (std::vector<std::string>{"Error (command not legal now): remove",
                                      "Error (command not legal now): undo", "TCFDRFCT",
                                      "PPPPPPPP", "........", "........", "........", "........",
                                      "pppppppp", "tcfdrfct"}));
}

TEST(ConsoleSession, PositionFileByTheNameAsTyped) {
  char directory[] = "/tmp/trevask-session-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string dir = directory;
  std::ofstream(dir + "/Endgame.pos") << "b\nre1\npe2\nn\nrh8\n";
  std::ofstream(dir + "/UPPER.POS") << "b\nrh1\nn\nra8\n";
  std::ofstream(dir + "/broken.pos") << "b\nre1\n";
  EXPECT_EQ(session("position Endgame.pos\nprint\nposition upper.pos\nprint\nposition broken.pos\n"
                    "position missing.pos\nping 1\n",
                    dir),
            (std::vector<std::string>{".......R", "........", "........", "........",
                                      "........", "........", "....p...", "....r...",
                                      "R.......", "........", "........", "........",
                                      "........", "........", "........", ".......r",
                                      "Erreur", "Quel Fichier?!", "pong 1"}));
  std::remove((dir + "/Endgame.pos").c_str());
  std::remove((dir + "/UPPER.POS").c_str());
  std::remove((dir + "/broken.pos").c_str());
  rmdir(directory);
}

}  // namespace
