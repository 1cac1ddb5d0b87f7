// Chess960 in the game record: castling played and taken back on any
// arrangement, a king's step that shares its squares with castling, the
// castling rights read and written in both FEN forms, and what a set-up
// notes of the game's start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/castling_notation.h"
#include "board/fen_reader.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
#include "tests/support/chess960_positions.h"
#include "tests/support/game_helpers.h"

namespace {

class Chess960Game : public ::testing::Test {
 protected:
  void SetUp() override { start_new_game(); }
  void TearDown() override { start_new_game(); }
  void set_up(const char* fen) {
    std::string reason;
    ASSERT_EQ(setup_from_full_fen(game, fen, &reason), 0) << fen << ": " << reason;
  }
  const Chess960Mode mode{game};
};

struct CastlingCase {
  const char* fen;
  const char* king;  // from
  const char* to;    // the king's end square
  Move kind;
  const char* king_after;
  const char* rook_from;
  const char* rook_after;
};

// Played, the king and the rook stand where castling puts them and the
// rights are gone; taken back, the position and its moves are as before.
// The king and the rook may trade squares, the king may stay, and either
// may end on the other's square.
TEST_F(Chess960Game, CastlingIsPlayedAndTakenBackOnAnyArrangement) {
  const CastlingCase cases[] = {
      {"r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1", "f1", "g1", CASTLE_KING_SIDE, "g1", "g1", "f1"},
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", "g1", "g1", CASTLE_KING_SIDE, "g1", "h1", "f1"},
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", "g1", "c1", CASTLE_QUEEN_SIDE, "c1", "a1", "d1"},
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR b HAha - 0 1", "b8", "c8", CASTLE_QUEEN_SIDE, "c8", "a8", "d8"},
      {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR b HAha - 0 1", "b8", "g8", CASTLE_KING_SIDE, "g8", "h8", "f8"},
      {"2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w HChc - 0 1", "d1", "c1", CASTLE_QUEEN_SIDE, "c1", "c1", "d1"},
  };
  for (const CastlingCase& c : cases) {
    set_up(c.fen);
    const Game before = game;
    const int32_t side = game.side_to_move;
    const Move castle = make_move(square_named(c.king), square_named(c.to), c.kind);
    ASSERT_TRUE(root_moves_hold(castle)) << c.fen << " " << c.king << c.to;
    const int32_t rook = game.board[square_named(c.rook_from)];
    EXPECT_EQ(play_move(game, castle), PLAY_OK) << c.fen;
    EXPECT_EQ(game.square[side == WHITE ? WHITE_KING_SLOT : BLACK_KING_SLOT], square_named(c.king_after)) << c.fen;
    EXPECT_EQ(game.square[rook], square_named(c.rook_after)) << c.fen;
    EXPECT_EQ(game.castling[castling_state_of(castle)], CASTLING_DONE) << c.fen;
    ASSERT_EQ(undo_move(game), 0);
    EXPECT_EQ(std::memcmp(game.board, before.board, sizeof game.board), 0) << c.fen;
    EXPECT_EQ(std::memcmp(game.square, before.square, sizeof game.square), 0) << c.fen;
    EXPECT_EQ(std::memcmp(game.castling, before.castling, sizeof game.castling), 0) << c.fen;
    EXPECT_TRUE(root_moves_hold(castle)) << c.fen;
  }
}

// With the king on b1 and the rook on a1, the king's step to c1 and
// queen-side castling have the same squares: a move without the castling
// kind is the step, and each is written as it is.
TEST_F(Chess960Game, AKingStepWithTheSquaresOfCastlingIsTheStep) {
  set_up("rk6/8/8/8/8/8/8/RK6 w Aa - 0 1");
  const Move step = make_move(square_named("b1"), square_named("c1"));
  const Move castle = make_move(square_named("b1"), square_named("c1"), CASTLE_QUEEN_SIDE);
  ASSERT_TRUE(root_moves_hold(step));
  ASSERT_TRUE(root_moves_hold(castle));
  std::string san;
  append_san(san, step, game.root_moves, game.search_position);
  append_san(san, castle, game.root_moves, game.search_position);
  EXPECT_EQ(san, "Kc1 O-O-O ");

  const Game before = game;
  EXPECT_EQ(play_move(game, step), PLAY_OK);
  EXPECT_EQ(game.board[square_named("a1")], SLOT_QUEEN_ROOK);
  EXPECT_EQ(game.castling[WHITE_QUEEN_SIDE], CASTLING_LOST);
  game = before;
  EXPECT_EQ(play_move(game, castle), PLAY_OK);
  EXPECT_EQ(game.board[square_named("d1")], SLOT_QUEEN_ROOK);
  EXPECT_EQ(game.castling[WHITE_QUEEN_SIDE], CASTLING_DONE);

  // In standard chess the king's two squares name castling, as always.
  game.chess960 = false;
  set_up("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(play_one("e1g1"), PLAY_OK);
  EXPECT_EQ(game.board[square_named("f1")], SLOT_KING_ROOK);
  game.chess960 = true;
}

// The interfaces' texts: the king taking its castling rook, and O-O or
// O-O-O, name castling; UCI writes castling back as the king taking its
// rook. Other texts, and every text in standard chess, stay as they are.
TEST_F(Chess960Game, TheInterfacesTextsOfCastling) {
  set_up("rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1");
  const Move king_side = make_move(square_named("g1"), square_named("g1"), CASTLE_KING_SIDE);
  const Move queen_side = make_move(square_named("g1"), square_named("c1"), CASTLE_QUEEN_SIDE);
  struct Case {
    const char* text;
    bool uci;
    Move named;
  };
  const Case cases[] = {
      {"g1h1", true, king_side},
      {"g1a1", true, queen_side},
      {"O-O", false, king_side},
      {"o-o-o", false, queen_side},
      {"G1H1", false, king_side},
      {"g1f1", true, make_move(square_named("g1"), square_named("f1"))},
      {"a1b1", true, make_move(square_named("a1"), square_named("b1"))},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    const Move read = c.uci ? parse_uci_move(text) : parse_move(text, game.side_to_move);
    EXPECT_EQ(castling_as_typed(game, read), c.named) << c.text;
  }
  EXPECT_EQ(format_uci_move(king_side, uci_castling_of(game)), "g1h1");
  EXPECT_EQ(format_uci_move(queen_side, uci_castling_of(game)), "g1a1");
  game.chess960 = false;
  EXPECT_EQ(format_uci_move(WHITE_CASTLE_KING_SIDE, uci_castling_of(game)), "e1g1");
  EXPECT_EQ(castling_as_typed(game, parse_uci_move("g1h1")), parse_uci_move("g1h1"));
  game.chess960 = true;
}

// X-FEN names the outermost rook of a side by K or Q and any other by its
// file; Shredder-FEN always by its file. Either reads back the same rights.
TEST_F(Chess960Game, CastlingRightsAreWrittenInBothForms) {
  struct Case {
    const char* fen;
    const char* x_fen;
    const char* shredder;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "KQkq", "HAha"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "KQkq", "HAha"},
      {"4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", "B", "B"},
      {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", "Q", "A"},
      {"1r2k1r1/8/8/8/8/8/8/1R2KR1R w Fgb - 0 1", "Fkq", "Fgb"},
      {"1r2k1r1/8/8/8/8/8/8/1R2KR1R w Kk - 0 1", "Kk", "Hg"},
  };
  for (const Case& c : cases) {
    set_up(c.fen);
    const std::string x_fen = write_fen(game, CastlingForm::X_FEN);
    const std::string shredder = write_fen(game, CastlingForm::SHREDDER);
    EXPECT_EQ(x_fen.substr(x_fen.find(' ', x_fen.find(' ') + 1) + 1).substr(0, std::strlen(c.x_fen)), c.x_fen) << c.fen;
    EXPECT_EQ(shredder.substr(shredder.find(' ', shredder.find(' ') + 1) + 1).substr(0, std::strlen(c.shredder)),
              c.shredder)
        << c.fen;
    EXPECT_EQ(write_fen(game), x_fen);
    const Game read = game;
    for (const std::string& written : {x_fen, shredder}) {
      set_up(written.c_str());
      EXPECT_EQ(std::memcmp(game.square, read.square, sizeof game.square), 0) << written;
      EXPECT_EQ(std::memcmp(game.castling, read.castling, sizeof game.castling), 0) << written;
      EXPECT_EQ(std::memcmp(game.castling_rook, read.castling_rook, sizeof game.castling_rook), 0) << written;
    }
  }
}

// A right whose rook is not there, two rights of one side, a right of a
// king off its first rank: the FEN is refused and the Game stays as it was.
TEST_F(Chess960Game, RightsWithoutTheirRookAreRefused) {
  const char* refused[] = {
      "4k3/8/8/8/8/8/8/R3K3 w H - 0 1",     // no rook on h1
      "4k3/8/8/8/8/8/8/R3K3 w K - 0 1",     // no rook on the king side
      "4k3/8/8/8/8/8/8/RR2K3 w AB - 0 1",   // two rights on the queen side
      "4k3/8/8/8/8/8/4K3/R7 w A - 0 1",     // the king is not on its first rank
      "4k3/8/8/8/8/8/8/R3K3 w E - 0 1",     // the king's own file
      "4k3/8/8/8/8/8/8/R3K3 w Aa - 0 1",    // no black rook on a8
      "4k3/8/8/8/8/8/8/R3K3 w X - 0 1",
  };
  set_up("rk6/8/8/8/8/8/8/RK6 w Aa - 0 1");
  const Game before = game;
  for (const char* fen : refused) {
    std::string reason;
    EXPECT_EQ(setup_from_full_fen(game, fen, &reason), FEN_BAD_CASTLING) << fen;
    EXPECT_EQ(std::memcmp(game.board, before.board, sizeof game.board), 0) << fen;
  }
}

// The castling rooks take the rook slots of their sides whatever their
// files, so a rook on f1 that castles queen side is the queen's rook; the
// set-up notes where they stand and whether the game starts from the
// standard position (the opening book's condition in Chess960).
TEST_F(Chess960Game, TheSetUpNotesTheCastlingRooksAndTheStart) {
  set_up("bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1");
  EXPECT_EQ(game.board[square_named("f1")], SLOT_QUEEN_ROOK);
  EXPECT_EQ(game.board[square_named("h1")], SLOT_KING_ROOK);
  EXPECT_EQ(game.board[square_named("f8")], BLACK_SLOT_OFFSET + SLOT_QUEEN_ROOK);
  const int32_t rooks[4] = {square_named("h1"), square_named("h8"), square_named("f1"), square_named("f8")};
  EXPECT_EQ(std::memcmp(game.castling_rook, rooks, sizeof rooks), 0);
  EXPECT_FALSE(game.standard_start);
  set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
  EXPECT_TRUE(game.standard_start);
  set_up("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1");
  EXPECT_FALSE(game.standard_start);
  start_new_game();
  EXPECT_TRUE(game.standard_start);
  EXPECT_TRUE(game.chess960);  // a new game keeps the mode
}

}  // namespace
