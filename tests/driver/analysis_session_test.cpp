// Analysis and thinking lines through the real process, the way an
// interface drives the engine: xboard's analysis of a finished game (mated
// or stalemated), an analysis that goes on past a mate, and the variations
// of the thinking lines, which must be legal move by move and rarely shorter
// than three moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
#include "driver/search_bench.h"
#include "tests/support/engine_process.h"
#include "tests/support/interactive_engine.h"
#include "tests/support/slowdown.h"
#include "tests/support/test_engine.h"

namespace {

constexpr int32_t REPLY_MS = 30000 * SLOWDOWN;

// A scratch working directory, removed at the end.
struct ScratchDirectory {
  ScratchDirectory() : path(make_scratch_directory()) {}
  ~ScratchDirectory() { std::filesystem::remove_all(path); }
  std::string path;
};

std::string transcript(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

int32_t count_matching(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int32_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_search(l, re); }));
}

// One xboard session: lines to send, with "<sleep N>" (N milliseconds,
// times SLOWDOWN) and "<wait REGEX>" (the next line matching it) between
// them; then how many lines match each pattern (-1: at least one).
struct XboardCase {
  const char* name;
  std::vector<std::string> script;
  std::vector<std::pair<std::string, int32_t>> expected;
};

std::vector<std::string> run_xboard(const XboardCase& c) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  for (const char* line : {"xboard", "protover 2", "post"}) engine.send(line);
  for (const std::string& step : c.script) {
    if (step.rfind("<sleep ", 0) == 0) {
      engine.read_until([](const std::string&) { return false; }, std::stoi(step.substr(7)) * SLOWDOWN);
    } else if (step.rfind("<wait ", 0) == 0) {
      const std::regex re(step.substr(6, step.size() - 7));
      EXPECT_NE(engine.read_until([&](const std::string& l) { return std::regex_search(l, re); }, REPLY_MS), "")
          << c.name << ": nothing matched " << step << "\n"
          << transcript(engine.lines());
    } else {
      engine.send(step);
    }
  }
  engine.send("ping 9");
  EXPECT_NE(engine.read_starting_with("pong 9", REPLY_MS), "") << c.name;
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0) << c.name;
  return engine.lines();
}

// The stat01 times (centiseconds) of the lines given, in order.
std::vector<int32_t> stat01_times(const std::vector<std::string>& lines) {
  std::vector<int32_t> times;
  static const std::regex STAT01("^stat01: ([0-9]+) ");
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_search(line, m, STAT01)) times.push_back(std::stoi(m[1]));
  }
  return times;
}

// xboard's analysis of a position whose side to move has no legal move: no
// search, the finished game's line once (mated: -100000, xboard's "mated in
// 0"; stalemated: 0), and every "." describes that position: no nodes, no
// depth, no moves, and the time since its analysis began, whatever search
// ran before.
TEST(XboardAnalysis, AFinishedGameIsShownOnceAndDescribedByEachStatusLine) {
  const std::string mated_line = "^0 -100000 +0 +0 $";
  const std::string stalemate_line = "^0 +0 +0 +0 $";
  const std::string finished_status = "^stat01: [0-9]+ 0 0 0 0$";
  const std::string any_thinking = "^[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ";
  const XboardCase cases[] = {
      {"a mated position set up",
       {"setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "analyze", ".", "<wait ^stat01>", "<sleep 300>", ".", "exit"},
       {{mated_line, 1}, {any_thinking, 1}, {finished_status, 2}, {"^move ", 0}}},
      {"a stalemate set up after a search",
       {"new", "analyze", "<wait ^4 >", "exit", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "analyze", ".",
        "<wait ^stat01>", "<sleep 300>", ".", "exit"},
       {{stalemate_line, 1}, {finished_status, 2}}},
      {"a mate played in the analysis, then taken back",
       {"setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "analyze", "<wait ^2 >", "d1d8", "<wait ^0 -100000 >", ".",
        "<wait ^stat01>", "<sleep 300>", ".", "undo", "<wait ^3 100001 >", ".", "exit"},
       {{"^1-0 \\{White mates\\}$", 1}, {mated_line, 1}, {finished_status, 2},
        {"^stat01: [0-9]+ [1-9][0-9]* [0-9]+ [0-9]+ 20 ([a-h][1-8]){2}$", 1}}},
  };
  for (const XboardCase& c : cases) {
    const std::vector<std::string> lines = run_xboard(c);
    for (const auto& [pattern, count] : c.expected) {
      if (count < 0)
        EXPECT_GT(count_matching(lines, pattern), 0) << c.name << ": " << pattern << "\n" << transcript(lines);
      else
        EXPECT_EQ(count_matching(lines, pattern), count) << c.name << ": " << pattern << "\n" << transcript(lines);
    }
    // The two status lines of the finished game: the first as its analysis
    // begins, the second 300 ms later.
    std::vector<int32_t> times;
    for (const std::string& line : lines)
      if (std::regex_search(line, std::regex(finished_status))) times.push_back(stat01_times({line}).front());
    ASSERT_EQ(times.size(), 2u) << c.name;
    EXPECT_LE(times[0], 20 * SLOWDOWN) << c.name;
    EXPECT_GE(times[1] - times[0], 29) << c.name;
  }
}

// An analysis goes on deepening past the mate it has found.
TEST(XboardAnalysis, AnAnalysisGoesOnPastAMate) {
  const XboardCase c{"mate in one",
                     {"setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "analyze", "<wait ^6 100001 >", "exit"},
                     {{"^1 100001 .* d1d8 $", 1}, {"^6 100001 .* d1d8 $", 1}, {"^-?[0-9]+ +-", 0}}};
  const std::vector<std::string> lines = run_xboard(c);
  for (const auto& [pattern, count] : c.expected)
    EXPECT_EQ(count_matching(lines, pattern), count) << pattern << "\n" << transcript(lines);
}

// ---- The variations of the thinking lines ---------------------------------

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// How many of the moves (xboard's coordinate notation, or UCI's) are legal
// one after the other from fen, played in the test run's Game.
size_t legal_prefix(const char* fen, const std::vector<std::string>& moves, bool uci) {
  if (setup_from_fen(game, fen) != 0) return 0;
  for (size_t i = 0; i < moves.size(); ++i) {
    Move move = 0;
    for (int32_t k = 0; game.root_moves[k] != 0 && move == 0; ++k)
      if ((game.root_moves[k] & ILLEGAL) == 0 &&
          (uci ? format_uci_move(game.root_moves[k]) : format_move(game.root_moves[k])) == moves[i])
        move = game.root_moves[k] & MOVE_MASK;
    if (move == 0 || play_move(game, move) < 0) return i;
  }
  return moves.size();
}

// What the lines of some searches showed: lines of depth 6 and more, those
// of fewer than three moves, and the illegal ones.
struct LineCount {
  int32_t counted = 0;
  int32_t short_lines = 0;
  std::vector<std::string> illegal;
};

void count_line(LineCount& count, const char* fen, int32_t depth, const std::vector<std::string>& moves, bool uci,
                const std::string& line) {
  if (legal_prefix(fen, moves, uci) != moves.size()) count.illegal.push_back(std::string(fen) + ": " + line);
  if (depth < 6) return;
  ++count.counted;
  if (moves.size() < 3) ++count.short_lines;
}

// The bench positions, each searched by an xboard session to a fixed depth
// (10; 7 in the sanitizer builds, which are several times slower): every
// variation of every thinking line is legal move by move, and at most one
// line in twenty of depth 6 and more shows fewer than three moves (a new
// best move shown with its bound once showed that move alone). Four engine
// processes share the positions.
TEST(ShownLines, EveryThinkingLineOfTheBenchIsLegalAndFewAreShort) {
  const int32_t depth = SLOWDOWN > 1 ? 7 : 10;
  constexpr int32_t PROCESSES = 4;
  struct Session {
    std::unique_ptr<InteractiveEngine> engine;
    std::vector<int32_t> positions;
    size_t next = 0;      // into positions
    size_t from = 0;      // the current search's first line
    std::vector<std::pair<int32_t, std::vector<std::string>>> searches;  // position, its lines
  };
  std::vector<ScratchDirectory> directories(PROCESSES);
  std::vector<Session> sessions(PROCESSES);
  for (int32_t i = 0; i < SEARCH_BENCH_POSITION_COUNT; ++i) sessions[i % PROCESSES].positions.push_back(i);
  const auto start_next = [&](Session& s) {
    const char* fen = SEARCH_BENCH_POSITIONS[s.positions[s.next]];
    s.from = s.engine->lines().size();
    for (const std::string& line : {std::string("new"), std::string("force"), "sd " + std::to_string(depth),
                                    std::string("st 86400"), "setboard " + std::string(fen), std::string("go")})
      s.engine->send(line);
  };
  for (int32_t k = 0; k < PROCESSES; ++k) {
    sessions[k].engine = std::make_unique<InteractiveEngine>(directories[k].path);
    for (const char* line : {"xboard", "protover 2", "post", "easy"}) sessions[k].engine->send(line);
    start_next(sessions[k]);
  }
  // The searches answer with their move (or resign); the next position
  // then starts.
  const auto answered = [](const std::string& l) { return l.rfind("move ", 0) == 0 || l == "resign"; };
  const int64_t deadline = now_ms() + int64_t{600000} * SLOWDOWN;
  for (bool busy = true; busy && now_ms() < deadline;) {
    busy = false;
    for (Session& s : sessions) {
      if (s.next >= s.positions.size()) continue;
      busy = true;
      if (s.engine->read_until(answered, 20).empty()) continue;
      const std::vector<std::string>& lines = s.engine->lines();
      s.searches.emplace_back(s.positions[s.next], std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(s.from), lines.end()));
      if (++s.next < s.positions.size()) start_next(s);
    }
  }
  LineCount count;
  int32_t searches = 0;
  const std::regex thinking("^([0-9]+) +-?[0-9]+ +[0-9]+ +[0-9]+ (.*)$");
  for (Session& s : sessions) {
    s.engine->send("quit");
    EXPECT_EQ(s.engine->finish(REPLY_MS), 0);
    for (const auto& [position, lines] : s.searches) {
      ++searches;
      for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, thinking))
          count_line(count, SEARCH_BENCH_POSITIONS[position], std::stoi(m[1]), words_of(m[2]), false, line);
      }
    }
  }
  EXPECT_EQ(searches, SEARCH_BENCH_POSITION_COUNT);
  EXPECT_TRUE(count.illegal.empty()) << count.illegal.size() << " illegal lines, the first: " << count.illegal.front();
  EXPECT_GT(count.counted, 40);
  EXPECT_LE(count.short_lines * 20, count.counted) << count.short_lines << " of " << count.counted << " lines are short";
  std::printf("bench to depth %d: %d lines of depth 6+, %d of them shorter than 3 moves\n", depth, count.counted,
              count.short_lines);
}

// The same in UCI, with three lines shown (the single line is the xboard
// session's above): each variation legal in UCI's notation (castling as the
// king's move, promotions in lower case), and few of them short (searches to
// depth 7; 6 in the sanitizer builds).
TEST(ShownLines, EveryUciVariationIsLegal) {
  ScratchDirectory directory;
  InteractiveEngine engine(directory.path);
  engine.send("uci");
  ASSERT_NE(engine.read_starting_with("uciok", REPLY_MS), "");
  const char* const fens[] = {
      // Castling both ways in the lines, and a promotion.
      "r3k2r/ppp2ppp/2n5/3q4/3Q4/2N5/PPP2PPP/R3K2R w KQkq - 0 1",
      "3r2k1/1P3ppp/8/8/8/8/5PPP/2R3K1 w - - 0 30",
  };
  const std::regex info("^info depth ([0-9]+) .* pv (.*)$");
  LineCount count;
  engine.send("setoption name MultiPV value 3");
  for (const char* fen : fens) {
    engine.send("ucinewgame");
    engine.send(std::string("position fen ") + fen);
    const size_t from = engine.lines().size();
    engine.send(SLOWDOWN > 1 ? "go depth 6" : "go depth 7");
    ASSERT_NE(engine.read_starting_with("bestmove", REPLY_MS), "") << fen;
    for (size_t i = from; i < engine.lines().size(); ++i) {
      std::smatch m;
      const std::string& line = engine.lines()[i];
      if (std::regex_match(line, m, info)) count_line(count, fen, std::stoi(m[1]), words_of(m[2]), true, line);
    }
  }
  engine.send("quit");
  EXPECT_EQ(engine.finish(REPLY_MS), 0);
  EXPECT_TRUE(count.illegal.empty()) << count.illegal.size() << " illegal lines, the first: " << count.illegal.front();
  EXPECT_GT(count.counted, 0);
  EXPECT_LE(count.short_lines * 20, count.counted) << count.short_lines << " of " << count.counted << " lines are short";
}

}  // namespace
