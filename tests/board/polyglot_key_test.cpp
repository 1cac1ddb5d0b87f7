// The polyglot key, on the positions whose keys the format's description
// publishes: each reached by its moves in a game and set up from its FEN.
#include "board/polyglot_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen_reader.h"
#include "tests/support/game_helpers.h"

namespace {

struct PublishedKey {
  std::vector<std::string> moves;  // from the initial position
  const char* fen;
  uint64_t key;
};

const PublishedKey PUBLISHED_KEYS[] = {
    {{}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cull},
    // No black pawn beside e4: no en passant file, whatever the FEN says.
    {{"e2e4"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ull},
    {{"e2e4", "d7d5"}, "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ull},
    {{"e2e4", "d7d5", "e4e5"}, "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ull},
    // The en passant file counts: e5 stands beside the pawn just pushed.
    {{"e2e4", "d7d5", "e4e5", "f7f5"}, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
     0x22a48b5a8e47ff78ull},
    {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
     0x652a607ca3f242c1ull},
    {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
     0x00fdd303c946bdd9ull},
    {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
     0x3c8123ea7b067637ull},
    // A rook that moved takes its right with it, and only that one.
    {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"},
     "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ull},
};

TEST(PolyglotKey, ThePublishedKeysInPlayAndFromTheirFen) {
  for (const PublishedKey& c : PUBLISHED_KEYS) {
    start_new_game();
    for (int32_t code : play_moves(c.moves)) ASSERT_EQ(code, PLAY_OK) << c.fen;
    EXPECT_EQ(polyglot_key(game), c.key) << "played: " << c.fen;
    std::string reason;
    ASSERT_EQ(setup_from_full_fen(game, c.fen, &reason), 0) << c.fen << ": " << reason;
    EXPECT_EQ(polyglot_key(game), c.key) << "set up: " << c.fen;
    EXPECT_EQ(polyglot_key(game.search_position, game.side_to_move, game.ep_square), c.key) << c.fen;
  }
  start_new_game();
}

}  // namespace
