// UCI sessions through the real process, the way an interface drives the
// engine: a table of sessions (each a script of lines, with waits), every
// bestmove checked in-process to be legal in the position the interface
// had given, every go answered by exactly one bestmove, and the engine
// ending with status 0. Then the handshake, the timing of the millisecond
// deadlines, pondering, the book, hostile input, and the protocol chosen by
// the first line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "board/castling_notation.h"
#include "board/game.h"
#include "board/notation.h"
#include "driver/book.h"
#include "driver/uci_options.h"
#include "driver/uci_position.h"
#include "platform/system_memory.h"
#include "tests/support/engine_process.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/polyglot_fixture.h"
#include "tests/support/slowdown.h"

namespace {

// The longest wait for an answer, there to end a hang and not to judge speed: tests of timing
// measure with now_ms() and set much tighter bounds.
constexpr int32_t REPLY_MS = 30000 * SLOWDOWN;

// Splits a line into words as the engine does (any white space).
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      // Nothing is stored for an empty word, so leading blanks and runs of blanks yield no words:
      // "  go \t depth" gives "go" and "depth", and a blank line gives an empty list.
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  // The last word has no blank after it to store it in the loop.
  if (!word.empty()) words.push_back(word);
  return words;
}

// The position the engine holds, followed in-process the way the engine
// follows the position commands: a refused command changes nothing, but
// leaves no position to search until one is accepted.
class PositionShadow {
 public:
  // Starts from the initial position with its move list filled in, because a script may send go
  // before any position command and legal() reads that list.
  PositionShadow() {
    create_game(game_);
    refresh_root_moves(game_);
  }
  ~PositionShadow() { destroy_game(game_); }
  // The destructor releases what create_game set up, so a copy would release the same game a
  // second time.
  PositionShadow(const PositionShadow&) = delete;
  PositionShadow& operator=(const PositionShadow&) = delete;

  void follow(const std::string& line) {
    std::vector<std::string> words = split_words(line);
    if (words.empty()) return;
    if (words[0] == "ucinewgame") {
      const bool chess960 = game_.chess960;
      destroy_game(game_);
      create_game(game_);
      game_.chess960 = chess960;
      refresh_root_moves(game_);
      held_ = UciPosition{};
      return;
    }
    if (words.size() == 5 && words[0] == "setoption" && words[2] == "UCI_Chess960") {
      game_.chess960 = words[4] == "true";
      held_ = UciPosition{"", {}};
      return;
    }
    if (words[0] != "position") return;
    const std::vector<std::string_view> rest(words.begin() + 1, words.end());
    UciPosition wanted;
    std::string reason;
    refused_ = !(read_position_command(rest, wanted, reason) && set_up_uci_position(game_, held_, wanted, reason));
    if (!refused_) held_ = wanted;
  }

  // Whether `text` (a bestmove's move) is legal here; "0000" only when no
  // move is, or after a refused position.
  bool legal(const std::string& text) const {
    if (refused_) return text == "0000";
    bool any = false;
    for (int32_t i = 0; game_.root_moves[i] != 0; ++i) {
      if (game_.root_moves[i] & ILLEGAL) continue;
      any = true;
      if (format_uci_move(game_.root_moves[i], uci_castling_of(game_)) == text) return true;
    }
    return text == "0000" && !any;
  }

 private:
  Game game_;
  UciPosition held_;
  bool refused_ = false;
};

// One session: the lines to send, with waits between them written as
//   "<bestmove>"  wait for the next bestmove line
//   "<readyok>"   wait for the next readyok line
//   "<sleep N>"   wait N milliseconds (times SLOWDOWN)
//   "<quiet>"     no bestmove line has come since the last go
// then the lines the transcript must hold (regular expressions that some
// line matches) and must not hold, and how many bestmove lines come.
struct SessionCase {
  const char* name;
  std::vector<std::string> script;
  std::vector<std::string> present;
  std::vector<std::string> absent;
  // The total for the whole session, compared exactly, so a missing answer and a second answer to
  // the same go both fail.
  int32_t bestmoves;
};

// What is left of a session once the engine has ended. The status stays -1 until finish() has
// delivered the real one.
struct SessionRun {
  std::vector<std::string> lines;
  int32_t status = -1;
};

// Plays a script against a new engine process while a PositionShadow follows the same lines.
// Bestmoves are not checked as they arrive but just before the next line is sent, and once more at
// the end, when the shadow still holds the position they answer. Failures are reported with
// EXPECT, so the session runs on to its quit and the caller gets the transcript.
SessionRun run_session(const SessionCase& c, const std::string& directory) {
  InteractiveEngine engine(directory);
  PositionShadow shadow;
  SessionRun run;
  std::vector<bool> go_legal;
  size_t bestmoves_seen = 0;
  // Checks the bestmove lines from index `from` onwards against the shadow's present position and
  // counts them. The caller has to move its own mark forward afterwards, or the same lines would
  // be counted twice.
  const auto note_bestmoves = [&](size_t from) {
    for (size_t i = from; i < engine.lines().size(); ++i) {
      const std::string& line = engine.lines()[i];
      if (line.rfind("bestmove ", 0) != 0) continue;
      const std::vector<std::string> words = split_words(line);
      EXPECT_GE(words.size(), 2u) << c.name << ": " << line;
      // EXPECT_GE does not leave the function, so the size is tested again before words[1] is
      // read.
      if (words.size() >= 2) {
        EXPECT_TRUE(shadow.legal(words[1])) << c.name << ": " << line;
      }
      ++bestmoves_seen;
    }
  };
  engine.send("uci");
  EXPECT_NE(engine.read_starting_with("uciok", REPLY_MS), "") << c.name;
  // Index of the first line not yet looked at for bestmoves. The handshake lines lie before it.
  size_t checked = engine.lines().size();
  for (const std::string& step : c.script) {
    if (step == "<bestmove>" || step == "<readyok>") {
      const std::string prefix = step == "<bestmove>" ? "bestmove" : "readyok";
      EXPECT_NE(engine.read_starting_with(prefix, REPLY_MS), "") << c.name << ": no " << prefix;
    } else if (step.rfind("<sleep ", 0) == 0) {
      // The predicate is never true, so the read lasts for its full time and still collects what
      // the engine writes. In "<sleep 300>" the number starts at index 7, and stoi stops at the
      // closing bracket.
      engine.read_until([](const std::string&) { return false; }, std::stoi(step.substr(7)) * SLOWDOWN);
    } else if (step == "<quiet>") {
      // A short wait lets an answer that is already in the pipe arrive before the lines are
      // searched.
      engine.read_until([](const std::string&) { return false; }, 20);
      // `checked` was set when the last line was sent, so the search covers what has arrived since
      // then. Bestmoves before that point have already been counted by note_bestmoves.
      for (size_t i = checked; i < engine.lines().size(); ++i)
        EXPECT_NE(engine.lines()[i].rfind("bestmove", 0), 0u) << c.name << ": answered early";
    } else {
      // Bestmoves answer the position given before them: check those
      // that came before this line changes it.
      note_bestmoves(checked);
      checked = engine.lines().size();
      // The shadow must not follow the line before note_bestmoves has run: after "position
      // startpos moves e2e4", an answer to the previous position would be judged with the wrong
      // side to move.
      shadow.follow(step);
      engine.send(step);
    }
  }
  // Some scripts end with a command that has no wait of its own, such as the refused castling move
  // e1g1. Reading up to this readyok brings in the reply to it.
  engine.send("isready");
  EXPECT_NE(engine.read_starting_with("readyok", REPLY_MS), "") << c.name;
  // Waiting steps do not check bestmoves, so the answer to the script's last go is still unchecked
  // at this point.
  note_bestmoves(checked);
  engine.send("quit");
  run.status = engine.finish(REPLY_MS);
  run.lines = engine.lines();
  EXPECT_EQ(static_cast<int32_t>(bestmoves_seen), c.bestmoves) << c.name;
  return run;
}

// Searches within the line, so a pattern is tied to the beginning or the end only by its own ^ or
// $: "nodes [0-9]{5,}" is found in the middle of an info line.
bool any_line_matches(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex re(pattern);
  for (const std::string& line : lines)
    if (std::regex_search(line, re)) return true;
  return false;
}

// Joins the lines again for failure messages, so that a failed pattern is shown with the whole
// session around it.
std::string transcript(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The run ended with status 0, and its lines hold what the case wants.
void expect_session(const SessionCase& c, const SessionRun& run) {
  EXPECT_EQ(run.status, 0) << c.name << "\n" << transcript(run.lines);
  for (const std::string& pattern : c.present)
    EXPECT_TRUE(any_line_matches(run.lines, pattern)) << c.name << ": no line matches " << pattern << "\n"
                                                      << transcript(run.lines);
  for (const std::string& pattern : c.absent)
    EXPECT_FALSE(any_line_matches(run.lines, pattern)) << c.name << ": a line matches " << pattern << "\n"
                                                       << transcript(run.lines);
}

// A scratch working directory, removed at the end.
struct ScratchDirectory {
  // In the tests this object is declared before the engine that runs in it. Locals are destroyed
  // in reverse order, so the engine object goes first and the directory is removed after it.
  ScratchDirectory() : path(make_scratch_directory()) {}
  ~ScratchDirectory() { std::filesystem::remove_all(path); }
  std::string path;
};

// Gives `pairs` moves for each side, each with a blank in front so that the result can be appended
// to "moves". After four half-moves the board is back where it began: 1500 pairs are 3000
// half-moves, or 750 full cycles, and White is to move in the initial arrangement.
std::string many_moves(int32_t pairs) {
  // The knights go out and back: a long game of reversible moves.
  const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string moves;
  for (int32_t i = 0; i < 2 * pairs; ++i) moves += std::string(" ") + cycle[i % 4];
  return moves;
}

TEST(UciSession, TableOfSessions) {
  const std::string long_position = "position startpos moves" + many_moves(1500);
  const SessionCase cases[] = {
      {"go depth",
       {"position startpos moves e2e4", "go depth 5", "<bestmove>"},
       {"^info depth 5 seldepth [0-9]+ multipv 1 score cp -?[0-9]+ nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ tbhits 0 "
        "time [0-9]+ pv [a-h][1-8][a-h][1-8]"},
       {"^info depth 6 "},
       1},
      {"go nodes",
       {"position startpos", "go nodes 3000", "<bestmove>"},
       {"^bestmove "},
       {"nodes [0-9]{5,}", "nodes (300[1-9]|30[1-9][0-9]|3[1-9][0-9][0-9])"},
       1},
      {"go movetime", {"position startpos moves d2d4", "go movetime 300", "<bestmove>"}, {"^bestmove "}, {}, 1},
      {"go with clocks and moves to go",
       {"position startpos", "go wtime 10000 btime 10000 winc 100 binc 100 movestogo 30", "<bestmove>",
        "position startpos moves e2e4", "go wtime 10000 btime 9000 winc 100 binc 100 movestogo 30", "<bestmove>"},
       {"^bestmove "},
       {},
       2},
      {"go infinite and stop",
       {"position startpos", "go infinite", "<sleep 300>", "<quiet>", "stop", "<bestmove>"},
       {"^bestmove "},
       {},
       1},
      {"an infinite search goes on past a mate and waits for stop",
       {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go infinite", "<sleep 300>", "<quiet>", "stop",
        "<bestmove>"},
       {"^info depth 1 .* score mate 1 ", "^info depth 5 .* score mate 1 ", "^bestmove d1d8$"},
       {"score (cp|mate -)"},
       1},
      {"an infinite search that reaches its depth limit still waits for stop",
       {"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go infinite depth 3", "<sleep 300>", "<quiet>", "stop",
        "<bestmove>"},
       {"^info depth 3 .* score mate 1 ", "^bestmove d1d8$"},
       {"^info depth 4 "},
       1},
      {"MultiPV 3 with a mate on the first line deepens every line",
       {"setoption name MultiPV value 3", "position fen 6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1",
        "go infinite", "<sleep 500>", "<quiet>", "stop", "<bestmove>"},
       {"^info depth 6 .* multipv 1 score mate 2 ", "^info depth 6 .* multipv 2 ", "^info depth 6 .* multipv 3 ",
        "^bestmove g2g1"},
       {},
       1},
      {"go ponder and ponderhit",
       {"position startpos moves e2e4 e7e5", "go ponder wtime 60000 btime 60000", "<sleep 200>", "<quiet>",
        "ponderhit", "<bestmove>"},
       {"^bestmove "},
       {},
       1},
      {"go ponder and stop",
       {"position startpos moves e2e4 e7e5", "go ponder wtime 60000 btime 60000", "<sleep 200>", "<quiet>", "stop",
        "<bestmove>", "position startpos moves e2e4 c7c5", "go wtime 60000 btime 60000 movestogo 40", "<bestmove>"},
       {"^bestmove "},
       {},
       2},
      {"isready during a search",
       {"position startpos", "go infinite", "isready", "<readyok>", "<quiet>", "stop", "<bestmove>"},
       {"^readyok$"},
       {},
       1},
      {"searchmoves",
       {"position startpos", "go depth 5 searchmoves a2a3 b1a3 e2e5", "<bestmove>"},
       {"^bestmove (a2a3|b1a3)( |$)", "info string searchmoves: 'e2e5' is not a legal move here: ignored"},
       {" pv (?!a2a3)(?!b1a3)"},
       1},
      {"MultiPV 3",
       {"setoption name MultiPV value 3", "position startpos", "go depth 5", "<bestmove>"},
       {"^info depth 5 .* multipv 1 ", "^info depth 5 .* multipv 2 ", "^info depth 5 .* multipv 3 "},
       {" multipv 4 "},
       1},
      {"a castling field of - with kings and rooks at home",
       {"position fen r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "go depth 4 searchmoves e1g1 e1c1", "<bestmove>",
        "position fen r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1 moves e1g1"},
       {"searchmoves: 'e1g1' is not a legal move", "info string position refused, illegal move e1g1"},
       {"^bestmove e1[gc]1"},
       1},
      {"an en passant square",
       {"position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "go depth 3 searchmoves e5d6", "<bestmove>"},
       {"^bestmove e5d6"},
       {},
       1},
      {"moves that castle and promote",
       {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5", "go depth 4", "<bestmove>",
        "position fen 8/P3k3/8/8/8/8/8/4K3 w - - 0 1 moves a7a8q e7d6", "go depth 4", "<bestmove>",
        "position fen 4k3/8/8/8/8/8/p7/4K3 b - - 0 1 moves a2a1n e1d1", "go depth 4", "<bestmove>"},
       {"^bestmove "},
       {"position refused"},
       3},
      {"bad FENs and illegal moves are refused, and a later good position searched",
       {"position startpos moves e2e4", "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",
        "position fen rnbqkbnr/pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "position fen",
        "position startpos moves e2e4 e2e4", "position startpos moves e2e4 e7e5 e1g1", "position startpos moves O-O",
        "position moves e2e4", "go depth 3", "<bestmove>", "position startpos moves e2e4 e7e5", "go depth 3",
        "<bestmove>"},
       {"position refused, bad fen .*no white king", "position refused, bad fen .*bad en passant square",
        "position refused, bad fen .*bad board field", "position refused, fen without its fields",
        "position refused, illegal move e2e4 \\(move 2\\)", "position refused, illegal move e1g1",
        "position refused, 'O-O' is not a move", "position refused, neither startpos nor fen",
        "^bestmove 0000$", "^bestmove [a-h][1-8][a-h][1-8]"},
       {},
       2},
      // Castling mates here: the king on b1 goes to c1 and the rook from a1
      // to d1, which UCI_Chess960 writes as the king taking its rook. The
      // game from the arrangement with the rooks in the corners and the
      // kings beside them castles on both sides.
      {"Chess960 both ways, each castling form, a refused right",
       {"setoption name UCI_Chess960 value true", "position fen 2rkr3/2p1p3/1N6/8/8/8/8/RK6 w A - 0 1", "go depth 2",
        "<bestmove>", "position fen 2rkr3/2p1p3/1N6/8/8/8/8/RK6 w Q - 0 1", "go depth 2", "<bestmove>",
        "position fen rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1 moves g1a1 b8h8 d1d1",
        "position fen rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1 moves g1a1 b8h8", "go depth 3", "<bestmove>",
        "position fen 4k3/8/8/8/8/8/8/R3K3 w H - 0 1",
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1 h7h6 f1e1", "go depth 3", "<bestmove>",
        "setoption name UCI_Chess960 value false", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 h7h6 e1h1",
        "position fen 2rkr3/2p1p3/1N6/8/8/8/8/RK6 w A - 0 1", "go depth 3", "<bestmove>"},
       {"^info depth .* score mate 1 .* pv b1a1$", "^bestmove b1a1$",
        "position refused, illegal move d1d1 \\(move 3\\)",
        "position refused, bad fen .*: castling right H without its rook",
        "position refused, illegal move e1h1 \\(move 9\\)", "position refused, bad fen .*: bad castling field"},
       {"position refused, illegal move (g1a1|b8h8|f1e1)", "illegal move e1h1 \\(move 7\\)", "^bestmove b1c1"},
       5},
      // The old position is not searched after a refusal: its move could be
      // one of the other side. Nothing is searched at all until a position
      // is accepted, ucinewgame or not.
      {"a refused position is not searched",
       {"position startpos moves e2e4", "position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "go depth 3", "<bestmove>",
        "ucinewgame", "go depth 3", "<bestmove>", "go wtime 1000 btime 1000", "<bestmove>"},
       {"position refused, bad fen .*side not to move is in check; no position to search until one is accepted",
        "^info string no position: the last position command was refused$", "^bestmove 0000$"},
       {"^info depth", "^bestmove [a-h]"},
       3},
      // A ponder or infinite go has nothing to wait for: answered at once,
      // and the ponderhit and stop that follow are harmless.
      {"go ponder and go infinite after a refused position",
       {"position startpos", "position fen 8/8/8 w - - 0 1", "go ponder wtime 1000 btime 1000", "<bestmove>",
        "ponderhit", "go infinite", "<bestmove>", "stop", "isready", "<readyok>", "position startpos moves d2d4",
        "go depth 2", "<bestmove>"},
       {"^bestmove 0000$", "info string ponderhit without a ponder search: ignored", "^bestmove [a-h][1-8][a-h][1-8]"},
       {},
       3},
      // No move to search: the score says mated or stalemated, and the
      // bestmove waits for stop or ponderhit as after any search.
      {"a mated side to move",
       {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "<bestmove>"},
       {"^bestmove 0000$", "info string no legal move", "^info depth 0 score mate 0$"},
       {"score cp"},
       1},
      {"a stalemated side to move, go infinite",
       {"position fen k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", "go infinite", "<quiet>", "stop", "<bestmove>"},
       {"^bestmove 0000$", "info string no legal move", "^info depth 0 score cp 0$"},
       {"score mate"},
       1},
      {"a mated side to move, go ponder",
       {"position fen 4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 moves e1g1 e8d8 a1a7 d8c8 f1f8", "go ponder", "<quiet>",
        "ponderhit", "<bestmove>"},
       {"^bestmove 0000$", "^info depth 0 score mate 0$"},
       {"score cp"},
       1},
      {"Hash sizes between two tables are told",
       {"setoption name Hash value 100", "setoption name Hash value 64", "setoption name Hash value 3",
        "setoption name Hash value 1", "isready", "<readyok>", "position startpos", "go depth 3", "<bestmove>"},
       {"^info string Hash 100 MB: 64 MB used \\(the table holds a power of two of entries\\)$",
        "^info string Hash 3 MB: 2 MB used \\(the table holds a power of two of entries\\)$", "^bestmove "},
       {"Hash 64 MB", "Hash 1 MB"},
       1},
      // (Hash is held to its bounds as the others are; its upper one, the
      // machine's memory, is not asked for here.)
      {"every option",
       {"setoption name Hash value 1", "setoption name Hash value 0", "setoption name hash value 16",
        "setoption name Threads value 2", "setoption name Threads value 0", "setoption name Ponder value true",
        "setoption name Ponder value maybe", "setoption name OwnBook value false", "setoption name OwnBook value true",
        "setoption name BookFile value no such book.bo2", "setoption name GaviotaTbPath value /nonexistent/tables",
        "setoption name GaviotaTbPath value <empty>", "setoption name GaviotaTbCache value 4",
        "setoption name GaviotaTbCache value 999", "setoption name Clear Hash",
        "setoption name Move Overhead value 100", "setoption name Move Overhead value -5",
        "setoption name MultiPV value 0", "setoption name MultiPV value 2", "setoption name Nonsense value 3",
        "setoption name Hash value lots", "setoption name Hash", "setoption value 3",
        "setoption name GaviotaTbPath value " + std::string(300, 'x'), "isready", "<readyok>", "position startpos",
        "go depth 4", "<bestmove>"},
       {"info string Hash 0 is out of range 1\\.\\.[0-9]+: 1 used",
        "info string Threads 0 is out of range 1..64: 1 used",
        "info string Ponder: 'maybe' is neither true nor false",
        "info string GaviotaTbCache 999 is out of range 1..64: 64 used",
        "info string Move Overhead -5 is out of range 0..5000: 0 used",
        "info string MultiPV 0 is out of range 1..16: 1 used", "info string no option named 'Nonsense'",
        "info string Hash: 'lots' is not a number", "info string Hash: no value given",
        "info string setoption without a name", "info string GaviotaTbPath longer than 259 characters: refused",
        "^info depth 4 .* multipv 2 ", "^bestmove "},
       {" multipv 3 "},
       1},
      {"junk words and unknown commands",
       {"joho isready", "<readyok>", "xyzzy", "debug on", "register later", "go depth 2 wobble", "<bestmove>",
        "   ", "stop"},
       {"^readyok$", "info string unknown command: xyzzy", "info string go: 'wobble' ignored"},
       {"unknown command: (joho|debug|register)"},
       1},
      {"negative and huge numbers",
       {"position startpos", "go wtime -100 btime -100", "<bestmove>", "go movetime -1", "<bestmove>",
        "go depth -3", "<bestmove>", "go nodes -5", "<bestmove>", "go depth 3 mate -2", "<bestmove>",
        "go depth 2 wtime 99999999999999999999999 movestogo 99999999999999999999", "<bestmove>",
        "go depth 99999999999", "<sleep 200>", "stop", "<bestmove>", "go mate 99999999999 movetime 100", "<bestmove>"},
       {"info string go: mate -2 ignored"},
       {},
       8},
      {"a position of thousands of moves",
       {long_position, "go depth 3", "<bestmove>", long_position + " g1f3", "go depth 3", "<bestmove>"},
       {"^bestmove "},
       {"position refused"},
       2},
      {"a go during a search answers the first one first",
       {"position startpos", "go infinite", "<sleep 100>", "go depth 2", "<bestmove>", "<bestmove>"},
       {"^bestmove "},
       {},
       2},
  };
  for (const SessionCase& c : cases) {
    ScratchDirectory directory;
    expect_session(c, run_session(c, directory.path));
  }
}

// MultiPV 3: each depth shows three lines, multipv 1 to 3 in that order,
// each with its own first move and a score no better than the line before;
// the move played is the first line's.
TEST(UciSession, MultiPvShowsTheBestMovesRanked) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  engine.send("setoption name MultiPV value 3");
  engine.send("position startpos moves e2e4 e7e5 g1f3");
  engine.send("go depth 6");
  const std::string answer = engine.read_starting_with("bestmove", REPLY_MS);
  ASSERT_NE(answer, "");
  // Matches centipawn scores only, so a mate score at depth 6 would leave fewer than three
  // matches. The groups are the depth, the rank of the line, the score and the first move of the
  // variation, which ends at the blank.
  const std::regex info("^info depth ([0-9]+) seldepth [0-9]+ multipv ([0-9]+) score cp (-?[0-9]+) .* pv ([a-h1-8]+)");
  std::vector<std::smatch> depth6;
  // A copy that must outlive depth6 and stay unchanged: a std::smatch holds iterators into the
  // string it was matched against, not the text itself.
  std::vector<std::string> lines = engine.lines();
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_search(line, m, info) && m[1] == "6") depth6.push_back(m);
  }
  // The checks below index three entries, so the test stops here if there are fewer. More than
  // three would mean that a rank was shown twice at this depth.
  ASSERT_EQ(depth6.size(), 3u) << transcript(lines);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(depth6[k][2], std::to_string(k + 1));
    // Neighbours are compared here, the second line with the first and the third with the second.
    // Equal scores are allowed, equal first moves are not.
    if (k > 0) {
      EXPECT_LE(std::stoi(depth6[k][3]), std::stoi(depth6[k - 1][3]));
      EXPECT_NE(depth6[k][4], depth6[k - 1][4]);
    }
  }
  // The pair that the loop leaves out, so that the three first moves all differ.
  EXPECT_NE(depth6[0][4], depth6[2][4]);
  // "bestmove " is nine characters long. Comparing just the length of the move leaves room for a
  // ponder move after it.
  EXPECT_EQ(answer.substr(9, depth6[0][4].length()), depth6[0][4].str());
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

// The time of an info line, in milliseconds (-1: none).
int64_t info_time(const std::string& line) {
  std::smatch m;
  static const std::regex TIME(" time ([0-9]+)");
  return std::regex_search(line, m, TIME) ? std::stoll(m[1]) : -1;
}

// A new best move's score is a bound until its search confirms it: such a
// line comes only once the search has run a second, so a half-second search
// shows none (its new best moves still come with their confirmed scores,
// every depth with its line), and a longer search none before its first
// second.
TEST(UciSession, BoundLinesComeOnlyAfterTheFirstSecond) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  const std::regex bound(" (lower|upper)bound ");
  const std::regex exact_line("^info depth ([0-9]+) seldepth [0-9]+ multipv 1 score (cp|mate) -?[0-9]+ nodes ");
  const struct {
    const char* position;
    const char* go;
  } searches[] = {
      // New best moves at depths 6 to 8, within the first half-second.
      {"position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "go movetime 500"},
      {"position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9", "go movetime 2500"},
  };
  for (const auto& c : searches) {
    engine.send(c.position);
    const size_t from = engine.lines().size();
    engine.send(c.go);
    const std::string answer = engine.read_starting_with("bestmove", REPLY_MS);
    ASSERT_NE(answer, "") << c.go;
    const std::vector<std::string> lines(engine.lines().begin() + static_cast<std::ptrdiff_t>(from), engine.lines().end());
    int32_t last_depth = 0;
    std::vector<bool> depth_shown(64, false);
    for (const std::string& line : lines) {
      if (std::regex_search(line, bound)) {
        EXPECT_GE(info_time(line), 1000) << c.go << ": " << line;
        continue;
      }
      std::smatch m;
      if (std::regex_search(line, m, exact_line)) {
        const int32_t depth = std::stoi(m[1]);
        ASSERT_LT(depth, 64);
        depth_shown[static_cast<size_t>(depth)] = true;
        last_depth = std::max(last_depth, depth);
      }
    }
    EXPECT_GE(last_depth, 5) << c.go << "\n" << transcript(lines);
    for (int32_t d = 1; d <= last_depth; ++d) EXPECT_TRUE(depth_shown[static_cast<size_t>(d)]) << c.go << " depth " << d;
  }
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

// The root move under way is shown once a second at most, and not in the
// first second.
TEST(UciSession, TheRootMoveLineComesOnceASecondAfterTheFirst) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  engine.send("position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9");
  // Taken before the line is sent, so delays in the pipe can only make the measured times longer
  // and never cause a line to look too early.
  const int64_t sent = now_ms();
  engine.send("go infinite");
  const std::regex root_move("^info depth [0-9]+ currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber [0-9]+$");
  std::vector<int64_t> shown;
  engine.read_until(
      [&](const std::string& line) {
        // Notes the time of arrival and returns false, so that reading goes on for the full 3.5
        // seconds instead of ending at the first match.
        if (std::regex_match(line, root_move)) shown.push_back(now_ms() - sent);
        return false;
      },
      3500);
  engine.send("stop");
  EXPECT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
  // Without a single line the test would have nothing to judge, and front() needs an element.
  ASSERT_FALSE(shown.empty());
  EXPECT_GE(shown.front(), 1000);
  // The times are those of arrival. If one line is delayed on its way and the next is not, the gap
  // between them shrinks, hence 950 and not 1000.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], 950) << i;
  // Lines at about 1, 2 and 3 seconds fit into the 3.5 seconds read, so four leaves room for one
  // more.
  EXPECT_LE(shown.size(), 4u);
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

// GaviotaTbPath and GaviotaTbCache set the tables up: a 3-man ending is
// then scored from them (tbhits in the info lines), and without a path not.
TEST(UciSession, TheTablebaseOptionsBringTheTablesIn) {
  const std::string tables = "/usr/share/gaviotatb/gtb4";
  if (!std::filesystem::is_directory(tables)) GTEST_SKIP() << "Debian's gaviotatb package is not installed";
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  const std::regex hits("^info depth .* tbhits ([0-9]+) ");
  // Sets the path, searches a king and queen against king ending to depth 6 and returns the
  // highest tbhits value shown. It works on the one running engine, so the order of the calls
  // matters: the second must undo the path set by the first.
  const auto most_hits = [&](const std::string& path) {
    engine.send("setoption name GaviotaTbPath value " + path);
    engine.send("setoption name GaviotaTbCache value 4");
    engine.send("ucinewgame");
    engine.send("position fen 8/8/8/4k3/8/8/4KQ2/8 w - - 0 1");
    // Marks where this search begins, so that hits shown by an earlier call are not counted again.
    const size_t from = engine.lines().size();
    engine.send("go depth 6");
    EXPECT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
    // Stays 0 when no info line has the field, which the GT check on the first call would report
    // as a failure.
    uint64_t most = 0;
    for (size_t i = from; i < engine.lines().size(); ++i) {
      std::smatch m;
      if (std::regex_search(engine.lines()[i], m, hits)) most = std::max<uint64_t>(most, std::stoull(m[1]));
    }
    return most;
  };
  EXPECT_GT(most_hits(tables), 0u);
  // The same ending in the same process, now with the path cleared. Zero hits show that the
  // earlier ones came from the tables and that the engine has let go of them.
  EXPECT_EQ(most_hits("<empty>"), 0u);
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

TEST(UciSession, TheHandshakeNamesTheEngineAndEveryOption) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  std::vector<std::string> lines = engine.lines();
  // The banner the engine writes at its start comes first.
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0], "Trevask 0.01, a chess engine for xboard-compatible interfaces");
  const std::vector<std::string> expected = {
      "id name Trevask 0.01a",
      "id author the Trevask authors",
      "option name Hash type spin default 32 min 1 max " +
          std::to_string(largest_hash_megabytes(physical_memory_bytes())),
      "option name Threads type spin default 1 min 1 max 64",
      "option name Ponder type check default false",
      "option name OwnBook type check default false",
      "option name BookFile type string default Trevask.bo2",
      "option name GaviotaTbPath type string default <empty>",
      "option name GaviotaTbCache type spin default 1 min 1 max 64",
      "option name Clear Hash type button",
      "option name Move Overhead type spin default 50 min 0 max 5000",
      "option name MultiPV type spin default 1 min 1 max 16",
      "option name UCI_Chess960 type check default false",
      "uciok",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

TEST(UciSession, TrevaskCfgGivesTheDefaults) {
  ScratchDirectory directory;
  std::ofstream(directory.path + "/trevask.cfg") << "HASHTABLE=23\nTHREADS=3\nTB_CACHE_SIZE=8\nTABLEBASE=/x/y\n";
  const ProcessResult r = run_engine("uci\nquit\n", {}, directory.path);
  EXPECT_EQ(r.status, 0);
  const std::string largest_hash = std::to_string(largest_hash_megabytes(physical_memory_bytes()));
  for (const std::string& line : {"option name Hash type spin default 128 min 1 max " + largest_hash + "\n",
                                  std::string("option name Threads type spin default 3 min 1 max 64\n"),
                                  std::string("option name GaviotaTbCache type spin default 8 min 1 max 64\n"),
                                  std::string("option name GaviotaTbPath type string default /x/y\n")})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << r.output;
}

// The millisecond deadlines: a move time and a clock far below the 100 ms
// ticks of the xboard timer are kept. The time is taken from out here, so it
// holds the pipes and the scheduling of both processes too: a few
// milliseconds on a busy machine, more in the sanitizer builds, which also
// unwind slower. A clock kept in 100 ms ticks answers 50 ms or more late,
// beyond the allowance.
TEST(UciSession, TinyClocksAndMoveTimesAreKept) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  // Added to the limit of each case: "go movetime 50" may take 65 ms as measured here, or 80 ms in
  // the slower builds.
  const int64_t slack = SLOWDOWN > 1 ? 30 : 15;
  const struct {
    const char* position;
    const char* go;
    int64_t within_ms;
  } cases[] = {
      {"position startpos", "go movetime 50", 50},
      {"position startpos moves e2e4 e7e5 g1f3", "go movetime 50", 50},
      {"position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9", "go movetime 50", 50},
      // 80 ms on the clock, 50 of them kept back for the interface.
      {"position startpos moves d2d4", "go wtime 80 btime 80", 80},
      {"position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R b KQ - 3 9", "go wtime 80 btime 80", 80},
      {"position startpos", "go wtime 10 btime 10 winc 5 binc 5", 15},
  };
  for (const auto& c : cases) {
    engine.send(c.position);
    // The readyok shows that the position has been dealt with, so setting it up does not count
    // towards the time measured below.
    engine.send("isready");
    ASSERT_NE(engine.read_starting_with("readyok", REPLY_MS), "");
    const int64_t sent = now_ms();
    engine.send(c.go);
    const std::string answer = engine.read_starting_with("bestmove", REPLY_MS);
    const int64_t took = now_ms() - sent;
    EXPECT_NE(answer, "") << c.go;
    // For the clock cases the limit is the whole clock, with the increment where there is one, and
    // not the smaller budget the engine gives itself: an answer beyond it would have lost on time.
    EXPECT_LE(took, c.within_ms + slack) << c.position << " " << c.go;
  }
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

// A short game with an increment spends its base: at 10 s + 0.1 s on a
// middlegame the engine thinks well beyond the increment, and within a
// tenth of its clock.
TEST(UciSession, ShortGamesWithAnIncrementSpendTheirBase) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  for (const char* side : {"w", "b"}) {
    engine.send(std::string("position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R ") + side +
                " KQ - 3 9");
    engine.send("isready");
    ASSERT_NE(engine.read_starting_with("readyok", REPLY_MS), "");
    const int64_t sent = now_ms();
    engine.send("go wtime 10000 btime 10000 winc 100 binc 100");
    EXPECT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
    const int64_t took = now_ms() - sent;
    EXPECT_GE(took, 200) << side;
    EXPECT_LE(took, 1000) << side;
  }
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

// A ponder hit counts the time pondered as spent: a hit after the target
// time answers at once; an early one goes on until the target is reached.
TEST(UciSession, APonderHitCountsThePonderedTime) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  // 3.05 s for the last move of a control: the clock less the 50 ms
  // overhead and the 2 s margin of the move-count rule, 1 s, is target and
  // maximum. A hit at 1.5 s answers at once.
  engine.send("position startpos moves e2e4 e7e5");
  engine.send("go ponder wtime 3050 btime 3050 movestogo 1");
  engine.read_until([](const std::string&) { return false; }, 1500);
  int64_t hit = now_ms();
  engine.send("ponderhit");
  EXPECT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
  EXPECT_LE(now_ms() - hit, 100 * SLOWDOWN);
  // The same target, hit after 0.3 s: about 0.7 s more.
  engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6");
  engine.send("go ponder wtime 3050 btime 3050 movestogo 1");
  engine.read_until([](const std::string&) { return false; }, 300);
  hit = now_ms();
  engine.send("ponderhit");
  EXPECT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
  const int64_t after_hit = now_ms() - hit;
  EXPECT_GE(after_hit, 400);
  EXPECT_LE(after_hit, 1200 + 100 * SLOWDOWN);
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

TEST(UciSession, QuitEndsASearchAtOnceWithStatusZero) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  engine.send("position startpos");
  engine.send("go infinite");
  // Gives the search time to get under way, so that quit meets a running search.
  engine.read_until([](const std::string&) { return false; }, 200);
  const int64_t sent = now_ms();
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
  EXPECT_LE(now_ms() - sent, 1000 * SLOWDOWN);
  // A search ended by quit is dropped without an answer, unlike one ended by stop.
  for (const std::string& line : engine.lines()) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
}

// An interface closes the engine's pipes as it quits, while the search may
// still be writing; an interface that has gone away reads nothing more.
// Writes to a pipe without a reader fail quietly: the engine ends with
// status 0 all the same.
TEST(UciSession, WritesWithoutAReaderDoNotEndTheEngine) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  // Closed before the commands are sent, so their replies, among them readyok, info lines and
  // bestmoves, meet a pipe that nobody reads.
  engine.close_output();
  engine.send("isready");
  engine.send("position startpos");
  engine.send("go depth 4");
  engine.send("go infinite");
  engine.send("quit");
  // With the output closed, the status is the one thing left to observe. The default action of
  // SIGPIPE would end the process by a signal instead of a normal exit with 0.
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
}

// The engine's own book of one record: the initial position with e2e4.
std::string one_record_book() {
  BookRecord record = make_book_record("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -");
  record.entries[0].move = static_cast<uint16_t>(make_move(12, 28));
  const BookRecordBytes bytes = encode_book_record(record);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(UciSession, TheBookAnswersGamesOnlyOnceOwnBookIsOn) {
  ScratchDirectory directory;
  // Two records: the initial position with e2e4, and a Chess960 start with
  // d2d4, which the book never answers (only the standard arrangement).
  std::ofstream book(directory.path + "/Trevask.bo2", std::ios::binary);
  for (const auto& [key, move] : {std::pair{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -", make_move(12, 28)},
                                  std::pair{"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR/ w KQkq -", make_move(11, 27)}}) {
    BookRecord record = make_book_record(key);
    record.entries[0].move = static_cast<uint16_t>(move);
    const BookRecordBytes bytes = encode_book_record(record);
    book.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  book.close();
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  // Off until the interface turns it on: the engine searches.
  engine.send("position startpos");
  engine.send("go wtime 2000 btime 2000");
  ASSERT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
  EXPECT_FALSE(any_line_matches(engine.lines(), "book move")) << transcript(engine.lines());
  EXPECT_TRUE(any_line_matches(engine.lines(), "^info depth [0-9]+ .* pv ")) << transcript(engine.lines());
  engine.send("setoption name OwnBook value true");
  engine.send("go wtime 60000 btime 60000");
  EXPECT_EQ(engine.read_starting_with("bestmove", REPLY_MS), "bestmove e2e4");
  EXPECT_EQ(engine.lines()[engine.lines().size() - 2], "info string book move");
  // In Chess960 from the standard arrangement too.
  engine.send("setoption name UCI_Chess960 value true");
  engine.send("position startpos");
  engine.send("go wtime 60000 btime 60000");
  EXPECT_EQ(engine.read_starting_with("bestmove", REPLY_MS), "bestmove e2e4");
  EXPECT_EQ(engine.lines()[engine.lines().size() - 2], "info string book move");
  engine.send("setoption name UCI_Chess960 value false");
  // Not for an analysis, not in Chess960 from another arrangement, and not
  // with OwnBook off.
  const size_t before = engine.lines().size();
  engine.send("go depth 3");
  EXPECT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
  engine.send("setoption name UCI_Chess960 value true");
  engine.send("position fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1");
  engine.send("go wtime 2000 btime 2000");
  EXPECT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
  engine.send("setoption name OwnBook value false");
  engine.send("position startpos");
  engine.send("go wtime 2000 btime 2000");
  EXPECT_NE(engine.read_starting_with("bestmove", REPLY_MS), "");
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
  const std::vector<std::string> later(engine.lines().begin() + static_cast<std::ptrdiff_t>(before), engine.lines().end());
  EXPECT_FALSE(any_line_matches(later, "book move")) << transcript(later);
}

// Sessions with book files in the working directory: a file given by name
// ("FIFO" makes a FIFO of that name, "POLYGLOT" the small polyglot book,
// "ONE RECORD" the engine's book of one record, "CUT POLYGLOT" the polyglot
// book less its last three bytes).
struct BookSessionCase {
  std::vector<std::pair<std::string, std::string>> files;
  SessionCase session;
};

TEST(UciSession, BookFilesOfEveryKind) {
  const std::string long_key_fen =
      "r1b1k1n1/1p1p1p1p/p1p1p1p1/1n1b1r1q/Q1R1B1N1/1P1P1P1P/P1P1P1P1/1N1B1K1R w - - 0 1";
  const BookSessionCase cases[] = {
      {{{"trevask.cfg", "UCI_OWNBOOK = 1\n"}, {"Trevask.bo2", "ONE RECORD"}},
       {"UCI_OWNBOOK turns the book on",
        {"position startpos", "go wtime 60000 btime 60000", "<bestmove>"},
        {"^option name OwnBook type check default true$", "^info string book move$", "^bestmove e2e4"},
        {},
        1}},
      {{{"book.bin", "POLYGLOT"}},
       {"a polyglot BookFile",
        {"setoption name BookFile value book.bin", "setoption name OwnBook value true", "position startpos",
         "go wtime 60000 btime 60000", "<bestmove>", "position startpos moves e2e4", "go wtime 60000 btime 60000",
         "<bestmove>"},
        {"^bestmove (e2e4|d2d4)", "^bestmove c7c5", "^info string book move$"},
        {"info string BookFile", "^bestmove a2a3", "^info depth"},
        2}},
      {{{"pipe", "FIFO"}},
       {"a FIFO as BookFile",
        {"setoption name BookFile value pipe", "setoption name OwnBook value true", "position startpos",
         "go wtime 2000 btime 2000", "<bestmove>", "isready", "<readyok>"},
        {"^info string BookFile pipe refused: not a regular file: a FIFO; the engine plays without a book$",
         "^info depth "},
        {"book move"},
        1}},
      {{{"Trevask.bo2", "FIFO"}},
       {"a FIFO as the book found",
        {"setoption name OwnBook value true", "position startpos", "go wtime 2000 btime 2000", "<bestmove>",
         "isready", "<readyok>"},
        {"^info depth "},
        {"book move"},
        1}},
      {{{"cut.bin", "CUT POLYGLOT"}},
       {"a polyglot book cut short",
        {"setoption name BookFile value cut.bin", "setoption name OwnBook value true", "position startpos",
         "go wtime 2000 btime 2000", "<bestmove>"},
        {"^info string BookFile cut.bin refused: neither the engine's book nor a polyglot book: 77 bytes are not "
         "a whole number of 16-byte polyglot entries \\(a book cut short\\?\\); the engine plays without a book$"},
        {"book move"},
        1}},
      {{{"Trevask.bo2", "ONE RECORD"}},
       {"a key too long for the book, said as an info string",
        {"setoption name OwnBook value true", "position fen " + long_key_fen, "go wtime 2000 btime 2000",
         "<bestmove>"},
        {"^info string too long$"},
        {"^too long"},
        1}},
  };
  for (const BookSessionCase& c : cases) {
    ScratchDirectory directory;
    for (const auto& [name, contents] : c.files) {
      const std::string path = directory.path + "/" + name;
      if (contents == "FIFO") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        continue;
      }
      const std::string book = small_polyglot_book();
      const std::string bytes = contents == "POLYGLOT"       ? book
                                : contents == "CUT POLYGLOT" ? book.substr(0, book.size() - 3)
                                : contents == "ONE RECORD"   ? one_record_book()
                                                             : contents;
      std::ofstream(path, std::ios::binary) << bytes;
    }
    expect_session(c.session, run_session(c.session, directory.path));
  }
}

TEST(UciSession, OverlongLinesAndNulBytesAreRefusedOrCut) {
  std::string input = "uci\n";
  // The x's alone are ten more than the 1048576 characters allowed, so the line is too long
  // whatever stands before them.
  input += "position startpos moves " + std::string((size_t{1} << 20) + 10, 'x') + "\n";
  // The NUL is appended as a character because a string literal passed as a C string would end at
  // it. Two lines are needed: "isre" must be reported without the junk, and "isready" must still
  // be carried out, which shows that the line is cut at the NUL and not thrown away.
  input += std::string("isre") + '\0' + "junk after the NUL\n";
  input += std::string("isready") + '\0' + "junk after the NUL\n";
  input += "quit\n";
  const ProcessResult r = run_engine(input);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("info string line longer than 1048576 characters: ignored\n"), std::string::npos);
  EXPECT_NE(r.output.find("info string unknown command: isre\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("readyok\n"), std::string::npos);
}

TEST(ProtocolChoice, AnyOtherFirstLineIsTheXboardSessionOfToday) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"protover 2\nquit\n",
       "feature myname=\"Trevask 0.01a\" setboard=1 memory=1 smp=1 egt=\"gaviota\" sigint=0 ping=1 name=1 analyze=1 "
       "ics=1 variants=\"normal,fischerandom\" done=1\n"},
      {"UCI\nquit\n", "Error (unknown command): UCI\n"},
      {"xboard\nuci\nquit\n", "Error (unknown command): UCI\n"},
      {"ping 7\nquit\n", "pong 7\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run_engine(c.input);
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_EQ(r.output, std::string("Trevask 0.01, a chess engine for xboard-compatible interfaces\n") + c.expected)
        << c.input;
  }
  // A first line longer than the xboard loop's 151 characters is refused
  // there as a whole, as before.
  const ProcessResult r = run_engine(std::string(200, 'u') + "\nquit\n");
  EXPECT_EQ(r.output, "Trevask 0.01, a chess engine for xboard-compatible interfaces\nError (unknown command): " +
                          std::string(151, 'U') + "\n");
}

TEST(EngineBench, TheLastLineIsForTestingFrameworks) {
  const ProcessResult r = run_process(TREVASK_ENGINE_PATH, {"bench", "4"}, "");
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> lines = split_lines(r.output);
  // The last two lines are read by index below.
  ASSERT_GE(lines.size(), 3u);
  // The node count at depth 4 is the same on every run, while the speed depends on the machine. A
  // change to the search or the evaluation that alters the tree alters this number, which then has
  // to be renewed here and in the next check.
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("893734 nodes [0-9]+ nps"))) << lines.back();
  EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], std::regex("bench nodes 893734 nps [0-9]+")));
  // 99 lies beyond the largest depth of 30. The usage text goes to the error stream, and status 2
  // sets a bad command line apart from a finished bench.
  const ProcessResult bad = run_process(TREVASK_ENGINE_PATH, {"bench", "99"}, "");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.errors, "usage: trevask bench [depth 1-30] [--threads 1-64]\n");
}

}  // namespace
