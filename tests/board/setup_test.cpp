#include "board/setup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "board/apply.h"
#include "board/fen_reader.h"
#include "board/repetition.h"
#include "board/setup_board.h"
#include "tests/support/game_helpers.h"

namespace {

const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// mkstemp writes the chosen name over the X's, so the path has to be a writable array. fdopen
// hands the descriptor to the FILE, and fclose then closes both. The caller removes the file.
std::string temp_file(const std::string& contents) {
  char path[] = "/tmp/trevask-setup-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  std::FILE* f = fdopen(fd, "w");
  std::fputs(contents.c_str(), f);
  std::fclose(f);
  return path;
}

// What a refused set-up must leave alone. Neither the move history nor the repetition counts are
// in here, so tests that care about them check last_ply or counted_positions() separately.
struct Snapshot {
  std::string fen;
  int32_t game_over;
  std::vector<Move> moves;
};

Snapshot snapshot() { return {write_fen(game), game.game_over, legal_root_moves()}; }

// The move lists are compared in order, so a root list that was generated again in another order
// would fail too.
void expect_unchanged(const Snapshot& before) {
  EXPECT_EQ(write_fen(game), before.fen);
  EXPECT_EQ(game.game_over, before.game_over);
  EXPECT_EQ(legal_root_moves(), before.moves);
}

// White's king on a1 (square 0) counts as castled queen side and Black's on h1 (square 7) as
// castled king side, with no rook on the board; the other wing is lost for each. Slot 0 is White's
// king and slot 16 Black's.
TEST(SetupFromFen, KingsOnlyCastlingStatesFromTheWings) {
  ASSERT_EQ(setup_from_fen(game, "8/8/8/8/8/8/8/K6k w - -"), 0);
  EXPECT_EQ(game.square[0], 0);
  EXPECT_EQ(game.square[16], 7);
  EXPECT_EQ(game.side_to_move, WHITE);
  EXPECT_EQ(game.castling[WHITE_KING_SIDE], CASTLING_LOST);
  EXPECT_EQ(game.castling[WHITE_QUEEN_SIDE], CASTLING_DONE);
  EXPECT_EQ(game.castling[BLACK_KING_SIDE], CASTLING_DONE);
  EXPECT_EQ(game.castling[BLACK_QUEEN_SIDE], CASTLING_LOST);
  // Slots run from 0 to 31; the entry one past them has to read -1 after a set-up.
  EXPECT_EQ(game.type[32], -1);
}

// The text says "-" for castling, yet all four states come out as allowed, because they are worked
// out from where kings and rooks stand. write_fen then prints KQkq.
TEST(SetupFromFen, CastlingFieldIsNotRead) {
  ASSERT_EQ(setup_from_fen(game, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -"), 0);
  for (int32_t c : game.castling) EXPECT_EQ(c, CASTLING_ALLOWED);
  EXPECT_EQ(write_fen(game), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -");
  ASSERT_EQ(setup_from_fen(game, START_FEN), 0);
  EXPECT_EQ(legal_root_moves().size(), 20u);
  for (int32_t slot = 0; slot < 32; ++slot) EXPECT_EQ(game.value[slot], 0);
}

// A capital W is accepted for White. Text that ends after the board gives Black the move, the same
// as "b".
TEST(SetupFromFen, SideToMove) {
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/4K3 W"), 0);
  EXPECT_EQ(game.side_to_move, WHITE);
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/4K3 b"), 0);
  EXPECT_EQ(game.side_to_move, BLACK);
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/4K3"), 0);
  EXPECT_EQ(game.side_to_move, BLACK);
}

// White's slots are 0 king, 1 queen, 2 and 3 rooks, 4 and 5 bishops, 6 and 7 knights, 8 to 15
// pawns by file; Black's are 16 higher. FEN is read from the eighth rank down and from the a-file
// across, so which man comes first, and gets the better slot, depends on that order.
TEST(SetupFromFen, SlotAssignment) {
  // Knights on a4, b4 and h4 take slots 6, 7 and the last free pawn slot.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/NN5N/8/8/4K3 w - -"), 0);
  EXPECT_EQ(game.board[square_named("a4")], 6);
  EXPECT_EQ(game.board[square_named("b4")], 7);
  EXPECT_EQ(game.board[square_named("h4")], 15);
  // Two White bishops on light squares: the first takes slot 5, the second 4.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/B1B5/4K3 w - -"), 0);
  EXPECT_EQ(game.board[square_named("a2")], 5);
  EXPECT_EQ(game.board[square_named("c2")], 4);
  // Two on dark squares: a1 takes slot 4, c1 slot 5.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/B1B1K3 w - -"), 0);
  EXPECT_EQ(game.board[square_named("a1")], 4);
  EXPECT_EQ(game.board[square_named("c1")], 5);
  // Black bishops: c8 (light) is slot 20, f8 (dark) slot 21.
  ASSERT_EQ(setup_from_fen(game, "2b1kb2/8/8/8/8/8/8/4K3 w - -"), 0);
  EXPECT_EQ(game.board[square_named("c8")], 20);
  EXPECT_EQ(game.board[square_named("f8")], 21);
  // Rooks by wing, queens into pawn slots from the h-pawn's down.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/QQ3KRR w - -"), 0);
  // The king is on f1, so the corner has no special claim: g1 is read first and takes slot 3, and
  // h1 has to make do with slot 2.
  EXPECT_EQ(game.board[square_named("g1")], 3);
  EXPECT_EQ(game.board[square_named("h1")], 2);
  EXPECT_EQ(game.board[square_named("a1")], 1);
  EXPECT_EQ(game.board[square_named("b1")], 15);
  EXPECT_EQ(game.type[15], QUEEN);
  // With the king on e1 the rook on h1 takes the king's rook slot from the
  // rook read before it.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/8/QQ2K1RR w - -"), 0);
  EXPECT_EQ(game.board[square_named("h1")], 3);
  EXPECT_EQ(game.board[square_named("g1")], 2);
  // Castling is judged by the rook in slot 3 standing on h1. Had g1 kept that slot, this state
  // would not be allowed although king and rook are both at home.
  EXPECT_EQ(game.castling[WHITE_KING_SIDE], CASTLING_ALLOWED);
  // Pawns of one file spill to the neighbouring files' slots.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/4P3/4P3/4P3/4K3 w - -"), 0);
  // The e-file's own slot is 8 + 4 = 12. The second pawn goes to the d-file's slot 11 and the
  // third to the f-file's 13, so the left neighbour is tried before the right one.
  EXPECT_EQ(game.board[square_named("e4")], 12);
  EXPECT_EQ(game.board[square_named("e3")], 11);
  EXPECT_EQ(game.board[square_named("e2")], 13);
}

TEST(SetupFromFen, FailuresLeaveTheGameAsItWas) {
  start_new_game();
  play_moves({"e2e4", "c7c5"});
  const Snapshot before = snapshot();
  const char* bad[] = {
      "4k3/8/8/8/NNN5/8/PPPPPPPP/4K3 w - -",  // a third knight beside eight pawns
      "8/8/8/8/8/8/8/K7 w - -",                // no Black king
      "4k3/8/8/8",                              // text ends early
      "4kk2/8/8/8/8/8/8/4K3 w - -",            // a second king
      "P3k3/8/8/8/8/8/8/4K3 w - -",            // a pawn on the last rank
      "4k3/8/8/8/8/8/8/p3K3 b - -",            // a pawn on the first rank
      "",
  };
  for (const char* fen : bad) {
    EXPECT_EQ(setup_from_fen(game, fen), -2) << fen;
    expect_unchanged(before);
  }
  EXPECT_EQ(game.last_ply, 1);
}

// With Black to move the check from e2 is an ordinary position. With White to move the king on e8
// could be captured, so the result is ILLEGAL. Unlike after -2, the position is installed all the
// same, but as a finished game with an empty root list, and that is why e2e3 is then not listed.
TEST(SetupFromFen, SideNotToMoveInCheckIsInstalledAsOver) {
  EXPECT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/4R3/4K3 b - -"), 0);
  EXPECT_EQ(game.game_over, 0);
  EXPECT_EQ(setup_from_fen(game, "4k3/8/8/8/8/8/4R3/4K3 w - -"), static_cast<int32_t>(ILLEGAL));
  EXPECT_EQ(game.game_over, 1);
  EXPECT_EQ(game.root_moves[0], 0u);
  EXPECT_EQ(play_one("e2e3"), PLAY_NOT_LISTED);
}

// After e2e4 the en passant field stays "-", as no Black pawn stands beside e4. After f7f5 it
// names f6, because White's pawn on e5 can take there. The two king moves at the end drop all
// castling letters.
TEST(WriteFen, AfterMoves) {
  start_new_game();
  EXPECT_EQ(write_fen(game), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -");
  play_one("e2e4");
  EXPECT_EQ(write_fen(game), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/ b KQkq -");
  play_moves({"d7d5", "e4e5", "f7f5"});
  EXPECT_EQ(write_fen(game), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR/ w KQkq f6");
  play_moves({"e1e2", "e8f7"});
  EXPECT_EQ(write_fen(game), "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR/ w - -");
}

// The side to move is the opposite of the last colour line: "n" last gives White the move, "b"
// last gives it to Black. Letters and squares are read in either case, and a line starting with a
// semicolon is passed over.
TEST(PositionFile, LoadsColoursAndSideToMove) {
  // The last colour line is "n": White to move.
  const std::string path = temp_file("b\nre1\ndd1\npe2\nn\nre8\npe7\n");
  ASSERT_EQ(load_position_file(game, path.c_str()), 0);
  EXPECT_EQ(write_fen(game), "4k3/4p3/8/8/8/8/4P3/3QK3/ w - -");
  EXPECT_EQ(game.side_to_move, WHITE);
  const std::string black_to_move = temp_file("N\nRe8\nb\nRE1\nTa1\n; comment\n");
  ASSERT_EQ(load_position_file(game, black_to_move.c_str()), 0);
  EXPECT_EQ(game.side_to_move, BLACK);
  // Nothing in the file speaks of castling; the right follows from the king on e1 and the rook on
  // a1.
  EXPECT_EQ(game.castling[WHITE_QUEEN_SIDE], CASTLING_ALLOWED);
  std::remove(path.c_str());
  std::remove(black_to_move.c_str());
}

// A file that cannot be opened gives -1, one whose contents are refused gives -2. The refused ones
// lack a king, name a file beyond h (i2) or put two men on e1.
TEST(PositionFile, Failures) {
  start_new_game();
  play_one("d2d4");
  const Snapshot before = snapshot();
  EXPECT_EQ(load_position_file(game, "/nonexistent/trevask.pos"), -1);
  expect_unchanged(before);
  const std::string no_black_king = temp_file("b\nre1\n");
  EXPECT_EQ(load_position_file(game, no_black_king.c_str()), -2);
  expect_unchanged(before);
  const std::string bad_square = temp_file("b\nre1\npi2\nn\nre8\n");
  EXPECT_EQ(load_position_file(game, bad_square.c_str()), -2);
  expect_unchanged(before);
  const std::string taken_square = temp_file("b\nre1\npe1\nn\nre8\n");
  EXPECT_EQ(load_position_file(game, taken_square.c_str()), -2);
  expect_unchanged(before);
  std::remove(no_black_king.c_str());
  std::remove(bad_square.c_str());
  std::remove(taken_square.c_str());
}

// Entries of the game's repetition table in use.
int32_t counted_positions() {
  // Each comparison adds 0 or 1, so this counts table entries and not how often their positions
  // occurred.
  int32_t used = 0;
  for (int32_t i = 0; i < REP_TABLE_SIZE; ++i) used += game.repetitions[i].count != 0;
  return used;
}

// Knights out and back, twice over but for the last move: one more g1f3
// from the start position would repeat it a third time.
void play_knight_shuffle() {
  // Positions after g1f3 and after g8f6 have now occurred twice each. The ASSERT below leaves this
  // helper only, not the test that called it.
  start_new_game();
  for (int32_t code : play_moves({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"}))
    ASSERT_EQ(code, PLAY_OK);
}

// The shuffle leaves the position after 1.g1f3 counted twice. Each loader then installs the same
// start position, so if old counts survived, the g1f3 at the end of the loop would be the third
// occurrence and return PLAY_REPETITION instead of PLAY_OK.
TEST(SetupRepetitions, EveryInstalledPositionStartsWithoutHistory) {
  const std::string start_file = temp_file(
      "b\nre1\ndd1\nta1\nth1\nfc1\nff1\ncb1\ncg1\npa2\npb2\npc2\npd2\npe2\npf2\npg2\nph2\n"
      "n\nre8\ndd8\nta8\nth8\nfc8\nff8\ncb8\ncg8\npa7\npb7\npc7\npd7\npe7\npf7\npg7\nph7\n");
  // A game file with a FEN header and no moves, so nothing is played after the set-up that could
  // add a count.
  const std::string start_game = temp_file(std::string("[FEN ") + START_FEN + "]\n");
  struct Loader {
    const char* name;
    std::function<int32_t()> load;
  };
  const Loader loaders[] = {
      {"fen", [] { return setup_from_fen(game, START_FEN); }},
      {"complete fen", [] { return setup_from_full_fen(game, START_FEN, nullptr); }},
      {"position file", [&] { return load_position_file(game, start_file.c_str()); }},
      {"game file", [&] { return load_game_file(game, start_game.c_str()); }},
      {"edit mode", [] {
         // "#" empties the board, "c" changes to Black's men and "." ends the editing. The stream
         // reads straight from this string, so it has to be closed before the string goes out of
         // scope.
         std::string lines = "#\nKe1\nQd1\nRa1\nRh1\nBc1\nBf1\nNb1\nNg1\nPa2\nPb2\nPc2\nPd2\nPe2\n"
                             "Pf2\nPg2\nPh2\nc\nKe8\nQd8\nRa8\nRh8\nBc8\nBf8\nNb8\nNg8\nPa7\n"
                             "Pb7\nPc7\nPd7\nPe7\nPf7\nPg7\nPh7\n.\n";
         std::FILE* input = fmemopen(lines.data(), lines.size(), "r");
         const int32_t result = edit_mode(game, input, WHITE);
         std::fclose(input);
         return result;
       }},
  };
  for (const Loader& loader : loaders) {
    play_knight_shuffle();
    // Makes sure there is something to clear; otherwise the zero expected after the load would
    // prove nothing.
    ASSERT_GT(counted_positions(), 0);
    ASSERT_EQ(loader.load(), 0) << loader.name;
    EXPECT_EQ(write_fen(game), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -") << loader.name;
    EXPECT_EQ(counted_positions(), 0) << loader.name;
    EXPECT_EQ(play_one("g1f3"), PLAY_OK) << loader.name;
  }
  std::remove(start_file.c_str());
  std::remove(start_game.c_str());
}

// The two failing loads come in the middle of a repetition, which must then complete as if they
// had not happened.
TEST(SetupRepetitions, FailedSetUpKeepsTheCountedPositions) {
  play_knight_shuffle();
  const int32_t counted = counted_positions();
  EXPECT_EQ(setup_from_fen(game, "8/8/8 w"), -2);
  EXPECT_EQ(load_position_file(game, "/nonexistent/trevask.pos"), -1);
  EXPECT_EQ(counted_positions(), counted);
  EXPECT_EQ(play_one("f3g1"), PLAY_OK);
  // The start position is on the board for the third time here, but it has no entry from when it
  // was installed, as the table starts empty. It is therefore counted only twice and the move is
  // still PLAY_OK.
  EXPECT_EQ(play_one("f6g8"), PLAY_OK);
  EXPECT_EQ(play_one("g1f3"), PLAY_REPETITION);
}

// A file of the given number of lines, each a line the loader ignores.
std::string file_of_lines(const std::string& head, int32_t lines, const std::string& line) {
  std::string text = head;
  for (int32_t i = 0; i < lines; ++i) text += line;
  return temp_file(text);
}

TEST(PositionFile, RefusedPastOneHundredLines) {
  const std::string kings = "b\nre1\nn\nre8\n";
  const std::string at_bound = file_of_lines(kings, 96, "; note\n");
  const std::string past_bound = file_of_lines(kings, 97, "; note\n");
  // A line longer than a piece counts once per piece of 63 characters.
  const std::string long_lines = file_of_lines(kings, 40, std::string(130, 'x') + "\n");
  EXPECT_EQ(load_position_file(game, at_bound.c_str()), 0);
  start_new_game();
  play_one("e2e4");
  const Snapshot before = snapshot();
  EXPECT_EQ(load_position_file(game, past_bound.c_str()), -2);
  expect_unchanged(before);
  EXPECT_EQ(load_position_file(game, long_lines.c_str()), -2);
  expect_unchanged(before);
  for (const std::string& p : {at_bound, past_bound, long_lines}) std::remove(p.c_str());
}

TEST(GameFile, RefusedPastFiveThousandLines) {
  const std::string at_bound = file_of_lines("e2e4\n", 4999, "{ a comment }\n");
  const std::string past_bound = file_of_lines("e2e4\n", 5000, "{ a comment }\n");
  EXPECT_EQ(load_game_file(game, at_bound.c_str()), 0);
  EXPECT_EQ(game.last_ply, 0);
  start_new_game();
  play_moves({"d2d4", "d7d5"});
  const Snapshot before = snapshot();
  EXPECT_EQ(load_game_file(game, past_bound.c_str()), -10);
  expect_unchanged(before);
  EXPECT_EQ(game.last_ply, 1);
  std::remove(at_bound.c_str());
  std::remove(past_bound.c_str());
}

// A FIFO would hold the loader in its open until a writer came, a device
// would never end: only regular files are read, anything else is refused
// as a missing file is, and the Game stays as it was.
TEST(PositionAndGameFiles, OnlyRegularFilesAreRead) {
  char directory[] = "/tmp/trevask-setup-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string fifo = std::string(directory) + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  start_new_game();
  play_moves({"d2d4", "d7d5"});
  const Snapshot before = snapshot();
  for (const std::string& name : {fifo, std::string("/dev/zero"), std::string(directory), fifo + ".missing"}) {
    EXPECT_EQ(load_position_file(game, name.c_str()), -1) << name;
    expect_unchanged(before);
    EXPECT_EQ(load_game_file(game, name.c_str()), -10) << name;
    expect_unchanged(before);
  }
  std::remove(fifo.c_str());
  rmdir(directory);
  start_new_game();
}

// Header lines, move numbers and the closing "*" are skipped, leaving four moves and so last_ply
// 3. The FEN header works with a colon as well as with a space after the tag.
TEST(GameFile, MovesNumbersFenAndClaims) {
  const std::string plain = temp_file("[Event \"x\"]\n1. e2e4 e7e5 2. g1f3 b8c6 *\n");
  EXPECT_EQ(load_game_file(game, plain.c_str()), 0);
  EXPECT_EQ(game.last_ply, 3);
  EXPECT_EQ(game.side_to_move, WHITE);
  const std::string with_fen = temp_file("[FEN:4k3/8/8/8/8/8/4P3/4K3 w]\ne2e4 e8d7\n");
  EXPECT_EQ(load_game_file(game, with_fen.c_str()), 0);
  EXPECT_EQ(write_fen(game), "8/3k4/8/8/4P3/8/8/4K3/ w - -");
  // d8h4 mates. The a2a3 behind it changes nothing: the result stays PLAY_MATE and does not become
  // an unlisted move.
  const std::string mate = temp_file("f2f3 e7e5\ng2g4 d8h4 a2a3\n");
  EXPECT_EQ(load_game_file(game, mate.c_str()), PLAY_MATE);
  EXPECT_EQ(game.game_over, 2);
  // The second e2e4 is Black's turn, where it is not among the legal moves.
  const std::string illegal = temp_file("e2e4 e2e4\n");
  EXPECT_EQ(load_game_file(game, illegal.c_str()), PLAY_NOT_LISTED);
  // Unlike a file that is too long, a bad FEN header is met only while the file is being worked
  // through, so the e2e4 before it has been played and stays.
  const std::string bad_fen = temp_file("e2e4\n[FEN 8/8/8 w]\n");
  EXPECT_EQ(load_game_file(game, bad_fen.c_str()), -10);
  EXPECT_EQ(game.last_ply, 0);  // as the lines before it left it
  EXPECT_EQ(load_game_file(game, "/nonexistent/trevask.pgn"), -10);
  for (const std::string& p : {plain, with_fen, mate, illegal, bad_fen}) std::remove(p.c_str());
}

// Works on a copy because fmemopen takes a writable buffer. The side given here is the one to move
// once editing ends.
int32_t run_edit(const std::string& lines, int32_t side) {
  std::string buffer = lines;
  std::FILE* input = fmemopen(buffer.data(), buffer.size(), "r");
  const int32_t result = edit_mode(game, input, side);
  std::fclose(input);
  return result;
}

// The colour comes from "c", not from the letter's case: "ke8" after it is Black's king. "xa2"
// clears the square although the pawn is White's and Black is being edited. "Qz9" names no square
// and is ignored without changing the result of 0.
TEST(EditMode, PlacesPiecesOfBothColours) {
  start_new_game();
  EXPECT_EQ(run_edit("#\nKe1\nPa2\nRh1\nc\nke8\nxa2\nPh7\nQz9\n.\n", WHITE), 0);
  EXPECT_EQ(write_fen(game), "4k3/7p/8/8/8/8/8/4K2R/ w K -");
  EXPECT_EQ(game.type[32], -1);
}

// Even without kings the edited board is installed, since the interface has already moved on to
// it; the game only counts as over and has no moves. Each slot, the kings' too, is marked as off
// the board with -1.
TEST(EditMode, EmptyBoardIsInstalledAsOver) {
  start_new_game();
  EXPECT_EQ(run_edit("#\n.\n", WHITE), static_cast<int32_t>(ILLEGAL));
  EXPECT_EQ(game.game_over, 1);
  EXPECT_EQ(game.root_moves[0], 0u);
  EXPECT_EQ(game.type[32], -1);
  for (int32_t slot = 0; slot < 32; ++slot) EXPECT_EQ(game.square[slot], -1);
}

// A man that cannot be placed is left out of the position, and the caller
// is told why, so that a position unlike the interface's is not played on.
TEST(EditMode, TellsOfAManLeftOut) {
  const struct {
    const char* name;
    const char* lines;
    const char* refusal;  // empty: every man placed
    const char* fen;
  } cases[] = {
      {"all placed", "#\nKe1\nPe2\nc\nKe8\n.\n", "", "4k3/8/8/8/8/8/4P3/4K3/ w - -"},
      {"second white king", "#\nKe1\nKa4\nc\nKe8\n.\n", "more than one white king", "4k3/8/8/8/8/8/8/4K3/ w - -"},
      {"second black king", "#\nKe1\nc\nKe8\nKh5\n.\n", "more than one black king", "4k3/8/8/8/8/8/8/4K3/ w - -"},
      {"pawn on the last rank", "#\nKe1\nPb8\nc\nKe8\n.\n", "pawn on first or last rank",
       "4k3/8/8/8/8/8/8/4K3/ w - -"},
      {"black pawn on the first rank", "#\nKe1\nc\nKe8\nPh1\n.\n", "pawn on first or last rank",
       "4k3/8/8/8/8/8/8/4K3/ w - -"},
      {"square taken", "#\nKe1\nQe1\nc\nKe8\n.\n", "two men on e1", "4k3/8/8/8/8/8/8/4K3/ w - -"},
      // Eight pawns and two queens: the second queen has no slot; the first
      // refusal is the one told.
      {"more men than the slots hold", "#\nKe1\nPa2\nPb2\nPc2\nPd2\nPe2\nPf2\nPg2\nPh2\nQa4\nQb4\nKa5\nc\nKe8\n.\n",
       "more men than the slots can hold", "4k3/8/8/8/Q7/8/PPPPPPPP/4K3/ w - -"},
  };
  for (const auto& c : cases) {
    start_new_game();
    std::string buffer = c.lines;
    std::FILE* input = fmemopen(buffer.data(), buffer.size(), "r");
    std::string refusal = "not set";
    edit_mode(game, input, WHITE, &refusal);
    std::fclose(input);
    EXPECT_EQ(refusal, c.refusal) << c.name;
    EXPECT_EQ(write_fen(game), c.fen) << c.name;
  }
  start_new_game();
}

// There is no "#" here, so the edit works on the start position. Taking the e-pawn off must clear
// both sides of the record: the board square and slot 12 (8 + 4 for the e-file).
TEST(EditMode, RemovingFromAnEmptySquareIsHarmless) {
  start_new_game();
  EXPECT_EQ(run_edit("xe4\nxe2\n.\n", BLACK), 0);
  EXPECT_EQ(game.board[square_named("e2")], EMPTY);
  EXPECT_EQ(game.square[12], -1);
  EXPECT_EQ(game.side_to_move, BLACK);
}

// The eighth rank is printed first. White's men are the small letters, the reverse of FEN.
TEST(PrintBoard, FrenchLettersBlackInCapitals) {
  start_new_game();
  ::testing::internal::CaptureStdout();
  print_board(game);
  const std::string diagram = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(diagram,
            "TCFDRFCT\nPPPPPPPP\n........\n........\n........\n........\npppppppp\ntcfdrfct\n");
}

// With its king at home, a rook on a corner of the home rank gets that
// corner's rook slot, and so its castling, whatever rook took the slot first:
// other rooks read or placed before it (a promoted third one among them), or
// a rook taken off again in edit mode.
TEST(HomeRookSlots, EveryLoaderGivesTheCornerRookItsSlot) {
  // The rook on a1 is listed after the two others, so it has to claim its slot from a rook that is
  // already placed.
  const std::string three_rooks_file = temp_file("b\nre1\nth3\ntc3\nta1\nn\nre8\n");
  // The slot is 2 for a1 and 19 (16 + 3) for h8. Besides the slot, the castling move itself must
  // be in the root list.
  struct Case {
    const char* name;
    std::function<int32_t()> load;
    const char* corner;
    int32_t slot;
    Move castling;
    const char* fen;
  };
  const Case cases[] = {
      {"fen, rooks on c3 and h3 read first", [] { return setup_from_fen(game, "4k3/8/8/8/8/2R4R/8/R3K3 w - -"); }, "a1", 2,
       WHITE_CASTLE_QUEEN_SIDE, "4k3/8/8/8/8/2R4R/8/R3K3/ w Q -"},
      {"fen, black rooks on b8 and c8 read first", [] { return setup_from_fen(game, "1rr1k2r/8/8/8/8/8/8/4K3 b - -"); },
       "h8", 19, BLACK_CASTLE_KING_SIDE, "1rr1k2r/8/8/8/8/8/8/4K3/ b k -"},
      {"position file", [&] { return load_position_file(game, three_rooks_file.c_str()); }, "a1", 2,
       WHITE_CASTLE_QUEEN_SIDE, "4k3/8/8/8/8/2R4R/8/R3K3/ w Q -"},
      {"edit mode", [] { return run_edit("#\nKe1\nRh3\nRc3\nRa1\nc\nKe8\n.\n", WHITE); }, "a1", 2,
       WHITE_CASTLE_QUEEN_SIDE, "4k3/8/8/8/8/2R4R/8/R3K3/ w Q -"},
      // b1 takes the queen's rook slot, a1 the king's; b1 goes again.
      {"edit mode, rook taken off", [] { return run_edit("#\nKe1\nRb1\nRa1\nXb1\nc\nKe8\n.\n", WHITE); }, "a1", 2,
       WHITE_CASTLE_QUEEN_SIDE, "4k3/8/8/8/8/8/8/R3K3/ w Q -"},
  };
  for (const Case& c : cases) {
    start_new_game();
    ASSERT_EQ(c.load(), 0) << c.name;
    EXPECT_EQ(game.board[square_named(c.corner)], c.slot) << c.name;
    EXPECT_TRUE(root_moves_hold(c.castling)) << c.name;
    EXPECT_EQ(write_fen(game), c.fen) << c.name;
  }
  // Every rook keeps a slot of its own.
  ASSERT_EQ(setup_from_fen(game, "4k3/8/8/8/8/2R4R/8/R3K3 w - -"), 0);
  // The rook that had to give way must not be lost: it still needs a slot whose type is ROOK, even
  // when both rook slots are taken.
  for (const char* rook : {"a1", "c3", "h3"}) EXPECT_EQ(game.type[game.board[square_named(rook)]], ROOK) << rook;
  std::remove(three_rooks_file.c_str());
}

// The men of a FEN's board, in the FEN's order: English letter (capitals
// White) and square name.
std::vector<std::pair<char, std::string>> men_of_fen(const std::string& fen) {
  std::vector<std::pair<char, std::string>> men;
  int32_t rank = 7;
  int32_t file = 0;
  for (const char c : fen.substr(0, fen.find(' '))) {
    if (c == '/') {
      --rank;
      file = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      file += c - '0';
    } else {
      men.push_back({c, {static_cast<char>('a' + file), static_cast<char>('1' + rank)}});
      ++file;
    }
  }
  return men;
}

bool white_man(char letter) { return std::isupper(static_cast<unsigned char>(letter)) != 0; }

// The same position as a position file (French letters, the side to move
// given by the last colour line) and as edit mode's lines.
std::string position_file_text(const std::string& fen, bool white_to_move) {
  const std::string english = "KQRBNP";
  const std::string french = "rdtfcp";
  std::string text;
  // "b" (White) then "n" gives White to move, the other order Black.
  for (const bool white : {white_to_move, !white_to_move}) {
    text += white ? "b\n" : "n\n";
    for (const auto& [letter, square] : men_of_fen(fen))
      if (white_man(letter) == white)
        text += french[english.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))))] + square + "\n";
  }
  return text;
}

std::string edit_lines(const std::string& fen) {
  std::string text = "#\n";
  for (const bool white : {true, false}) {
    if (!white) text += "c\n";
    for (const auto& [letter, square] : men_of_fen(fen))
      if (white_man(letter) == white)
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(letter))) + square + "\n";
  }
  return text + ".\n";
}

// Every man on a slot of his colour and kind: the king on the king's slot,
// a pawn on a pawn slot.
void expect_slots_fit_the_men(const std::string& name) {
  for (int32_t square = 0; square < 64; ++square) {
    const int32_t slot = game.board[square];
    if (slot == EMPTY) continue;
    EXPECT_EQ(game.square[slot], square) << name;
    const int32_t kind = slot % BLACK_SLOT_OFFSET;
    if (game.type[slot] == KING) {
      EXPECT_EQ(kind, SLOT_KING) << name;
    } else if (is_pawn_type(game.type[slot])) {
      EXPECT_GE(kind, SLOT_FIRST_PAWN) << name;
      EXPECT_EQ(game.type[slot], is_white_slot(slot) ? WHITE_PAWN : BLACK_PAWN) << name;
    }
  }
}

// Legal positions whose men the slot rules cannot all place in the order
// they are read: pawns crowding a few files, promoted pieces taking the
// slots of pawns read after them. Every reader places the men again and
// holds the position as given.
TEST(SecondPlacement, EveryReaderHoldsCrowdedLegalPositions) {
  const char* positions[] = {
      "4k3/6p1/4p3/3p1p2/2p5/4p3/8/4K3 b - - 0 1",
      "Q7/7Q/8/8/8/2k5/5PPP/6K1 w - - 0 1",
      "4k3/8/8/8/NN5N/8/1PPPPPPP/4K3 w - - 0 1",
      "4k3/8/8/8/P1P5/PPP5/PPP5/4K3 w - - 0 1",
      "qqq1k3/4pppp/8/8/8/8/8/4K3 w - - 0 1",
      // Sixteen men, two of them promoted queens, and six pawns on three files.
      "QQ6/Q7/8/5k2/8/PPP5/PPP5/RNB1KBNR w - - 0 1",
      // Six pawns on two files and four knights, two of them promoted.
      "4k3/8/8/8/PP6/PP6/PP6/1NN1KNN1 b - - 0 1",
  };
  for (const char* fen : positions) {
    const bool white_to_move = std::string(fen).find(" w ") != std::string::npos;
    const std::string board = std::string(fen).substr(0, std::string(fen).find(' ')) + "/";
    const std::string file = temp_file(position_file_text(fen, white_to_move));
    struct Loader {
      const char* name;
      std::function<int32_t()> load;
    };
    const Loader loaders[] = {
        {"fen", [&] { return setup_from_fen(game, fen); }},
        {"complete fen", [&] { return setup_from_full_fen(game, fen, nullptr); }},
        {"position file", [&] { return load_position_file(game, file.c_str()); }},
        {"edit mode", [&] { return run_edit(edit_lines(fen), white_to_move ? WHITE : BLACK); }},
    };
    for (const Loader& loader : loaders) {
      const std::string name = std::string(loader.name) + ": " + fen;
      start_new_game();
      ASSERT_EQ(loader.load(), 0) << name;
      EXPECT_EQ(write_fen(game).substr(0, board.size()), board) << name;
      EXPECT_EQ(game.side_to_move, white_to_move ? WHITE : BLACK) << name;
      EXPECT_FALSE(legal_root_moves().empty()) << name;
      expect_slots_fit_the_men(name);
    }
    std::remove(file.c_str());
  }
}

// The second pass: kings, then pawns (the slot nearest the file when those
// of the file and two files either side are taken), then the pieces.
TEST(SecondPlacement, PawnsBeforePiecesAndAnyFreePawnSlot) {
  ASSERT_EQ(setup_from_fen(game, "Q7/7Q/8/8/8/2k5/5PPP/6K1 w - -"), 0);
  const struct {
    const char* square;
    int32_t slot;
  } white[] = {{"g1", 0}, {"f2", 13}, {"g2", 14}, {"h2", 15}, {"a8", 1}, {"h7", 12}};
  for (const auto& [square, slot] : white) EXPECT_EQ(game.board[square_named(square)], slot) << square;
  EXPECT_EQ(game.type[12], QUEEN);
  // The e3 pawn finds the slots of the c- to g-files taken: the b-pawn's is
  // the nearest free one.
  ASSERT_EQ(setup_from_fen(game, "4k3/6p1/4p3/3p1p2/2p5/4p3/8/4K3 b - -"), 0);
  EXPECT_EQ(game.board[square_named("e3")], 25);
  EXPECT_EQ(game.board[square_named("e6")], 28);
}

// More men than the slots hold are refused by every reader, the Game left
// as it was: nine pawns, or a third knight beside eight pawns.
TEST(SecondPlacement, MoreMenThanTheSlotsHoldAreRefused) {
  for (const char* fen : {"4k3/8/8/8/P7/8/PPPPPPPP/4K3 w - - 0 1", "4k3/8/8/8/NNN5/8/PPPPPPPP/4K3 w - - 0 1",
                          "4k3/pppppppp/8/nnn5/8/8/8/4K3 w - - 0 1"}) {
    start_new_game();
    play_one("e2e4");
    const Snapshot before = snapshot();
    const std::string file = temp_file(position_file_text(fen, true));
    std::string reason;
    EXPECT_EQ(setup_from_fen(game, fen), -2) << fen;
    expect_unchanged(before);
    EXPECT_EQ(setup_from_full_fen(game, fen, &reason), FEN_NO_FREE_SLOT) << fen;
    EXPECT_EQ(reason, "more men than the slots can hold") << fen;
    expect_unchanged(before);
    EXPECT_EQ(load_position_file(game, file.c_str()), -2) << fen;
    expect_unchanged(before);
    std::remove(file.c_str());
  }
}

// Only the square list is passed in, so the test may change it without keeping the board in step.
// Slot 18 at -1 is Black's queen's rook gone from the board. With the king on g1, queen side is
// lost although the rook in slot 2 still stands on a1.
TEST(CastlingFromSquares, Rules) {
  Position p;
  set_start_board(p);
  int32_t castling[4];
  castling_from_squares(castling, p.square);
  for (int32_t c : castling) EXPECT_EQ(c, CASTLING_ALLOWED);
  p.square[3] = 5;  // White's king's rook off h1
  p.square[18] = -1;
  castling_from_squares(castling, p.square);
  EXPECT_EQ(castling[WHITE_KING_SIDE], CASTLING_LOST);
  EXPECT_EQ(castling[WHITE_QUEEN_SIDE], CASTLING_ALLOWED);
  EXPECT_EQ(castling[BLACK_KING_SIDE], CASTLING_ALLOWED);
  EXPECT_EQ(castling[BLACK_QUEEN_SIDE], CASTLING_LOST);
  p.square[0] = 6;  // king on g1: taken to have castled king side
  castling_from_squares(castling, p.square);
  EXPECT_EQ(castling[WHITE_KING_SIDE], CASTLING_DONE);
  EXPECT_EQ(castling[WHITE_QUEEN_SIDE], CASTLING_LOST);
}

}  // namespace
