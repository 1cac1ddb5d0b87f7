// Positions set up the way today's interfaces send them: SETBOARD with a
// FEN of six fields, and what the engine does with a position it refuses or
// cannot play, whether it came by SETBOARD, by edit mode or from a position
// file. Each session runs the engine process on its real standard input and
// output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/slowdown.h"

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

// Chess960 after "variant fischerandom": castling comes as O-O / O-O-O or as
// the king taking its rook (a plain king's move to the g- or c-file is no
// castling), the FEN's rights in either form; a right whose rook is not
// there is refused; NEW plays standard chess again.
TEST(SetBoard, FischerandomCastlesBothWays) {
  const std::string corners = "variant fischerandom\nsetboard rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR ";
  expect_sessions({
      {"O-O-O, then the king takes its rook", corners + "w HAha - 0 1\nO-O-O\nb8h8\nprint\n",
       {"T....TR.", "PPPPPPPP", "........", "........", "........", "........", "pppppppp", "..rt...t", "pong 1"}},
      {"the king takes its rook, then O-O", corners + "w KQkq - 0 1\ng1h1\no-o\nprint\n",
       {"T....TR.", "PPPPPPPP", "........", "........", "........", "........", "pppppppp", "t....tr.", "pong 1"}},
      {"the king's squares are no castling", corners + "w HAha - 0 1\ng1c1\nO-O\nb8g8\nb8c8\n",
       {"Illegal move: G1C1", "Illegal move: B8G8", "pong 1"}},
      {"a right without its rook", "variant fischerandom\nsetboard 4k3/8/8/8/8/8/8/R3K3 w H - 0 1\ne1a1\n",
       {"tellusererror Illegal position: castling right H without its rook", "Illegal move: E1A1", "pong 1"}},
      {"new plays standard chess", "variant fischerandom\nnew\nforce\nsetboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\n"
                                   "e1h1\ne1g1\n",
       {"Illegal move: E1H1", "pong 1"}},
      {"another variant", "variant crazyhouse\n", {"Error (unsupported variant): crazyhouse", "pong 1"}},
  });
  // The engine's own castling is O-O-O, here a mate, and so the game log
  // writes it.
  const std::string directory = make_scratch_directory();
  {
    InteractiveEngine engine(directory);
    for (const char* line : {"xboard", "new", "force", "variant fischerandom",
                             "setboard 2rkr3/2p1p3/1N6/8/8/8/8/RK6 w A - 0 1", "sd 3", "go"})
      engine.send(line);
    EXPECT_EQ(engine.read_starting_with("move ", 30000 * SLOWDOWN), "move O-O-O");
    EXPECT_EQ(engine.read_starting_with("1-0", 30000 * SLOWDOWN), "1-0 {White mates}");
    engine.send("quit");
    EXPECT_EQ(engine.finish(30000 * SLOWDOWN), 0);
  }
  std::ifstream log(directory + "/trevask.log");
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("1.   O-O-O ("), std::string::npos) << logged;
  std::filesystem::remove_all(directory);
}

// A FEN that cannot be read or an illegal position: the user is told why,
// the old position stays, and the engine neither searches nor takes a move
// until a position it can play is set up; each request for a search (go,
// playother, analyze) is told why again, as the interface would otherwise
// wait for a move with its clock running.
TEST(SetBoard, RefusedPositionsAreReportedAndNotPlayed) {
  const struct {
    const char* fen;
    const char* reason;
  } refused[] = {
      {"garbage", "expected four to six fields"},
      {"8/8/8/8/8/8/8/8 w - - 0 1", "no white king"},
      {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "more than one white king"},
      {"4k3/8/8/8/8/8/8/4QK2 w - - 0 1", "side not to move is in check"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "pawn on first or last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "pawn on first or last rank"},
      {"4k3/8/8/8/8/8/8/4K3 w KQ - 0 1", "castling right K without king on e1 and rook on h1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "bad en passant square"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", "expected four to six fields"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "bad side to move"},
      {"4k3/8/8/8/NNN5/8/PPPPPPPP/4K3 w - - 0 1", "more men than the slots can hold"},
  };
  for (const auto& c : refused) {
    const std::string told = std::string("tellusererror Illegal position: ") + c.reason;
    std::vector<std::string> expected = {told};
    expected.insert(expected.end(), std::begin(START_DIAGRAM_LINES), std::end(START_DIAGRAM_LINES));
    expected.insert(expected.end(), {"Illegal move: E2E4", told, told, told, "pong 1"});
    EXPECT_EQ(replies(std::string("xboard\nnew\nforce\nsetboard ") + c.fen +
                      "\nprint\ne2e4\ngo\nplayother\nanalyze\nping 1\n"),
              expected)
        << c.fen;
  }
  // A position the engine can play ends the refusal.
  const std::string garbage = "tellusererror Illegal position: expected four to six fields";
  EXPECT_EQ(replies("xboard\nnew\nforce\nsetboard garbage\nsetboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\ne1e2\nping 1\n"),
            (std::vector<std::string>{garbage, "pong 1"}));
  EXPECT_EQ(replies("xboard\nnew\nforce\nsetboard garbage\nnew\nforce\ne2e4\nping 1\n"),
            (std::vector<std::string>{garbage, "pong 1"}));
}

// Edit mode: a man it could not place (a second king, a pawn on the first or
// last rank) leaves a position unlike the interface's; a king missing or
// the side not to move in check make one illegal. Each is reported with its
// reason, again at go and playother, and no move is taken.
TEST(EditMode, IllegalPositionsAreReportedAndNotPlayed) {
  const auto refused = [](const std::string& reason) {
    const std::string told = "tellusererror Illegal position: " + reason;
    return std::vector<std::string>{told, told, told, "Illegal move: E1F1", "pong 1"};
  };
  expect_sessions({
      {"two white kings", "edit\n#\nKe1\nKa4\nc\nKe8\n.\ngo\nplayother\ne1f1\n", refused("more than one white king")},
      {"two black kings", "edit\n#\nKe1\nc\nKe8\nKa5\n.\ngo\nplayother\ne1f1\n", refused("more than one black king")},
      {"pawn on the last rank", "edit\n#\nKe1\nPc8\nc\nKe8\n.\ngo\nplayother\ne1f1\n",
       refused("pawn on first or last rank")},
      {"no black king", "edit\n#\nKe1\nRa4\n.\ngo\nplayother\ne1f1\n", refused("no black king")},
      {"Black, not to move, in check", "edit\n#\nKe1\nRe4\nc\nKe8\n.\ngo\nplayother\ne1f1\n",
       refused("side not to move is in check")},
      {"legal", "edit\n#\nKe1\nRa4\nc\nKe8\n.\ne1f1\n", {"pong 1"}},
      // Pawns on three files and queens read before them: placed all the
      // same.
      {"crowded", "edit\n#\nQa8\nQh7\nPf2\nPg2\nPh2\nKg1\nc\nKc3\n.\ng1f1\n", {"pong 1"}},
  });
}

// A position file or a game file that sets up an illegal position is
// refused as SETBOARD refuses one.
TEST(PositionFile, IllegalPositionsAreReportedAndNotPlayed) {
  const std::string directory = make_scratch_directory();
  std::ofstream(directory + "/check.pos") << "b\nre1\ntE4\nn\nre8\n";
  std::ofstream(directory + "/crowded.pos") << "b\nrg1\ndA8\ndh7\npf2\npg2\nph2\nn\nrc3\n";
  const auto session = [&](const std::string& lines) {
    const ProcessResult result = run_engine("xboard\nnew\nforce\n" + lines + "ping 1\n", {}, directory);
    EXPECT_EQ(result.status, 0) << lines;
    std::vector<std::string> out = split_lines(result.output);
    if (!out.empty()) out.erase(out.begin());
    return out;
  };
  const std::string told = "tellusererror Illegal position: side not to move is in check";
  EXPECT_EQ(session("position check.pos\ngo\ne1f1\n"),
            (std::vector<std::string>{told, told, "Illegal move: E1F1", "pong 1"}));
  EXPECT_EQ(session("position crowded.pos\ng1f1\n"), (std::vector<std::string>{"pong 1"}));
  std::filesystem::remove_all(directory);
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
