// Positions set up the way today's interfaces send them: SETBOARD with a
// FEN of six fields, and what the engine does with a position it refuses or
// cannot play, whether it came by SETBOARD or by edit mode. Each session
// runs the engine process on its real standard input and output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

// The engine's lines after its banner.
std::vector<std::string> replies(const std::string& input) {
  const ProcessResult result = run_engine(input);
  EXPECT_EQ(result.status, 0) << input;
  std::vector<std::string> lines = split_lines(result.output);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

struct SessionCase {
  const char* name;
  std::string lines;                // sent after "new", "force"
  std::vector<std::string> answer;  // every line the engine says to them
};

void expect_sessions(const std::vector<SessionCase>& cases) {
  for (const SessionCase& c : cases)
    EXPECT_EQ(replies("xboard\nnew\nforce\n" + c.lines + "ping 1\n"), c.answer) << c.name;
}

const std::string START_DIAGRAM_LINES[] = {"TCFDRFCT", "PPPPPPPP", "........", "........",
                                           "........", "........", "pppppppp", "tcfdrfct"};

// The castling field is honoured: with "-" the kings and rooks at home
// cannot castle, and each right given allows its castling alone.
TEST(SetBoard, CastlingRightsComeFromTheField) {
  const std::string home = "setboard r3k2r/8/8/8/8/8/8/R3K2R ";
  expect_sessions({
      {"none for White", home + "w - - 0 1\ne1g1\ne1c1\nO-O\n",
       {"Illegal move: E1G1", "Illegal move: E1C1", "Illegal move: O-O", "pong 1"}},
      {"none for Black", home + "b - - 0 1\ne8g8\ne8c8\n",
       {"Illegal move: E8G8", "Illegal move: E8C8", "pong 1"}},
      {"all four", home + "w KQkq - 0 1\ne1g1\ne8c8\n", {"pong 1"}},
      {"White's king side and Black's queen side", home + "w Kq - 0 1\ne1c1\ne1g1\ne8g8\ne8c8\n",
       {"Illegal move: E1C1", "Illegal move: E8G8", "pong 1"}},
  });
}

// The en passant square allows the capture, also after the colour commands
// that interfaces send before GO; without it the capture is illegal.
TEST(SetBoard, EnPassantSquareAllowsTheCapture) {
  const std::vector<std::string> after_capture = {"....R...", "........", "...p....", "........",
                                                  "........", "........", "........", "....r...", "pong 1"};
  expect_sessions({
      {"white captures", "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\ne5d6\nprint\n", after_capture},
      {"after black and white", "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1\nblack\ntime 100\notim 100\nwhite\ne5d6\nprint\n",
       after_capture},
      {"black captures", "setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 40\ne4d3\n", {"pong 1"}},
      {"no square, no capture", "setboard 4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1\ne5d6\n", {"Illegal move: E5D6", "pong 1"}},
  });
}

// A FEN that cannot be read or an illegal position: the user is told, the
// old position stays, and the engine neither searches nor takes a move until
// a position it can play is set up.
TEST(SetBoard, RefusedPositionsAreReportedAndNotPlayed) {
  const char* refused[] = {
      "garbage",
      "8/8/8/8/8/8/8/8 w - - 0 1",             // no kings
      "4k3/8/8/8/8/8/8/4KK2 w - - 0 1",        // two white kings
      "4k3/8/8/8/8/8/8/4QK2 w - - 0 1",        // Black, not to move, in check
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",        // a pawn on the last rank
      "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",        // a pawn on the first rank
      "4k3/8/8/8/8/8/8/4K3 w KQ - 0 1",        // castling without the rooks
      "4k3/8/8/8/8/8/8/4K3 w - e6 0 1",        // en passant without a pawn that passed
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra",   // seven fields
      "4k3/8/8/8/8/8/8/4K3 x - - 0 1",         // no side to move
  };
  for (const char* fen : refused) {
    std::vector<std::string> expected = {"tellusererror Illegal position"};
    expected.insert(expected.end(), std::begin(START_DIAGRAM_LINES), std::end(START_DIAGRAM_LINES));
    expected.insert(expected.end(), {"Illegal move: E2E4", "pong 1"});
    EXPECT_EQ(replies(std::string("xboard\nnew\nforce\nsetboard ") + fen + "\nprint\ne2e4\ngo\nanalyze\nping 1\n"),
              expected)
        << fen;
  }
  // A position the engine can play ends the refusal.
  EXPECT_EQ(replies("xboard\nnew\nforce\nsetboard garbage\nsetboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\ne1e2\nping 1\n"),
            (std::vector<std::string>{"tellusererror Illegal position", "pong 1"}));
  EXPECT_EQ(replies("xboard\nnew\nforce\nsetboard garbage\nnew\nforce\ne2e4\nping 1\n"),
            (std::vector<std::string>{"tellusererror Illegal position", "pong 1"}));
}

// Edit mode: a man it could not place (a second king, a pawn on the first or
// last rank) leaves a position unlike the interface's; a king missing or
// the side not to move in check make one illegal. Each is reported, and
// neither GO nor a move is taken.
TEST(EditMode, IllegalPositionsAreReportedAndNotPlayed) {
  const std::vector<std::string> refused = {"tellusererror Illegal position", "Illegal move: E1F1", "pong 1"};
  expect_sessions({
      {"two white kings", "edit\n#\nKe1\nKa4\nc\nKe8\n.\ngo\ne1f1\n", refused},
      {"two black kings", "edit\n#\nKe1\nc\nKe8\nKa5\n.\ngo\ne1f1\n", refused},
      {"pawn on the last rank", "edit\n#\nKe1\nPc8\nc\nKe8\n.\ngo\ne1f1\n", refused},
      {"no black king", "edit\n#\nKe1\nRa4\n.\ngo\ne1f1\n", refused},
      {"Black, not to move, in check", "edit\n#\nKe1\nRe4\nc\nKe8\n.\ngo\ne1f1\n", refused},
      {"legal", "edit\n#\nKe1\nRa4\nc\nKe8\n.\ne1f1\n", {"pong 1"}},
  });
}

// A position set up with the side to move mated or stalemated: there is no
// move to search for, and none is sent (the engine once sent a listed move
// that was illegal, and rejected it itself). An analysis shows the finished
// game's line instead: the side to move mated now, or the stalemate's 0.
TEST(SetBoard, NoSearchWithoutALegalMove) {
  const struct {
    const char* fen;
    const char* finished_line;
  } cases[] = {
      {"8/8/8/8/8/6k1/6q1/7K w - - 0 1", "0 -100000     0       0 "},
      {"8/8/8/8/8/7k/5q2/7K w - - 0 1", "0   0     0       0 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replies(std::string("xboard\nnew\nforce\nsetboard ") + c.fen + "\npost\ngo\nanalyze\nping 1\n"),
              (std::vector<std::string>{c.finished_line, "pong 1"}))
        << c.fen;
  }
}

}  // namespace
