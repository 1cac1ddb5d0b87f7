// The variation shown for the best root move: the search's line carried on
// from the transposition table, which is only read, move by move while the
// move the table holds is legal and the position not repeated.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/game.h"
#include "board/keys.h"
#include "board/notation.h"
#include "board/setup.h"
#include "search/shown_line.h"
#include "search/transposition.h"
#include "tests/support/game_helpers.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A position reached from the Game's by moves given as text, with its side
// to move and its moves; text that names no legal move here gives a move
// word all the same (from and to squares), which is not legal.
struct Walk {
  Position position;
  int32_t side;
  MoveList moves;

  Move named(const std::string& text) const {
    for (int32_t i = 0; moves[i] != 0; ++i)
      if ((moves[i] & ILLEGAL) == 0 && format_move(moves[i]) == text) return moves[i] & MOVE_MASK;
    return make_move((text[1] - '1') * 8 + (text[0] - 'a'), (text[3] - '1') * 8 + (text[2] - 'a'));
  }
  void play(const std::string& text) {
    MoveList replies;
    const Move m = named(text);
    const Move r = side == WHITE ? apply_white_move(&replies, m, position) : apply_black_move(&replies, m, position);
    ASSERT_EQ(r & ILLEGAL, 0u) << text;
    compute_keys(position);
    moves = replies;
    side ^= 1;
  }
};

Walk game_root() {
  load_search_position(game);
  Walk w{game.search_position, game.side_to_move, game.root_moves};
  compute_keys(w.position);
  return w;
}

// Stores `move` (text, legal or not) in the table as the move of the
// position the moves `path` lead to from the root; or, for another key,
// in that position's entry with a key that differs in its lowest bit.
void plant(TranspositionTable& tt, const std::string& path, const std::string& move, bool another_key) {
  Walk w = game_root();
  for (const std::string& m : words(path)) w.play(m);
  if (another_key) w.position.hash_key[1] ^= 1;
  tt.store(w.position, w.side, TT_EXACT, 5, 0, w.named(move));
}

std::string shown(const PvLine& line) {
  std::string text;
  for (size_t i = 0; i < line.size() && line[i] != 0; ++i) {
    if (!text.empty()) text.push_back(' ');
    text += format_move(line[i]);
  }
  return text;
}

TEST(ShownLine, TheSearchsLineGoesOnWithTheTablesMoves) {
  const struct {
    const char* name;
    const char* fen;
    std::vector<std::string> game_moves;  // played in the Game before the root
    std::vector<std::pair<std::string, std::string>> planted;  // a path from the root, and its move
    bool planted_for_another_key;  // the entries stored under a key one off the positions'
    const char* line;              // the search's line
    int32_t length;
    const char* expected;
  } cases[] = {
      {"carried on", START, {}, {{"", "e2e4"}, {"e2e4", "e7e5"}, {"e2e4 e7e5", "g1f3"}, {"e2e4 e7e5 g1f3", "b8c6"}},
       false, "e2e4", 10, "e2e4 e7e5 g1f3 b8c6"},
      {"up to the length", START, {}, {{"e2e4", "e7e5"}, {"e2e4 e7e5", "g1f3"}}, false, "e2e4", 2, "e2e4 e7e5"},
      {"a line as long as the length stays", START, {}, {{"e2e4 e7e5", "g1f3"}}, false, "e2e4 e7e5", 2, "e2e4 e7e5"},
      {"an illegal move of the table ends it", START, {}, {{"e2e4", "e2e4"}}, false, "e2e4", 10, "e2e4"},
      {"no entry ends it", START, {}, {{"e2e4 e7e5", "g1f3"}}, false, "e2e4", 10, "e2e4"},
      {"another position's entry is not taken", START, {}, {{"e2e4", "e7e5"}}, true, "e2e4", 10, "e2e4"},
      {"the search's line is cut at its first illegal move, and goes on from the table", START, {},
       {{"e2e4", "e7e5"}, {"e2e4 e7e5", "g1f3"}}, false, "e2e4 e7e4 d2d4", 10, "e2e4 e7e5 g1f3"},
      {"an illegal first move gives no line", START, {}, {{"", "e2e4"}}, false, "e2e5", 10, ""},
      {"back at the root the line ends", START, {},
       {{"g1f3", "g8f6"}, {"g1f3 g8f6", "f3g1"}, {"g1f3 g8f6 f3g1", "f6g8"}, {"g1f3 g8f6 f3g1 f6g8", "g1f3"}}, false,
       "g1f3", 10, "g1f3 g8f6 f3g1 f6g8"},
      {"a position of the game ends it", START, {"g1f3", "g8f6", "f3g1"}, {{"f6g8", "g1f3"}, {"f6g8 g1f3", "g8f6"}},
       false, "f6g8", 10, "f6g8 g1f3"},
      {"promotions and castling", "4k3/1P6/8/8/8/8/8/4K2R w K - 0 1", {},
       {{"b7b8Q", "e8d7"}, {"b7b8Q e8d7", "O-O"}}, false, "b7b8Q", 10, "b7b8Q e8d7 O-O"},
  };
  TranspositionTable tt;
  ASSERT_EQ(tt.allocate_exactly(TT_SMALLEST_EXPONENT), TT_SMALLEST_EXPONENT);
  for (const auto& c : cases) {
    tt.clear();
    ASSERT_EQ(setup_from_fen(game, c.fen), 0) << c.name;
    ASSERT_EQ(play_moves(c.game_moves), std::vector<int32_t>(c.game_moves.size(), PLAY_OK)) << c.name;
    for (const auto& [path, move] : c.planted) plant(tt, path, move, c.planted_for_another_key);
    const Walk root = game_root();
    // The search's line as move words: each named in the position the
    // moves before it lead to (the walk stops at the first illegal one).
    PvLine line = {};
    Walk w = root;
    bool legal_so_far = true;
    const std::vector<std::string> held = words(c.line);
    for (size_t i = 0; i < held.size(); ++i) {
      line[i] = w.named(held[i]);
      legal_so_far = legal_so_far && format_move(line[i]) == held[i];
      if (legal_so_far) w.play(held[i]);
    }
    std::vector<TtData> before;
    for (uint32_t i = 0; i <= tt.mask(); ++i) before.push_back(tt.read(i));
    const PvLine result =
        extend_from_table(tt, line, root.side, root.position, root.moves, game.repetitions.data(), c.length);
    EXPECT_EQ(shown(result), c.expected) << c.name;
    // The table is only read.
    for (uint32_t i = 0; i <= tt.mask(); ++i) {
      const TtData now = tt.read(i);
      ASSERT_TRUE(now.key == before[i].key && now.check == before[i].check && now.move == before[i].move &&
                  now.flags == before[i].flags && now.score == before[i].score && now.age == before[i].age)
          << c.name << ": entry " << i << " changed";
    }
  }
}

// Before a root move is searched again, the reply the table holds to it:
// the line shown goes on with it should the move become the best with a
// bound alone.
TEST(ShownLine, TheTablesReplyToARootMove) {
  TranspositionTable tt;
  ASSERT_EQ(tt.allocate_exactly(TT_SMALLEST_EXPONENT), TT_SMALLEST_EXPONENT);
  ASSERT_EQ(setup_from_fen(game, START), 0);
  plant(tt, "e2e4", "c7c5", false);
  const Walk root = game_root();
  EXPECT_EQ(format_move(table_reply(tt, root.named("e2e4"), root.side, root.position, root.moves)), "c7c5");
  EXPECT_EQ(table_reply(tt, root.named("d2d4"), root.side, root.position, root.moves), 0u);
  EXPECT_EQ(table_reply(tt, root.named("e2e5"), root.side, root.position, root.moves), 0u);
}

}  // namespace
