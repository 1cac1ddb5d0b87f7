/*
 * Checks the text forms of a move: the program's own coordinate notation, SAN for display, and
 * UCI. The readers turn text into a move word and answer 0 when they cannot; they look at the form
 * alone and know no position, so legality and the castling kind have to come from a list of moves.
 * append_san does use such a list, together with the position, and adds nothing for a move it
 * cannot write.
 */
#include "board/notation.h"

#include <gtest/gtest.h>

#include "board/setup.h"
#include "tests/support/game_helpers.h"

namespace {

// The side matters for castling text, which names no squares: O-O gives a different word for White
// and for Black.
struct ParseCase {
  const char* text;
  int32_t side;
  Move expected;
};

TEST(ParseMove, Table) {
  const Move e7e8 = make_move(52, 60);
  // Castling may be spelled with letters or zeros but not a mixture. Promotion letters are
  // accepted in English and French, so Q and D both mean a queen. Unknown text after the squares
  // is ignored, which is why e7e8=x yields the bare move.
  const ParseCase cases[] = {
      {"o-o", BLACK, BLACK_CASTLE_KING_SIDE},
      {"O-O", WHITE, WHITE_CASTLE_KING_SIDE},
      {"0-0", WHITE, WHITE_CASTLE_KING_SIDE},
      {"0-0-0", WHITE, WHITE_CASTLE_QUEEN_SIDE},
      {"O-O-O", BLACK, BLACK_CASTLE_QUEEN_SIDE},
      {"O-0", WHITE, 0},
      {"O-0-0", WHITE, 0},
      {"OX", WHITE, 0},
      {"e2e4", WHITE, 12u | (28u << 6)},
      {"E2E4+", WHITE, 12u | (28u << 6)},
      {"e2e4 extra", WHITE, 12u | (28u << 6)},
      {"i2i4", WHITE, 0},
      {"e9e4", WHITE, 0},
      {"e2e", WHITE, 0},
      {"Nf3", WHITE, 0},
      {"e5d6ep", WHITE, make_move(36, 43, EN_PASSANT)},
      {"e7e8q", WHITE, e7e8 | PROMOTE_QUEEN},
      {"E7E8=Q", WHITE, e7e8 | PROMOTE_QUEEN},
      {"e7e8D", WHITE, e7e8 | PROMOTE_QUEEN},
      {"e7e8=d", WHITE, e7e8 | PROMOTE_QUEEN},
      {"e7e8t", WHITE, e7e8 | PROMOTE_ROOK},
      {"e7e8f", WHITE, e7e8 | PROMOTE_BISHOP},
      {"e7e8c", WHITE, e7e8 | PROMOTE_KNIGHT},
      {"e7e8=x", WHITE, e7e8},
      {"e7e8=", WHITE, e7e8},
  };
  for (const ParseCase& c : cases) {
    // parse_move rewrites its argument in upper case, so it gets a copy of the table's text.
    std::string text = c.text;
    EXPECT_EQ(parse_move(text, c.side), c.expected) << c.text;
  }
}

TEST(ParseMove, UpperCasesTheTextInPlace) {
  std::string text = "e2e4";
  parse_move(text, WHITE);
  EXPECT_EQ(text, "E2E4");
}

TEST(FormatMove, CoordinatesCastlingAndPromotions) {
  EXPECT_EQ(format_move(WHITE_CASTLE_KING_SIDE), "O-O");
  EXPECT_EQ(format_move(BLACK_CASTLE_QUEEN_SIDE), "O-O-O");
  EXPECT_EQ(format_move(make_move(49, 57, PROMOTE_KNIGHT)), "b7b8N");
  EXPECT_EQ(format_move(make_move(52, 60, PROMOTE_QUEEN)), "e7e8Q");
  EXPECT_EQ(format_move(make_move(12, 28)), "e2e4");
  // The score of 300 sits in the same word and must not leak into the text. En passant gets no
  // suffix, so reading e5d6 back would lose its kind.
  EXPECT_EQ(format_move(with_score(make_move(36, 43, EN_PASSANT), 300)), "e5d6");
  char buffer[MOVE_TEXT_SIZE];
  format_move(make_move(8, 0, PROMOTE_ROOK), buffer);
  EXPECT_STREQ(buffer, "a2a1R");
}

// Sets up the global game, reads the move for the side to move and returns what append_san added.
// The "> " prefix shows that the buffer is extended, not overwritten, and stands alone when the
// move is refused.
std::string san_of(const char* fen, const char* move_text) {
  EXPECT_EQ(setup_from_fen(game, fen), 0) << fen;
  std::string text = move_text;
  const Move move = parse_move(text, game.side_to_move);
  std::string buffer = "> ";
  append_san(buffer, move, game.root_moves, game.search_position);
  return buffer;
}

TEST(AppendSan, Table) {
  struct Case {
    const char* fen;
    const char* move;
    const char* expected;
  };
  // The trailing space belongs to the output. The typed e1g1 is read as a plain king move and
  // still comes out as O-O. No check sign is written: Rh8 attacks the king on e8 yet has no plus.
  const Case cases[] = {
      // Knights on b1 and f3 both reach d2: the file tells them apart.
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", "> Nbd2 "},
      // Rooks on a1 and a5 both reach a3: the files agree, the rank decides.
      {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", "> R1a3 "},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4d5", "> exd5 "},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "> e8=Q "},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8n", "> exd8=N "},
      {"k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8", "> "},  // a promotion needs its piece
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", "> O-O "},
      {"4k3/8/8/8/8/8/8/4K2R w K -", "h1h8", "> Rh8 "},
      {"4k3/8/8/8/8/8/8/4K2R w K -", "h1a8", "> "},  // not a move of this position
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e2e4", "> "},  // no piece on e2
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", "> Nf3 "},
  };
  for (const Case& c : cases) EXPECT_EQ(san_of(c.fen, c.move), c.expected) << c.fen << " " << c.move;
}

TEST(AppendSan, EnPassantWrittenAsAPawnCapture) {
  start_new_game();
  play_moves({"e2e4", "a7a6", "e4e5", "d7d5"});
  std::string buffer;
  // The move is passed without its EN_PASSANT kind and d6 is empty, so the x cannot depend on a
  // piece standing on the target square.
  append_san(buffer, make_move(square_named("e5"), square_named("d6")), game.root_moves,
             game.search_position);
  EXPECT_EQ(buffer, "exd6 ");
}

// UCI's long algebraic form: squares and a lower-case promotion letter,
// nothing else; castling and en passant are the king's and the pawn's move.
TEST(UciMove, ReadOnlyInItsOwnForm) {
  const Move e7e8 = make_move(52, 60);
  const struct {
    const char* text;
    Move expected;
  } cases[] = {
      {"e2e4", make_move(12, 28)},
      {"e1g1", make_move(4, 6)},  // the Game's listed move supplies the castling kind
      {"e7e8q", e7e8 | PROMOTE_QUEEN},
      {"e7e8r", e7e8 | PROMOTE_ROOK},
      {"e7e8b", e7e8 | PROMOTE_BISHOP},
      {"e7e8n", e7e8 | PROMOTE_KNIGHT},
      {"h1a8", make_move(7, 56)},
      {"e7e8Q", 0}, {"E2E4", 0}, {"e7e8k", 0}, {"e7e8=q", 0}, {"e2e4+", 0}, {"O-O", 0}, {"0-0-0", 0},
      {"e5d6ep", 0}, {"e2e", 0}, {"", 0}, {"i2e4", 0}, {"e2e9", 0}, {"e0e4", 0}, {"0000", 0},
  };
  // h1a8 is no rook move but has the right form, so it is read. Upper case is refused here, unlike
  // in parse_move, and the null move 0000 gives 0 just like bad text.
  for (const auto& c : cases) EXPECT_EQ(parse_uci_move(c.text), c.expected) << c.text;
}

TEST(UciMove, WrittenWithTheKingsSquaresAndALowerCaseLetter) {
  const struct {
    Move move;
    const char* text;
  } cases[] = {
      {make_move(12, 28), "e2e4"},
      {WHITE_CASTLE_KING_SIDE, "e1g1"},
      {WHITE_CASTLE_QUEEN_SIDE, "e1c1"},
      {BLACK_CASTLE_KING_SIDE, "e8g8"},
      {BLACK_CASTLE_QUEEN_SIDE, "e8c8"},
      {make_move(36, 43, EN_PASSANT), "e5d6"},
      {make_move(52, 60, PROMOTE_QUEEN), "e7e8q"},
      {make_move(11, 2, PROMOTE_KNIGHT), "d2c1n"},
      {make_move(49, 56, PROMOTE_ROOK), "b7a8r"},
      {make_move(14, 7, PROMOTE_BISHOP), "g2h1b"},
      // A score in the upper half and the ILLEGAL flag are not part of it.
      {with_score(make_move(12, 28), -5) | ILLEGAL, "e2e4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_uci_move(c.move), c.text);
    const Move kind = move_kind(c.move);
    // Only moves whose text holds the whole word can be read back. Castling and en passant would
    // return as plain moves, since UCI writes just their squares, and the ILLEGAL flag is not
    // written at all.
    if ((c.move & ILLEGAL) == 0 && kind != CASTLE_KING_SIDE && kind != CASTLE_QUEEN_SIDE && kind != EN_PASSANT) {
      EXPECT_EQ(parse_uci_move(c.text), c.move & MOVE_MASK) << c.text;
    }
  }
}

}  // namespace
