#include "board/fen_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/setup.h"
#include "tests/support/game_helpers.h"

namespace {

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

int32_t full_fen(const std::string& text) {
  std::string reason;
  return setup_from_full_fen(game, text, &reason);
}

std::vector<int32_t> castling_states() { return {game.castling, game.castling + 4}; }

// Everything of the Game that a set-up writes.
struct GameState {
  std::string fen;
  int32_t square[32], board[64], type[33], value[32], castling[4];
  int32_t side_to_move, ep_square, last_ply, first_ply, history_last, game_over;
  Move last_move;
  MoveList root_moves;
  Position search_position;
};

GameState state_of_game() {
  GameState s;
  s.fen = write_fen(game);
  std::memcpy(s.square, game.square, sizeof s.square);
  std::memcpy(s.board, game.board, sizeof s.board);
  std::memcpy(s.type, game.type, sizeof s.type);
  std::memcpy(s.value, game.value, sizeof s.value);
  std::memcpy(s.castling, game.castling, sizeof s.castling);
  s.side_to_move = game.side_to_move;
  s.ep_square = game.ep_square;
  s.last_ply = game.last_ply;
  s.first_ply = game.first_ply;
  s.history_last = game.history_last;
  s.game_over = game.game_over;
  s.last_move = game.last_move;
  s.root_moves = game.root_moves;
  s.search_position = game.search_position;
  return s;
}

void expect_same_game(const GameState& before, const std::string& what) {
  const GameState now = state_of_game();
  EXPECT_EQ(now.fen, before.fen) << what;
  EXPECT_EQ(std::memcmp(now.square, before.square, sizeof now.square), 0) << what;
  EXPECT_EQ(std::memcmp(now.board, before.board, sizeof now.board), 0) << what;
  EXPECT_EQ(std::memcmp(now.type, before.type, sizeof now.type), 0) << what;
  EXPECT_EQ(std::memcmp(now.value, before.value, sizeof now.value), 0) << what;
  EXPECT_EQ(std::memcmp(now.castling, before.castling, sizeof now.castling), 0) << what;
  EXPECT_EQ(now.side_to_move, before.side_to_move) << what;
  EXPECT_EQ(now.ep_square, before.ep_square) << what;
  EXPECT_EQ(now.last_ply, before.last_ply) << what;
  EXPECT_EQ(now.first_ply, before.first_ply) << what;
  EXPECT_EQ(now.history_last, before.history_last) << what;
  EXPECT_EQ(now.game_over, before.game_over) << what;
  EXPECT_EQ(now.last_move, before.last_move) << what;
  EXPECT_EQ(now.root_moves, before.root_moves) << what;
  EXPECT_EQ(std::memcmp(&now.search_position, &before.search_position, sizeof(Position)), 0) << what;
}

struct CastlingCase {
  const char* fen;
  std::vector<int32_t> states;  // WK, BK, WQ, BQ
  bool white_castles_king_side, white_castles_queen_side;
};

TEST(FullFen, CastlingStatesFollowTheField) {
  const int32_t A = CASTLING_ALLOWED, L = CASTLING_LOST, D = CASTLING_DONE;
  const CastlingCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {A, A, A, A}, true, true},
      // Neither right: taken to have castled on the king's wing.
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", {D, D, L, L}, false, false},
      // Any order of the letters.
      {"r3k2r/8/8/8/8/8/8/R3K2R w qK - 0 1", {A, L, L, A}, true, false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", {L, A, A, L}, false, true},
      // The start position without rights, unlike the reader of the squares.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", {D, D, L, L}, false, false},
      {START_FEN, {A, A, A, A}, false, false},
      // A king on the queen's wing without rights has castled there.
      {"2kr4/8/8/8/8/8/8/2KR4 w - - 0 1", {L, L, D, D}, false, false},
  };
  for (const CastlingCase& c : cases) {
    ASSERT_EQ(full_fen(c.fen), 0) << c.fen;
    EXPECT_EQ(castling_states(), c.states) << c.fen;
    EXPECT_EQ(root_moves_hold(WHITE_CASTLE_KING_SIDE), c.white_castles_king_side) << c.fen;
    EXPECT_EQ(root_moves_hold(WHITE_CASTLE_QUEEN_SIDE), c.white_castles_queen_side) << c.fen;
  }
}

// A castling field that says what the squares say gives the slots and the
// castling states of the reader that takes them from the squares.
TEST(FullFen, AgreesWithTheSquareReaderWhereTheFieldAgreesWithTheSquares) {
  const char* positions[] = {
      START_FEN,
      "8/8/8/8/8/8/8/K6k w - - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "r1kq2R1/1n2r3/pppb3p/1P6/4PpP1/5R1N/P2NQ1BP/R3K3 w Q - 0 1",
      "4k3/8/8/8/8/8/8/QQ2K1RR w K - 0 1",
  };
  for (const char* fen : positions) {
    ASSERT_EQ(setup_from_fen(game, fen), 0) << fen;
    const GameState squares = state_of_game();
    ASSERT_EQ(full_fen(fen), 0) << fen;
    EXPECT_EQ(std::memcmp(game.square, squares.square, sizeof game.square), 0) << fen;
    EXPECT_EQ(std::memcmp(game.castling, squares.castling, sizeof game.castling), 0) << fen;
    EXPECT_EQ(game.root_moves, squares.root_moves) << fen;
  }
}

struct Refusal {
  const char* fen;
  int32_t code;
  const char* reason;  // nullptr: any reason
};

TEST(FullFen, RefusedTextLeavesTheGameAsItWas) {
  const Refusal cases[] = {
      // Fields.
      {"", FEN_BAD_FIELD_COUNT, nullptr},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", FEN_BAD_FIELD_COUNT, nullptr},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves", FEN_BAD_FIELD_COUNT, nullptr},
      {"garbage in the four fields", FEN_BAD_BOARD, "bad board field"},
      // The board: eight ranks of eight squares, digits 1-8, six letters.
      {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_BAD_BOARD, "bad board field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_BAD_BOARD, nullptr},
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_BAD_BOARD, nullptr},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_BAD_BOARD, nullptr},
      {"rnbqkbnr/pppppppp/72/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_BAD_BOARD, nullptr},
      {"rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_BAD_BOARD, nullptr},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", FEN_BAD_BOARD, nullptr},
      {"rnbqkbnr/pppppppp/8/8//8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_BAD_BOARD, nullptr},
      // Illegal positions.
      {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", FEN_ILLEGAL_POSITION, "more than one white king"},
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", FEN_ILLEGAL_POSITION, "no white king"},
      {"2k1k3/8/8/8/8/8/8/4K3 w - - 0 1", FEN_ILLEGAL_POSITION, "more than one black king"},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", FEN_ILLEGAL_POSITION, "no black king"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", FEN_ILLEGAL_POSITION, "pawn on first or last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", FEN_ILLEGAL_POSITION, "pawn on first or last rank"},
      {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", FEN_ILLEGAL_POSITION, "side not to move is in check"},
      // More men than the slots hold: a third knight beside eight pawns.
      {"4k3/8/8/8/NNN5/8/PPPPPPPP/4K3 w - - 0 1", FEN_NO_FREE_SLOT, "more men than the slots can hold"},
      // Side to move.
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", FEN_BAD_SIDE, "bad side to move"},
      {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", FEN_BAD_SIDE, nullptr},
      // Castling: letters, repeats, and rights whose king or rook is not at home.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkx - 0 1", FEN_BAD_CASTLING, "bad castling field"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", FEN_BAD_CASTLING, nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", FEN_BAD_CASTLING, nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQ- - 0 1", FEN_BAD_CASTLING, nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K3 w K - 0 1", FEN_BAD_CASTLING, "castling right K without king on e1 and rook on h1"},
      {"r3k2r/8/8/8/8/8/8/1R2K2R w Q - 0 1", FEN_BAD_CASTLING, "castling right Q without king on e1 and rook on a1"},
      {"r3k2r/8/8/8/8/8/8/R2K3R w K - 0 1", FEN_BAD_CASTLING, nullptr},
      {"r3k1r1/8/8/8/8/8/8/R3K2R w k - 0 1", FEN_BAD_CASTLING, "castling right k without king on e8 and rook on h8"},
      {"r2k3r/8/8/8/8/8/8/R3K2R w q - 0 1", FEN_BAD_CASTLING, "castling right q without king on e8 and rook on a8"},
      // En passant: the rank of the side to move, the pawn in front, both
      // squares behind it empty.
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f3 0 3", FEN_BAD_EN_PASSANT, "bad en passant square"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 3", FEN_BAD_EN_PASSANT, nullptr},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR b KQkq f6 0 3", FEN_BAD_EN_PASSANT, nullptr},
      {"rnbqkbnr/ppp1pppp/8/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", FEN_BAD_EN_PASSANT, nullptr},
      {"rnb1kbnr/ppp1p1pp/5q2/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", FEN_BAD_EN_PASSANT, nullptr},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq i6 0 3", FEN_BAD_EN_PASSANT, nullptr},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6f 0 3", FEN_BAD_EN_PASSANT, nullptr},
      // Counters.
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", FEN_BAD_HALFMOVE_CLOCK, "bad half-move clock"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", FEN_BAD_HALFMOVE_CLOCK, nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 1.5 1", FEN_BAD_HALFMOVE_CLOCK, nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 -3", FEN_BAD_MOVE_NUMBER, "bad move number"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 one", FEN_BAD_MOVE_NUMBER, nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1000001", FEN_BAD_MOVE_NUMBER, nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999999999999", FEN_BAD_MOVE_NUMBER, nullptr},
  };
  start_new_game();
  play_moves({"e2e4", "c7c5", "e4e5", "d7d5"});  // a history and an en passant square
  ASSERT_NE(game.ep_square, 0);
  const GameState before = state_of_game();
  for (const Refusal& c : cases) {
    std::string reason;
    EXPECT_EQ(setup_from_full_fen(game, c.fen, &reason), c.code) << c.fen;
    if (c.reason != nullptr) {
      EXPECT_EQ(reason, c.reason) << c.fen;
    }
    EXPECT_FALSE(reason.empty()) << c.fen;
    EXPECT_EQ(setup_from_full_fen(game, c.fen, nullptr), c.code) << c.fen;
    expect_same_game(before, c.fen);
  }
  // The game goes on where it was.
  EXPECT_EQ(play_one("e5d6"), PLAY_OK);
}

TEST(FullFen, AcceptedTextIsInstalledWithoutReason) {
  const char* accepted[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",  // four fields
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 5",
      "  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\tw KQkq -   0  1 \r\n",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1",  // the engine's key text
      "rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0",
  };
  for (const char* fen : accepted) {
    std::string reason = "not cleared";
    ASSERT_EQ(setup_from_full_fen(game, fen, &reason), 0) << fen;
    EXPECT_EQ(reason, "") << fen;
    EXPECT_EQ(write_fen(game), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -") << fen;
    EXPECT_EQ(game.game_over, 0) << fen;
    EXPECT_EQ(legal_root_moves().size(), 20u) << fen;
  }
}

// The en passant square sets the Game up as the double push played in the
// game would have.
TEST(FullFen, EnPassantSquareAsAfterTheDoublePush) {
  struct Case {
    const char* fen;
    std::vector<std::string> moves;  // from the start, to the same position
    const char* capture;
  };
  const Case cases[] = {
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", {"e2e4", "d7d5", "e4e5", "f7f5"}, "e5f6"},
      {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3", {"g1f3", "e7e5", "f3g1", "e5e4", "d2d4"},
       "e4d3"},
      // Two pawns beside the pushed one: both captures, in the game's order.
      {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", {}, "c5d6"},
  };
  for (const Case& c : cases) {
    if (!c.moves.empty()) {
      start_new_game();
      play_moves(c.moves);
    }
    const GameState played = state_of_game();
    ASSERT_EQ(full_fen(c.fen), 0) << c.fen;
    const int32_t capture_from = square_named(c.capture);
    const int32_t capture_to = square_named(c.capture + 2);
    EXPECT_TRUE(root_moves_hold(make_move(capture_from, capture_to, EN_PASSANT))) << c.fen;
    EXPECT_EQ(game.ep_square, capture_to) << c.fen;
    EXPECT_EQ(game.last_move, 0u) << c.fen;  // no move of this game has been played
    if (!c.moves.empty()) {
      EXPECT_EQ(write_fen(game), played.fen) << c.fen;
      EXPECT_EQ(game.root_moves, played.root_moves) << c.fen;
      EXPECT_EQ(game.search_position.last_move, played.search_position.last_move) << c.fen;
      EXPECT_EQ(std::memcmp(game.board, played.board, sizeof game.board), 0) << c.fen;
    }
    const int32_t victim = game.side_to_move == WHITE ? capture_to - 8 : capture_to + 8;
    EXPECT_EQ(play_one(c.capture), PLAY_OK) << c.fen;
    EXPECT_EQ(game.board[victim], EMPTY) << c.fen;
  }
  ASSERT_EQ(full_fen("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1"), 0);
  EXPECT_EQ(legal_root_moves().size(), 5u + 2u + 2u);  // king, pushes, both captures
  // A square no pawn stands beside is accepted, and shows as after the real
  // push: not at all.
  ASSERT_EQ(full_fen("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 2"), 0);
  EXPECT_EQ(game.ep_square, 0);
  EXPECT_EQ(write_fen(game), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -");
  // Without the square the capture is not there.
  ASSERT_EQ(full_fen("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3"), 0);
  EXPECT_FALSE(root_moves_hold(make_move(square_named("e5"), square_named("f6"), EN_PASSANT)));
  EXPECT_EQ(write_fen(game), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR/ w KQkq -");
  EXPECT_EQ(play_one("e5f6"), PLAY_NOT_LISTED);
}

TEST(FullFen, HalfMoveClockBringsTheFiftyMoveClaim) {
  struct Case {
    const char* clock;
    int32_t stored;
    int32_t quiet_moves_to_claim;
  };
  // A clock of a hundred or more reads as 99: the next reversible half-move
  // brings the claim.
  const Case cases[] = {{"99", 99, 1}, {"98", 98, 2}, {"100", 99, 1}, {"150", 99, 1}, {"4000000000", 99, 1}};
  const char* shuffle[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
  for (const Case& c : cases) {
    const std::string fen = std::string("4k3/8/8/8/8/8/8/R3K3 w - - ") + c.clock + " 60";
    ASSERT_EQ(full_fen(fen), 0) << fen;
    EXPECT_EQ(game.search_position.halfmove_clock, c.stored) << fen;
    for (int32_t i = 0; i < c.quiet_moves_to_claim; ++i)
      EXPECT_EQ(play_one(shuffle[i]), i + 1 == c.quiet_moves_to_claim ? PLAY_FIFTY_MOVES : PLAY_OK) << fen;
  }
  // An irreversible move starts the count again.
  ASSERT_EQ(full_fen("4k3/8/8/8/8/8/P7/R3K3 w - - 99 60"), 0);
  EXPECT_EQ(play_one("a2a3"), PLAY_OK);
  EXPECT_EQ(game.search_position.halfmove_clock, 0);
  // Four fields: clock 0.
  ASSERT_EQ(full_fen("4k3/8/8/8/8/8/8/R3K3 w - -"), 0);
  EXPECT_EQ(game.search_position.halfmove_clock, 0);
}

TEST(FullFen, MoveNumberNumbersTheGame) {
  struct Case {
    const char* fen;
    int32_t first_ply;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 30", 58},
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 30", 59},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/R3K3 b - -", 1},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 7", 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(full_fen(c.fen), 0) << c.fen;
    EXPECT_EQ(game.first_ply, c.first_ply) << c.fen;
    EXPECT_EQ(game.last_ply, -1) << c.fen;
    EXPECT_EQ(game_last_ply(game), c.first_ply - 1) << c.fen;
  }
  // The history starts empty: moves are numbered on from the set-up, and
  // taking back stops at the set-up position.
  ASSERT_EQ(full_fen("4k3/8/8/8/8/8/8/R3K3 b - - 0 30"), 0);
  const std::string set_up = write_fen(game);
  EXPECT_EQ(play_moves({"e8d8", "a1a2"}), (std::vector<int32_t>{PLAY_OK, PLAY_OK}));
  EXPECT_EQ(game.last_ply, 1);
  EXPECT_EQ(game_last_ply(game), 60);  // White's move 31
  EXPECT_EQ(undo_move(game), 0);
  EXPECT_EQ(undo_move(game), 0);
  EXPECT_EQ(undo_move(game), 1);
  EXPECT_EQ(write_fen(game), set_up);
  EXPECT_EQ(game_last_ply(game), 58);
  // The other set-ups and a new game number from the first move again.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/R3K3 w - - 0 30"), 0);
  EXPECT_EQ(game.first_ply, 0);
  ASSERT_EQ(full_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 30"), 0);
  start_new_game();
  EXPECT_EQ(game.first_ply, 0);
}

TEST(PositionProblem, NamesWhatMakesThePositionIllegal) {
  struct Case {
    const char* fen;  // read by the reader of the squares, which lets them in
    const char* problem;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w", nullptr},
      {"4k3/8/8/8/8/8/4R3/4K3 b", nullptr},
      {"4k3/8/8/8/8/8/4R3/4K3 w", "side not to move is in check"},
      {"4k3/8/8/8/8/4r3/8/4K3 b", "side not to move is in check"},
  };
  for (const Case& c : cases) {
    setup_from_fen(game, c.fen);
    const char* problem = position_problem(game);
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, nullptr) << c.fen;
    } else {
      EXPECT_STREQ(problem, c.problem) << c.fen;
    }
  }
  // The men alone, as edit mode may leave them.
  Position p;
  set_start_board(p);
  EXPECT_EQ(position_problem(p, WHITE), nullptr);
  p.board[p.square[16]] = EMPTY;
  p.square[16] = -1;
  EXPECT_STREQ(position_problem(p, WHITE), "no black king");
  set_start_board(p);
  p.type[7] = KING;  // a second white king on g1
  EXPECT_STREQ(position_problem(p, WHITE), "more than one white king");
  set_start_board(p);
  p.board[p.square[8]] = EMPTY;
  p.square[8] = 56 + 1;  // the a-pawn on b8, where the knight stood
  p.square[22] = -1;
  p.board[57] = 8;
  EXPECT_STREQ(position_problem(p, WHITE), "pawn on first or last rank");
}

}  // namespace
