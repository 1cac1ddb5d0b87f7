// The pieces of the UCI front end, in-process: the position command's
// set-up in the Game, the go command's words and deadlines, the clock's
// budget, the info lines' scores and form, and the Hash option's table size.
#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>
#include <vector>

#include "board/fen_reader.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/repetition.h"
#include "board/setup.h"
#include "driver/book.h"
#include "driver/protocol_choice.h"
#include "driver/uci_clock.h"
#include "driver/uci_go.h"
#include "driver/uci_options.h"
#include "driver/uci_position.h"
#include "driver/uci_reporter.h"
#include "platform/system_memory.h"

namespace {

// A Game of its own for each test.
struct OwnGame {
  OwnGame() {
    create_game(game);
    refresh_root_moves(game);
  }
  ~OwnGame() { destroy_game(game); }
  Game game;
};

std::vector<std::string_view> words(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

UciPosition position_of(const std::vector<std::string>& texts) {
  UciPosition position;
  std::string reason;
  EXPECT_TRUE(read_position_command(words(texts), position, reason)) << reason;
  return position;
}

// The board and the side to move of the Game's position.
std::string board_and_side(const Game& g) {
  const std::string fen = write_fen(g);
  std::string board = fen.substr(0, fen.find(' '));
  if (!board.empty() && board.back() == '/') board.pop_back();
  return board + (g.side_to_move == WHITE ? " w" : " b");
}

bool holds_legal(const Game& g, const char* text) {
  for (int32_t i = 0; g.root_moves[i] != 0; ++i)
    if ((g.root_moves[i] & ILLEGAL) == 0 && format_uci_move(g.root_moves[i]) == text) return true;
  return false;
}

TEST(UciPositionCommand, StartFenAndMovesAreRead) {
  const struct {
    std::vector<std::string> texts;
    const char* start;
    std::vector<std::string> moves;
  } cases[] = {
      {{"startpos"}, "startpos", {}},
      {{"startpos", "moves", "e2e4", "e7e5"}, "startpos", {"e2e4", "e7e5"}},
      {{"fen", "8/8/8/8/8/8/8/K1k5", "w", "-", "-", "0", "1"}, "8/8/8/8/8/8/8/K1k5 w - - 0 1", {}},
      {{"fen", "8/8/8/8/8/8/8/K1k5", "w", "-", "-", "moves", "a1a2"}, "8/8/8/8/8/8/8/K1k5 w - -", {"a1a2"}},
      // Words that fit nowhere are skipped.
      {{"junk", "startpos", "more", "moves", "d2d4"}, "startpos", {"d2d4"}},
      {{"startpos", "d2d4"}, "startpos", {}},
  };
  for (const auto& c : cases) {
    const UciPosition p = position_of(c.texts);
    EXPECT_EQ(p.start, c.start);
    EXPECT_EQ(p.moves, c.moves);
  }
  for (const std::vector<std::string>& bad : {std::vector<std::string>{}, {"moves", "e2e4"}, {"fen"}, {"fen", "moves"}}) {
    UciPosition p;
    std::string reason;
    EXPECT_FALSE(read_position_command(words(bad), p, reason));
    EXPECT_FALSE(reason.empty());
  }
}

TEST(UciPosition, TheSixFieldsAreHonoured) {
  const struct {
    const char* fen;
    std::vector<const char*> legal, not_legal;
  } cases[] = {
      // Kings and rooks on their squares, no rights: no castling.
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {"e1f1", "e1d1"}, {"e1g1", "e1c1"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}, {}},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", {"e8c8"}, {"e8g8"}},
      // The en passant square allows the capture.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", {"e5d6", "e5e6"}, {}},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2", {"e5e6"}, {"e5d6"}},
  };
  for (const auto& c : cases) {
    OwnGame g;
    std::string reason;
    ASSERT_TRUE(set_up_uci_position(g.game, UciPosition{}, UciPosition{c.fen, {}}, reason)) << c.fen << ": " << reason;
    for (const char* m : c.legal) EXPECT_TRUE(holds_legal(g.game, m)) << c.fen << " " << m;
    for (const char* m : c.not_legal) EXPECT_FALSE(holds_legal(g.game, m)) << c.fen << " " << m;
  }
}

TEST(UciPosition, MovesCastleTakeEnPassantAndPromote) {
  const struct {
    const char* start;
    std::vector<std::string> moves;
    const char* fen_after;
  } cases[] = {
      {"startpos", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"},
       "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"e8c8"}, "2kr3r/8/8/8/8/8/8/R3K2R w"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", {"e5d6"}, "4k3/8/3P4/8/8/8/8/4K3 b"},
      {"8/P3k3/8/8/8/8/8/4K3 w - - 0 1", {"a7a8q"}, "Q7/4k3/8/8/8/8/8/4K3 b"},
      {"8/P3k3/8/8/8/8/8/4K3 w - - 0 1", {"a7a8n"}, "N7/4k3/8/8/8/8/8/4K3 b"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", {"a2a1r"}, "4k3/8/8/8/8/8/8/r3K3 w"},
  };
  for (const auto& c : cases) {
    OwnGame g;
    std::string reason;
    ASSERT_TRUE(set_up_uci_position(g.game, UciPosition{}, UciPosition{c.start, c.moves}, reason))
        << c.start << ": " << reason;
    EXPECT_EQ(board_and_side(g.game), c.fen_after) << c.start;
  }
}

TEST(UciPosition, ABadStartOrAnIllegalMoveLeavesTheGameAsItWas) {
  const struct {
    UciPosition wanted;
    const char* why;
  } cases[] = {
      {{"8/8/8/8/8/8/8/8 w - - 0 1", {}}, "no white king"},
      {{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", {}}, "side"},
      {{"r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", {}}, "castling right"},
      {{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", {}}, "en passant"},
      {{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", {}}, "fields"},
      {{"startpos", {"e2e4", "e7e5", "e1e2", "e8e7", "e2e4"}}, "illegal move e2e4 (move 5)"},
      {{"startpos", {"e2e4", "e7e5", "e1g1"}}, "illegal move e1g1"},
      {{"startpos", {"e2e5"}}, "illegal move e2e5"},
      {{"startpos", {"O-O"}}, "'O-O' is not a move"},
      {{"startpos", {"e2e4Q"}}, "not a move"},
      {{"8/P3k3/8/8/8/8/8/4K3 w - - 0 1", {"a7a8"}}, "illegal move a7a8"},   // no promotion letter
      {{"startpos", {"e2e4q"}}, "illegal move e2e4q"},                       // a letter on a plain move
      {{"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {"e1g1"}}, "illegal move e1g1"}, // no right to castle
  };
  for (const auto& c : cases) {
    OwnGame g;
    std::string reason;
    const UciPosition held{"startpos", {"d2d4", "d7d5"}};
    ASSERT_TRUE(set_up_uci_position(g.game, UciPosition{}, held, reason));
    const std::string before = write_fen(g.game);
    const int32_t last_ply = g.game.last_ply;
    EXPECT_FALSE(set_up_uci_position(g.game, held, c.wanted, reason)) << c.why;
    EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
    EXPECT_EQ(write_fen(g.game), before) << c.why;
    EXPECT_EQ(g.game.last_ply, last_ply) << c.why;
  }
}

TEST(UciPosition, TheSearchSeesTheGamesRepetitionsAndFiftyMoveCount) {
  // The moves are played through the Game as the xboard side plays them:
  // the repetition table and the fifty-move count are those of the game.
  const std::vector<std::string> moves = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
  OwnGame g;
  std::string reason;
  ASSERT_TRUE(set_up_uci_position(g.game, UciPosition{}, UciPosition{"startpos", moves}, reason)) << reason;
  OwnGame reference;
  for (std::string text : moves) ASSERT_GE(play_move(reference.game, parse_move(text, reference.game.side_to_move)), 0);
  load_search_position(g.game);
  load_search_position(reference.game);
  EXPECT_EQ(g.game.search_position.halfmove_clock, 8);
  const uint32_t at = rep_index(g.game.search_position, WHITE);
  EXPECT_EQ(g.game.repetitions[at].count, reference.game.repetitions[at].count);
  EXPECT_EQ(g.game.repetitions[at].count, 2);  // reached twice by a move, at the start once more
  // A clock from the FEN goes on across the moves.
  OwnGame h;
  ASSERT_TRUE(set_up_uci_position(h.game, UciPosition{}, UciPosition{"4k3/8/8/8/8/8/8/R3K3 w - - 90 60", {"a1a2", "e8e7"}},
                                  reason));
  EXPECT_EQ(h.game.search_position.halfmove_clock, 92);
}

TEST(UciPosition, AGameThatGoesOnPlaysOnlyItsNewMoves) {
  OwnGame g;
  std::string reason;
  const UciPosition first{"startpos", {"e2e4"}};
  ASSERT_TRUE(set_up_uci_position(g.game, UciPosition{}, first, reason));
  // The book's state of the game is kept when the game goes on.
  g.game.book_tries = 3;
  const UciPosition on{"startpos", {"e2e4", "e7e5", "g1f3"}};
  ASSERT_TRUE(set_up_uci_position(g.game, first, on, reason));
  EXPECT_EQ(g.game.book_tries, 3);
  EXPECT_EQ(g.game.last_ply, 2);
  // Another line is set up from its start.
  const UciPosition other{"startpos", {"d2d4"}};
  ASSERT_TRUE(set_up_uci_position(g.game, on, other, reason));
  EXPECT_EQ(g.game.book_tries, BOOK_TRIES_PER_GAME);
  EXPECT_EQ(g.game.last_ply, 0);
  EXPECT_EQ(board_and_side(g.game), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b");
}

TEST(UciGo, WordsAreRead) {
  std::vector<std::string> notes;
  const std::vector<std::string> texts = {"wtime", "1000", "btime", "-5", "winc", "10", "binc", "20", "movestogo",
                                          "7",     "movetime", "99999999999999999999999", "depth", "4", "nodes",
                                          "500",   "mate", "3", "infinite", "ponder", "junk", "searchmoves", "e2e4",
                                          "d2d4",  "depth"};
  const GoCommand go = read_go_command(words(texts), notes);
  EXPECT_EQ(*go.time[WHITE], 1000);
  EXPECT_EQ(*go.time[BLACK], -5);
  EXPECT_EQ(go.increment[WHITE], 10);
  EXPECT_EQ(go.increment[BLACK], 20);
  EXPECT_EQ(go.moves_to_go, 7);
  EXPECT_GT(*go.move_time, int64_t{1} << 58);  // held near the end of 64 bits
  EXPECT_EQ(go.depth, 4);
  EXPECT_EQ(go.nodes, 500);
  EXPECT_EQ(go.mate, 3);
  EXPECT_TRUE(go.infinite);
  EXPECT_TRUE(go.ponder);
  EXPECT_EQ(go.search_moves, (std::vector<std::string>{"e2e4", "d2d4"}));
  // The junk word and the depth without a number.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("junk"), std::string::npos);
  EXPECT_NE(notes[1].find("depth"), std::string::npos);
}

// The clocks of UCI's go: (clock, increment, moves to go, Move Overhead), in
// milliseconds, give a target and a maximum; every maximum leaves the clock
// the overhead and the safety margin whenever it has more than that.
TEST(UciTimeBudget, ClocksGiveTargetAndMaximum) {
  const struct {
    int64_t time, increment, moves_to_go;
    int32_t overhead;
    int32_t target, max;
  } cases[] = {
      // 10 s + 0.1 s: (10000 - 60) / 50 + 67 = 265, three times that at most.
      {10000, 100, 0, 50, 265, 795},
      {1000, 10, 0, 50, 24, 72},
      {500, 5, 0, 50, 11, 33},
      {60000, 600, 0, 50, 1600, 4800},
      // Sudden death without an increment, and a move count of 0 or less.
      {300000, 0, 0, 50, 5998, 17994},
      {10000, 100, -3, 50, 265, 795},
      {10000, -500, 0, 50, 198, 594},
      {1000, 0, 0, 0, 19, 57},
      {10000, 100, 0, 1000, 246, 738},
      // A clock of a few increments: half of what it can give at most.
      {250, 100, 0, 50, 70, 95},
      {150, 100, 0, 50, 45, 45},
      // Nothing or next to nothing to give: answer at once.
      {80, 0, 0, 50, 1, 1},
      {61, 0, 0, 50, 1, 1},
      {-1000, 0, 0, 0, 1, 1},
      {30, 5, 0, 50, 1, 1},
      // Huge numbers stay within the deadlines' range.
      {INT64_MAX, INT64_MAX, 0, 50, 999999970, 999999970},
      // Moves to go, as the xboard rule gives them in tenths: (599 - 20) / 40
      // = 14, half as much again at most; the last move of a control keeps 2 s.
      {60000, 0, 40, 50, 1400, 2100},
      {20000, 0, 40, 50, 400, 600},
      {10000, 0, 1, 50, 7900, 7900},
      {3050, 0, 1, 50, 1000, 1000},
      {1000, 0, 1, 50, 100, 100},
      // A clock below a tenth of a second a move is shared out evenly.
      {1000, 0, 20, 50, 47, 70},
      {60000, 0, 99999999999, 50, 1, 1},
      {50, 0, 10, 50, 1, 1},
  };
  for (const auto& c : cases) {
    const UciBudget b = uci_clock_budget(UciClock{c.time, c.increment, c.moves_to_go, c.overhead});
    const std::string shown = std::to_string(c.time) + " + " + std::to_string(c.increment) + ", " +
                              std::to_string(c.moves_to_go) + " to go, overhead " + std::to_string(c.overhead);
    EXPECT_EQ(b.target_ms, c.target) << shown;
    EXPECT_EQ(b.max_ms, c.max) << shown;
    if (c.time - c.overhead - UCI_CLOCK_SAFETY_MS >= 1) {
      EXPECT_LE(b.max_ms, c.time - c.overhead - UCI_CLOCK_SAFETY_MS) << shown;
    }
  }
}
// A game played at the limits: every search takes its whole maximum. The
// clock never falls below the overhead and the margin while it has more to
// give, and across the controls' refills; searches that take their target
// spend the base (the clock is well under it after 40 moves) and keep a
// reserve of increments for as long as the game goes on.
TEST(UciTimeBudget, GamesAtTheMaximumKeepTheMarginAndGamesAtTheTargetSpendTheBase) {
  const struct {
    int64_t base, increment, moves_per_control;
    int32_t overhead;
  } controls[] = {
      {10000, 100, 0, 50}, {1000, 10, 0, 50}, {500, 5, 0, 50}, {60000, 600, 0, 50}, {180000, 2000, 0, 100},
      {5000, 0, 0, 50},    {20000, 0, 40, 50}, {1000, 0, 40, 50}, {300000, 0, 40, 0},  {120000, 1000, 20, 50},
  };
  for (const auto& c : controls) {
    const std::string shown = std::to_string(c.base) + " + " + std::to_string(c.increment) + ", " +
                              std::to_string(c.moves_per_control) + " moves a control";
    for (const bool at_maximum : {true, false}) {
      int64_t clock = c.base;
      for (int32_t move = 0; move < 300; ++move) {
        const int64_t to_go = c.moves_per_control > 0 ? c.moves_per_control - move % c.moves_per_control : 0;
        const UciBudget b = uci_clock_budget(UciClock{clock, c.increment, to_go, c.overhead});
        ASSERT_GE(b.target_ms, 1) << shown;
        ASSERT_LE(b.target_ms, b.max_ms) << shown;
        const bool had_more = clock - c.overhead - UCI_CLOCK_SAFETY_MS >= 1;
        clock -= at_maximum ? b.max_ms : b.target_ms;
        if (had_more) {
          ASSERT_GE(clock, c.overhead + UCI_CLOCK_SAFETY_MS) << shown << ", move " << move;
        }
        clock += c.increment;
        if (to_go == 1) clock += c.base;
        if (!at_maximum && c.moves_per_control == 0 && move == 39) {
          EXPECT_LT(clock, c.base * 3 / 4) << shown;
        }
      }
      if (!at_maximum && c.increment > 0) {
        EXPECT_GT(clock, c.overhead + UCI_CLOCK_SAFETY_MS + 10 * c.increment) << shown;
      }
    }
  }
}

// The go command's deadlines: from the clock of the side to move, or the
// move time, or the earlier of both.
TEST(UciGo, DeadlinesComeFromTheClockOrTheMoveTime) {
  const auto go_with = [](const std::vector<std::string>& texts) {
    std::vector<std::string> notes;
    return read_go_command(words(texts), notes);
  };
  const struct {
    std::vector<std::string> texts;
    int32_t side, overhead;
    int32_t target, max;
  } cases[] = {
      // No clock of the side to move, no move time: no deadline.
      {{"btime", "1000"}, WHITE, 50, NO_DEADLINE, NO_DEADLINE},
      {{"depth", "5"}, WHITE, 50, NO_DEADLINE, NO_DEADLINE},
      // The side to move's clock, increment and moves to go.
      {{"wtime", "10000", "btime", "20000", "winc", "100", "binc", "500"}, WHITE, 50, 265, 795},
      {{"wtime", "20000", "btime", "10000", "winc", "500", "binc", "100"}, BLACK, 50, 265, 795},
      {{"wtime", "60000", "movestogo", "40"}, WHITE, 50, 1400, 2100},
      {{"wtime", "10000", "winc", "100"}, WHITE, 1000, 246, 738},
      // A move time is target and maximum, a few milliseconds early.
      {{"movetime", "50"}, WHITE, 50, 47, 47},
      {{"movetime", "4"}, WHITE, 50, 2, 2},
      {{"movetime", "0"}, WHITE, 50, 1, 1},
      {{"movetime", "-7"}, WHITE, 50, 1, 1},
      {{"movetime", "99999999999"}, WHITE, 50, static_cast<int32_t>(LONGEST_DEADLINE_MS),
       static_cast<int32_t>(LONGEST_DEADLINE_MS)},
      // Both: the earlier deadlines.
      {{"wtime", "60000", "movestogo", "40", "movetime", "1000"}, WHITE, 50, 997, 997},
      {{"wtime", "60000", "movestogo", "40", "movetime", "5000"}, WHITE, 50, 1400, 2100},
  };
  for (const auto& c : cases) {
    const GoDeadlines d = go_deadlines(go_with(c.texts), c.side, c.overhead);
    std::string shown;
    for (const std::string& t : c.texts) shown += t + " ";
    EXPECT_EQ(d.target_ms, c.target) << shown;
    EXPECT_EQ(d.max_ms, c.max) << shown;
  }
}

TEST(UciInfo, ScoresInCentipawnsOrMovesToMate) {
  const struct {
    int32_t score, bound;
    const char* shown;
  } cases[] = {
      {0, SCORE_EXACT, "cp 0"},
      {100, SCORE_EXACT, "cp 25"},
      {-7, SCORE_EXACT, "cp -1"},
      {3, SCORE_EXACT, "cp 0"},
      {-4000, SCORE_EXACT, "cp -1000"},
      {32000, SCORE_EXACT, "cp 8000"},
      {32699, SCORE_EXACT, "mate 1"},        // mates at ply 1
      {32697, SCORE_EXACT, "mate 2"},        // at ply 3
      {32695, SCORE_LOWER_BOUND, "mate 3 lowerbound"},
      {-32698, SCORE_EXACT, "mate -1"},      // mated at ply 2
      {-32696, SCORE_EXACT, "mate -2"},
      {-32001, SCORE_EXACT, "mate -350"},
      {48, SCORE_LOWER_BOUND, "cp 12 lowerbound"},
  };
  for (const auto& c : cases) EXPECT_EQ(uci_score(c.score, c.bound), c.shown) << c.score;
}

TEST(UciInfo, TheLineHasEveryFieldInItsPlace) {
  ThinkingReport r;
  r.depth = 7;
  r.seldepth = 19;
  r.line = 2;
  r.score = -48;
  r.nodes = 123456;
  r.elapsed_ms = 250;
  r.hashfull = 37;
  r.tablebase_hits = 5;
  r.pv[0] = WHITE_CASTLE_KING_SIDE;
  r.pv[1] = make_move(52, 60, PROMOTE_KNIGHT);
  EXPECT_EQ(uci_info_line(r),
            "info depth 7 seldepth 19 multipv 2 score cp -12 nodes 123456 nps 493824 hashfull 37 tbhits 5 time 250 "
            "pv e1g1 e7e8n\n");
  r.elapsed_ms = 0;
  r.pv = {};
  r.score = NO_SCORE;
  EXPECT_EQ(uci_info_line(r), "info depth 7 seldepth 19 multipv 2 nodes 123456 nps 123456000 hashfull 37 tbhits 5 time 0\n");
}

// Exact lines always; a bound only once the search has run a second.
TEST(UciInfo, BoundLinesWaitForTheFirstSecond) {
  const struct {
    int32_t bound;
    uint32_t elapsed_ms;
    bool shown;
  } cases[] = {
      {SCORE_EXACT, 0, true},          {SCORE_EXACT, 500, true},        {SCORE_LOWER_BOUND, 0, false},
      {SCORE_LOWER_BOUND, 999, false}, {SCORE_LOWER_BOUND, 1000, true}, {SCORE_LOWER_BOUND, 60000, true},
  };
  UciReporter reporter;
  for (const auto& c : cases) {
    ThinkingReport r;
    r.depth = 9;
    r.score = 120;
    r.bound = c.bound;
    r.elapsed_ms = c.elapsed_ms;
    r.pv[0] = make_move(12, 28);
    EXPECT_EQ(uci_shows(r), c.shown) << c.bound << " " << c.elapsed_ms;
    testing::internal::CaptureStdout();
    reporter.thinking(r);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown ? uci_info_line(r) : "") << c.bound << " " << c.elapsed_ms;
  }
}

TEST(UciOptions, HashMegabytesGiveTheLargestTableThatFits) {
  // Megabytes asked for, and the entries of 16 bytes of the table made.
  const struct {
    int32_t mb;
    uint64_t entries;
  } cases[] = {
      {1, 1u << 16},       {2, 1u << 17},       {3, 1u << 17},       {32, 1u << 21},    {33, 1u << 21},
      {100, 1u << 22},     {255, 1u << 23},     {256, 1u << 24},     {300, 1u << 24},   {1024, 1u << 26},
      {16383, 1u << 29},   {16384, 1u << 30},   {24099, 1u << 30},   {32768, 1u << 31}, {100000, 1u << 31},
      {INT32_MAX, 1u << 31},
  };
  for (const auto& c : cases) EXPECT_EQ(uint64_t{1} << hash_exponent_for_megabytes(c.mb), c.entries) << c.mb;
}

// The largest Hash offered is the machine's memory, up to the largest table.
TEST(UciOptions, TheLargestHashIsTheMachinesMemoryUpToTheLargestTable) {
  constexpr uint64_t MB = uint64_t{1} << 20;
  const struct {
    uint64_t memory;
    int32_t largest;
  } cases[] = {
      {0, 32768},  // not known: the largest table, which memory still bounds when it is made
      {24099 * MB + 12345, 24099}, {8192 * MB, 8192}, {32768 * MB, 32768}, {65536 * MB, 32768},
      {512 * MB, 512}, {MB / 2, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(largest_hash_megabytes(c.memory), c.largest) << c.memory;
}

TEST(UciOptions, EveryOptionIsListedWithItsDefault) {
  UciSettings d;
  d.hash_mb = 64;
  d.threads = 3;
  d.book_file = "my book.bo2";
  d.tb_cache_mb = 8;
  EXPECT_EQ(uci_option_lines(d),
            "option name Hash type spin default 64 min 1 max " +
                std::to_string(largest_hash_megabytes(physical_memory_bytes())) +
                "\n"
            "option name Threads type spin default 3 min 1 max 64\n"
            "option name Ponder type check default false\n"
            "option name OwnBook type check default false\n"
            "option name BookFile type string default my book.bo2\n"
            "option name GaviotaTbPath type string default <empty>\n"
            "option name GaviotaTbCache type spin default 8 min 1 max 64\n"
            "option name Clear Hash type button\n"
            "option name Move Overhead type spin default 50 min 0 max 5000\n"
            "option name MultiPV type spin default 1 min 1 max 16\n"
            "option name UCI_Chess960 type check default false\n");
}

TEST(ProtocolChoice, OnlyTheWordUciOpensAUciSession) {
  for (const char* line : {"uci", " uci", "uci\t", "  uci  "}) EXPECT_TRUE(opens_uci_session(line)) << line;
  for (const char* line : {"", "UCI", "ucinewgame", "uci x", "xboard", "u ci", "protover 2"})
    EXPECT_FALSE(opens_uci_session(line)) << line;
}

}  // namespace
