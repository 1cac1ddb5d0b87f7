// Games typed at the engine's real standard input.
#include <gtest/gtest.h>

#include <sys/stat.h>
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
  // The engine runs in the given directory, so sessions can name their files relative to it.
  const ProcessResult result = run_engine(input, {}, directory);
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> lines = split_lines(result.output);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

TEST(ConsoleSession, ForcedGameEndingInMate) {
  EXPECT_EQ(session("xboard\nprotover 2\nnew\nforce\nf2f3\ne7e5\ng2g4\nd8h4\n"),
            (std::vector<std::string>{
                "feature myname=\"Trevask 0.01a\" setboard=1 memory=1 smp=1 egt=\"gaviota\" sigint=0 ping=1 name=1 analyze=1 ics=1 "
                "variants=\"normal,fischerandom\" done=1",
                "0-1 {Black mates}"}));
}

// The pawn goes from h2 over h4, g5, g6 and h7 and takes on g8. There it must name a piece: the
// bare move and =k are refused, and h7g8q is accepted in silence. The board is printed from the
// eighth rank down with Black in capitals, so the small d in its first line is the new white
// queen.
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

// After eight moves the starting position stands for the third time, and after the ninth so does
// the position following g1f3, yet one result line is expected for the whole session. The ninth
// move draws no error, so the claim does not close the game.
TEST(ConsoleSession, ClaimsDrawsAndPlayGoesOn) {
  EXPECT_EQ(session("force\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\nping 9\n"),
            (std::vector<std::string>{"1/2-1/2 {Triple repetition}", "pong 9"}));
}

// With a single move played, remove reports an error and still takes that move back: the second
// e2e4 is accepted. Two undos then empty the game, and the third is the one refused.
TEST(ConsoleSession, UndoRemoveAndNew) {
  EXPECT_EQ(session("force\ne2e4\nremove\ne2e4\ne7e5\nundo\nundo\nundo\nnew\nprint\n"),
            (std::vector<std::string>{"Error (command not legal now): remove",
                                      "Error (command not legal now): undo", "TCFDRFCT",
                                      "PPPPPPPP", "........", "........", "........", "........",
                                      "pppppppp", "tcfdrfct"}));
}

// A fresh directory for one test's files; removed with what it holds.
class TempDirectory {
 public:
  TempDirectory() {
    char path[] = "/tmp/trevask-session-XXXXXX";
    EXPECT_NE(mkdtemp(path), nullptr);
    path_ = path;
  }
  ~TempDirectory() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  // The temporary stream is closed at the end of its statement, so the file is complete before its
  // path is returned.
  std::string file(const std::string& name, const std::string& contents) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << contents;
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

const char* START_POSITION_FILE =
    "b\nre1\ndd1\nta1\nth1\nfc1\nff1\ncb1\ncg1\npa2\npb2\npc2\npd2\npe2\npf2\npg2\nph2\n"
    "n\nre8\ndd8\nta8\nth8\nfc8\nff8\ncb8\ncg8\npa7\npb7\npc7\npd7\npe7\npf7\npg7\nph7\n";

TEST(ConsoleSession, LoadedPositionForgetsThePreviousGamesRepetitions) {
  const TempDirectory dir;
  dir.file("start.pos", START_POSITION_FILE);
  // g1f3 gives the same position as the first and as the fifth move, and after the load it would
  // come up a third time. No claim is expected, so loading has to drop the earlier positions.
  EXPECT_EQ(session("force\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nposition start.pos\ng1f3\nping 1\n",
                    dir.path()),
            (std::vector<std::string>{"pong 1"}));
}

TEST(ConsoleSession, CarriageReturnDoesNotCountTowardsTheLineLimit) {
  const std::string digits(146, '7');  // "ping " and 146 digits: 151 characters
  // The first line reaches the limit of 151 characters with its carriage return left out of the
  // count. The third has one digit more, so it is refused and echoed cut to 151.
  EXPECT_EQ(session("ping " + digits + "\r\nping " + digits + "\n" + "ping " + digits + "8\r\n"),
            (std::vector<std::string>{"pong " + digits, "pong " + digits,
                                      "Error (unknown command): PING " + digits}));
}

TEST(ConsoleSession, LineEndsAtItsFirstNulAndControlBytesAreNotEchoedRaw) {
  // The length comes from sizeof, since a string built from the pointer alone would stop at the
  // first NUL. The quit before a NUL still ends the loop, so ping 3 gets no answer.
  static const char input[] = "ping 1\0junk\nhello\x01\x1b[2J\nping 2\nquit\0junk\nping 3\n";
  EXPECT_EQ(session(std::string(input, sizeof input - 1)),
            (std::vector<std::string>{"pong 1", "Error (unknown command): HELLO\\x01\\x1B[2J",
                                      "pong 2"}));
}

// Oversized files are refused as bad files; a device or a FIFO is no file
// to read at all, refused as a missing file is (a FIFO would have held the
// loop in its open until a writer came).
TEST(ConsoleSession, OversizedFilesAndDevicesAreRefused) {
  const TempDirectory dir;
  std::string many_lines = "b\nre1\nn\nre8\n";
  for (int i = 0; i < 200; ++i) many_lines += "; filler\n";
  dir.file("big.pos", many_lines);
  std::string long_game;
  for (int i = 0; i < 6000; ++i) long_game += "{ filler }\n";
  dir.file("big.pgn", "e2e4\n" + long_game);
  ASSERT_EQ(mkfifo((dir.path() + "/pipe").c_str(), 0600), 0);
  // No refusal touches the game: the board still shows d2d4. The three partie commands print
  // nothing, so the messages all come from the position commands.
  EXPECT_EQ(session("force\nd2d4\nposition big.pos\nposition /dev/zero\nposition pipe\npartie big.pgn\n"
                    "partie /dev/zero\npartie pipe\nprint\n",
                    dir.path()),
            (std::vector<std::string>{"Erreur", "Quel Fichier?!", "Quel Fichier?!", "TCFDRFCT", "PPPPPPPP", "........",
                                      "........", "...p....", "........", "ppp.pppp",
                                      "tcfdrfct"}));
}

TEST(ConsoleSession, PositionFileByTheNameAsTyped) {
  char directory[] = "/tmp/trevask-session-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string dir = directory;
  std::ofstream(dir + "/Endgame.pos") << "b\nre1\npe2\nn\nrh8\n";
  std::ofstream(dir + "/UPPER.POS") << "b\nrh1\nn\nra8\n";
  std::ofstream(dir + "/broken.pos") << "b\nre1\n";
  // UPPER.POS is loaded when upper.pos is typed, so capitals are tried for a name not found as
  // typed. broken.pos opens but has no n part and gives Erreur, while a missing file gives the
  // other message.
  EXPECT_EQ(session("position Endgame.pos\nprint\nposition upper.pos\nprint\nposition broken.pos\n"
                    "position missing.pos\nping 1\n",
                    dir),
            (std::vector<std::string>{".......R", "........", "........", "........",
                                      "........", "........", "....p...", "....r...",
                                      "R.......", "........", "........", "........",
                                      "........", "........", "........", ".......r",
                                      "Erreur", "Quel Fichier?!", "pong 1"}));
  // rmdir removes only an empty directory, so the files go first.
  std::remove((dir + "/Endgame.pos").c_str());
  std::remove((dir + "/UPPER.POS").c_str());
  std::remove((dir + "/broken.pos").c_str());
  rmdir(directory);
}

}  // namespace
