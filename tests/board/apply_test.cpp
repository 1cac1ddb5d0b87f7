// Move application: the legality test, the listing of the replies and the
// counters it keeps, on positions built by hand from the start board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/apply.h"
#include "board/position.h"

namespace {

constexpr int32_t sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// Moves a slot to a square (or off the board with -1), keeping board and
// square in step.
void put(Position& p, int32_t slot, int32_t square) {
  if (p.square[slot] >= 0) p.board[p.square[slot]] = EMPTY;
  p.square[slot] = square;
  if (square >= 0) p.board[square] = slot;
}

// The start board with every man but the two kings taken off, the kings on
// the given squares and castling gone, plus the given men.
struct Man {
  int32_t slot;
  const char* square;
  int32_t type = -1;  // -1 keeps the slot's initial type
};
Position build(const char* white_king, const char* black_king, std::initializer_list<Man> men) {
  Position p;
  set_start_board(p);
  for (int32_t slot = 0; slot < 32; ++slot) put(p, slot, -1);
  put(p, WHITE_KING_SLOT, sq(white_king));
  put(p, BLACK_KING_SLOT, sq(black_king));
  for (int32_t& c : p.castling) c = CASTLING_LOST;
  for (const Man& man : men) {
    put(p, man.slot, sq(man.square));
    if (man.type >= 0) p.type[man.slot] = man.type;
  }
  return p;
}

bool same_record(const Position& a, const Position& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<Move> listed(const MoveList& list) {
  std::vector<Move> moves;
  for (Move m : list) {
    if (m == 0) break;
    moves.push_back(m);
  }
  return moves;
}

// Whether the list holds the word, flagged illegal or not.
bool lists(const MoveList& list, Move word) {
  const std::vector<Move> moves = listed(list);
  return std::any_of(moves.begin(), moves.end(), [word](Move m) { return (m & ~ILLEGAL) == word; });
}

int32_t legal_count(const MoveList& list) {
  int32_t n = 0;
  for (Move m : listed(list)) n += (m & ILLEGAL) == 0;
  return n;
}

Move mv(const char* from, const char* to, Move kind = NORMAL) { return make_move(sq(from), sq(to), kind); }

TEST(Apply, NullMoveInStartPositionListsWhitesTwentyMovesInSlotOrder) {
  Position p;
  set_start_board(p);
  Position expected = p;
  expected.last_move = EMPTY << 16;
  MoveList list;
  list.fill(0xDEAD);

  EXPECT_EQ(apply_black_move(&list, 0, p), 0u);
  EXPECT_TRUE(same_record(p, expected));
  // Knights (slots 6, 7) come before the pawns (slots 8-15), each ray and
  // step in table order; the list is closed by 0.
  const std::vector<Move> want = {
      mv("b1", "c3"), mv("b1", "a3"), mv("g1", "h3"), mv("g1", "f3"), mv("a2", "a3"), mv("a2", "a4"),
      mv("b2", "b3"), mv("b2", "b4"), mv("c2", "c3"), mv("c2", "c4"), mv("d2", "d3"), mv("d2", "d4"),
      mv("e2", "e3"), mv("e2", "e4"), mv("f2", "f3"), mv("f2", "f4"), mv("g2", "g3"), mv("g2", "g4"),
      mv("h2", "h3"), mv("h2", "h4")};
  EXPECT_EQ(listed(list), want);
  EXPECT_EQ(list[20], 0u);
}

TEST(Apply, MoveExposingKingToPinIsIllegalAndChangesNothing) {
  // White Ke1, Re2 pinned by the black rook on e8.
  Position p = build("e1", "a8", {{SLOT_KING_ROOK, "e2"}, {BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "e8"}});
  const Position before = p;
  MoveList list;
  list.fill(0xDEAD);
  const Move sideways = mv("e2", "d2") | (123u << 16);
  EXPECT_EQ(apply_white_move(&list, sideways, p), sideways | ILLEGAL);
  EXPECT_EQ(apply_white_move(nullptr, sideways, p), sideways | ILLEGAL);
  EXPECT_TRUE(same_record(p, before));
  EXPECT_EQ(list[0], 0xDEADu);
  // Along the pin the rook may move, and the score half of the word is kept.
  const Move along = mv("e2", "e5") | (123u << 16);
  EXPECT_EQ(apply_white_move(nullptr, along, p), along);
  EXPECT_TRUE(same_record(p, before));
}

struct CastlingCase {
  const char* name;
  Move move;
  std::vector<Man> black_men;
  bool legal;
};

TEST(Apply, CastlingIsTestedOnTheKingsSquaresBeforeDuringAndAfter) {
  const std::vector<CastlingCase> cases = {
      {"free king side", WHITE_CASTLE_KING_SIDE, {}, true},
      {"bishop on f1", WHITE_CASTLE_KING_SIDE, {{BLACK_SLOT_OFFSET + SLOT_QUEEN_BISHOP, "a6"}}, false},
      {"knight on g1", WHITE_CASTLE_KING_SIDE, {{BLACK_SLOT_OFFSET + SLOT_QUEEN_KNIGHT, "h3"}}, false},
      {"king in check", WHITE_CASTLE_KING_SIDE, {{BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "e6"}}, false},
      {"in check queen side", WHITE_CASTLE_QUEEN_SIDE, {{BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "e6"}}, false},
      {"d1 attacked", WHITE_CASTLE_QUEEN_SIDE, {{BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "d6"}}, false},
      {"c1 attacked", WHITE_CASTLE_QUEEN_SIDE, {{BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "c6"}}, false},
      {"only b1 attacked", WHITE_CASTLE_QUEEN_SIDE, {{BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "b6"}}, true},
      {"pawn on f2 gives check", WHITE_CASTLE_KING_SIDE, {{BLACK_SLOT_OFFSET + SLOT_FIRST_PAWN, "f2"}}, false},
      {"pawn on h2 hits g1", WHITE_CASTLE_KING_SIDE, {{BLACK_SLOT_OFFSET + SLOT_FIRST_PAWN, "h2"}}, false},
      {"pawn on f3 hits nothing", WHITE_CASTLE_KING_SIDE, {{BLACK_SLOT_OFFSET + SLOT_FIRST_PAWN, "f3"}}, true},
  };
  for (const CastlingCase& c : cases) {
    Position p = build("e1", "b8", {{SLOT_QUEEN_ROOK, "a1"}, {SLOT_KING_ROOK, "h1"}});
    p.castling[WHITE_KING_SIDE] = CASTLING_ALLOWED;
    p.castling[WHITE_QUEEN_SIDE] = CASTLING_ALLOWED;
    for (const Man& man : c.black_men) put(p, man.slot, sq(man.square));

    // The castling word is listed whenever the squares between are empty.
    MoveList list;
    Position listing = p;
    apply_black_move(&list, 0, listing);
    ASSERT_TRUE(lists(list, c.move)) << c.name;

    MoveList replies;
    const Move result = apply_white_move(&replies, c.move, p);
    EXPECT_EQ((result & ILLEGAL) == 0, c.legal) << c.name;
    if (!c.legal) continue;
    const bool king_side = c.move == WHITE_CASTLE_KING_SIDE;
    EXPECT_EQ(p.square[WHITE_KING_SLOT], sq(king_side ? "g1" : "c1")) << c.name;
    EXPECT_EQ(p.board[sq(king_side ? "f1" : "d1")], king_side ? SLOT_KING_ROOK : SLOT_QUEEN_ROOK) << c.name;
    EXPECT_EQ(p.board[sq(king_side ? "h1" : "a1")], EMPTY) << c.name;
    EXPECT_EQ(p.castling[WHITE_KING_SIDE], king_side ? CASTLING_DONE : CASTLING_LOST) << c.name;
    EXPECT_EQ(p.castling[WHITE_QUEEN_SIDE], king_side ? CASTLING_LOST : CASTLING_DONE) << c.name;
  }
}

TEST(Apply, DoublePushListsBothEnPassantCapturesAfterTheSlotMovesAndBeforeCastling) {
  Position p;
  set_start_board(p);
  // White pawns of the d- and f-files on d5 and f5, the way to castle free.
  put(p, SLOT_FIRST_PAWN + 3, sq("d5"));
  put(p, SLOT_FIRST_PAWN + 5, sq("f5"));
  put(p, SLOT_KING_BISHOP, -1);
  put(p, SLOT_KING_KNIGHT, -1);
  MoveList list;
  ASSERT_EQ(apply_black_move(&list, mv("e7", "e5"), p), mv("e7", "e5"));
  const std::vector<Move> moves = listed(list);
  ASSERT_GE(moves.size(), 3u);
  const size_t n = moves.size();
  EXPECT_EQ(moves[n - 3], mv("d5", "e6", EN_PASSANT));
  EXPECT_EQ(moves[n - 2], mv("f5", "e6", EN_PASSANT));
  EXPECT_EQ(moves[n - 1], WHITE_CASTLE_KING_SIDE);

  // Taking en passant removes the black pawn from e5 and counts it.
  MoveList replies;
  const int32_t victim = p.board[sq("e5")];
  const int32_t material = p.material;
  const int32_t pawns = p.pawn_count[BLACK];
  ASSERT_EQ(apply_white_move(&replies, mv("d5", "e6", EN_PASSANT), p), mv("d5", "e6", EN_PASSANT));
  EXPECT_EQ(p.board[sq("e5")], EMPTY);
  EXPECT_EQ(p.square[victim], -1);
  EXPECT_EQ(p.board[sq("e6")], SLOT_FIRST_PAWN + 3);
  EXPECT_EQ(p.material, material + p.value[victim]);
  EXPECT_EQ(p.pawn_count[BLACK], pawns - 1);
  EXPECT_EQ(p.last_move, static_cast<int32_t>((static_cast<uint32_t>(victim) << 16) | mv("d5", "e6", EN_PASSANT)));
}

TEST(Apply, NoEnPassantAfterASinglePush) {
  Position p = build("e1", "e8", {{SLOT_FIRST_PAWN + 3, "d5"}, {BLACK_SLOT_OFFSET + SLOT_FIRST_PAWN + 4, "e6"}});
  MoveList list;
  ASSERT_EQ(apply_black_move(&list, mv("e6", "e5"), p), mv("e6", "e5"));
  for (Move m : listed(list)) EXPECT_NE(move_kind(m), EN_PASSANT);
}

struct PromotionCase {
  Move kind;
  int32_t type;
  int32_t value_slot;
};

TEST(Apply, PromotionTakesTheValueOfTheMatchingSlotAndMovesTheCounts) {
  const std::vector<PromotionCase> cases = {{PROMOTE_QUEEN, QUEEN, SLOT_QUEEN},
                                            {PROMOTE_ROOK, ROOK, SLOT_QUEEN_ROOK},
                                            {PROMOTE_BISHOP, BISHOP, SLOT_QUEEN_BISHOP},
                                            {PROMOTE_KNIGHT, KNIGHT, SLOT_QUEEN_KNIGHT}};
  for (const PromotionCase& c : cases) {
    for (int32_t side : {WHITE, BLACK}) {
      const int32_t own = side == WHITE ? 0 : BLACK_SLOT_OFFSET;
      const int32_t pawn = own + SLOT_FIRST_PAWN + 4;
      Position p = side == WHITE ? build("a1", "a8", {{pawn, "e7"}}) : build("a1", "a8", {{pawn, "e2"}});
      // Distinct values per slot show which one the promotion reads.
      for (int32_t slot = 0; slot < 32; ++slot) p.value[slot] = 1000 + slot;
      p.material = 5000;
      p.pawn_count[side] = 1;
      p.piece_count[side] = 0;
      p.piece_material[side] = 0;
      const Move move = side == WHITE ? mv("e7", "e8", c.kind) : mv("e2", "e1", c.kind);
      MoveList list;
      const Move result = side == WHITE ? apply_white_move(&list, move, p) : apply_black_move(&list, move, p);
      // The new piece may give check or not; only the move's own effect matters.
      ASSERT_EQ(result & ILLEGAL, 0u);
      // Both colours read White's slots, as the start values are the same.
      const int32_t v = 1000 + c.value_slot;
      const int32_t sign = side == WHITE ? 1 : -1;
      EXPECT_EQ(p.type[pawn], c.type);
      EXPECT_EQ(p.value[pawn], v);
      EXPECT_EQ(p.pawn_count[side], 0);
      EXPECT_EQ(p.piece_count[side], 1);
      EXPECT_EQ(p.piece_material[side], v);
      EXPECT_EQ(p.material, 5000 + sign * (v - (1000 + pawn)));
    }
  }
}

TEST(Apply, CaptureUpdatesCountsAndTakesCastlingWithTheCornerRook) {
  // A white rook on h2 takes the black king's rook on h8 while Black may
  // still castle on both sides.
  Position p = build("e1", "e8",
                     {{SLOT_KING_ROOK, "h2"},
                      {BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "h8"},
                      {BLACK_SLOT_OFFSET + SLOT_QUEEN_ROOK, "a8"}});
  p.castling[BLACK_KING_SIDE] = CASTLING_ALLOWED;
  p.castling[BLACK_QUEEN_SIDE] = CASTLING_ALLOWED;
  p.material = 0;
  p.piece_count[BLACK] = 2;
  p.piece_material[BLACK] = 4400;
  MoveList list;
  const Move take = mv("h2", "h8");
  ASSERT_EQ(apply_white_move(&list, take, p), take);
  EXPECT_EQ(p.castling[BLACK_KING_SIDE], CASTLING_LOST);
  EXPECT_EQ(p.castling[BLACK_QUEEN_SIDE], CASTLING_ALLOWED);
  EXPECT_EQ(p.material, 2200);
  EXPECT_EQ(p.piece_count[BLACK], 1);
  EXPECT_EQ(p.piece_material[BLACK], 2200);
  EXPECT_EQ(p.last_move, static_cast<int32_t>(((BLACK_SLOT_OFFSET + SLOT_KING_ROOK) << 16) | take));
  // Only queen-side castling is still listed (flagged, as the rook on h8
  // gives check).
  EXPECT_TRUE(lists(list, BLACK_CASTLE_QUEEN_SIDE));
  EXPECT_FALSE(lists(list, BLACK_CASTLE_KING_SIDE));
}

TEST(Apply, KingAndRookMovesGiveUpCastling) {
  struct Case {
    Move move;
    int32_t king_side;
    int32_t queen_side;
  };
  const std::vector<Case> cases = {{mv("e8", "d8"), CASTLING_LOST, CASTLING_LOST},
                                   {mv("h8", "g8"), CASTLING_LOST, CASTLING_ALLOWED},
                                   {mv("a8", "b8"), CASTLING_ALLOWED, CASTLING_LOST}};
  for (const Case& c : cases) {
    Position p = build("e1", "e8", {{BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "h8"}, {BLACK_SLOT_OFFSET + SLOT_QUEEN_ROOK, "a8"}});
    p.castling[BLACK_KING_SIDE] = CASTLING_ALLOWED;
    p.castling[BLACK_QUEEN_SIDE] = CASTLING_ALLOWED;
    MoveList list;
    ASSERT_EQ(apply_black_move(&list, c.move, p), c.move);
    EXPECT_EQ(p.castling[BLACK_KING_SIDE], c.king_side);
    EXPECT_EQ(p.castling[BLACK_QUEEN_SIDE], c.queen_side);
  }
}

struct OutcomeCase {
  const char* name;
  Position position;
  Move move;
  Move result;
};

TEST(Apply, MateStalemateAndDeadDraw) {
  const int32_t b = BLACK_SLOT_OFFSET;
  const std::vector<OutcomeCase> cases = {
      // Knight to d7 leaves the lone king on a8 without a move.
      {"stalemate beats dead draw", build("b6", "a8", {{SLOT_QUEEN_KNIGHT, "f6"}}), mv("f6", "d7"), STALEMATE},
      // The black knight on b8 shuts in its own king.
      {"mate beats dead draw", build("b6", "a8", {{SLOT_QUEEN_KNIGHT, "e6"}, {b + SLOT_QUEEN_KNIGHT, "b8"}}),
       mv("e6", "c7"), MATE},
      {"bishops on one colour after a capture",
       build("a1", "g8", {{SLOT_QUEEN_BISHOP, "d4"}, {b + SLOT_FIRST_PAWN, "a7"}, {b + SLOT_QUEEN_BISHOP, "g3"}}),
       mv("d4", "a7"), DEAD_DRAW},
      {"bishops on both colours after a capture",
       build("a1", "g8", {{SLOT_QUEEN_BISHOP, "d4"}, {b + SLOT_FIRST_PAWN, "a7"}, {b + SLOT_QUEEN_BISHOP, "h3"}}),
       mv("d4", "a7"), mv("d4", "a7")},
      {"a pawn keeps the game alive",
       build("a1", "g8",
             {{SLOT_QUEEN_BISHOP, "d4"}, {SLOT_FIRST_PAWN + 7, "h2"}, {b + SLOT_FIRST_PAWN, "a7"},
              {b + SLOT_QUEEN_BISHOP, "h3"}}),
       mv("d4", "a7"), mv("d4", "a7")},
      {"two minors can mate", build("a1", "h8", {{SLOT_QUEEN_BISHOP, "c1"}, {SLOT_QUEEN_KNIGHT, "b1"}}),
       mv("c1", "d2"), mv("c1", "d2")},
      {"a rook can mate", build("a1", "h8", {{SLOT_QUEEN_ROOK, "c1"}}), mv("c1", "d1"), mv("c1", "d1")},
  };
  for (const OutcomeCase& c : cases) {
    Position p = c.position;
    MoveList list;
    EXPECT_EQ(apply_white_move(&list, c.move, p), c.result) << c.name;
    if (c.result == MATE || c.result == STALEMATE) {
      EXPECT_EQ(legal_count(list), 0) << c.name;
    }
  }
}

TEST(Apply, NullMoveTestsTheSideNotToMove) {
  // White's king is in check from the rook: Black to move cannot list
  // White's moves, and no list is written.
  Position p = build("e1", "a8", {{BLACK_SLOT_OFFSET + SLOT_KING_ROOK, "e7"}});
  const Position before = p;
  MoveList list;
  list.fill(0xDEAD);
  EXPECT_EQ(apply_white_move(&list, 0, p), ILLEGAL);
  EXPECT_EQ(list[0], 0xDEADu);
  EXPECT_TRUE(same_record(p, before));
  // Black, not in check, lists White's five king moves, of which e2 stays
  // on the rook's file.
  EXPECT_EQ(apply_black_move(&list, 0, p), 0u);
  EXPECT_EQ(listed(list).size(), 5u);
  EXPECT_EQ(legal_count(list), 4);
  const std::vector<Move> moves = listed(list);
  EXPECT_NE(std::find(moves.begin(), moves.end(), mv("e1", "e2") | ILLEGAL), moves.end());
}

TEST(Apply, MalformedWordsAreRefused) {
  Position p;
  set_start_board(p);
  const Position before = p;
  MoveList list;
  const std::vector<Move> words = {mv("e4", "e5"),                 // nothing on e4
                                   mv("e7", "e5"),                 // a black pawn, White to move
                                   mv("d1", "d2"),                 // onto an own man
                                   mv("e2", "d3", EN_PASSANT),     // no pawn to take
                                   WHITE_CASTLE_KING_SIDE};        // g1 holds the own knight
  for (Move w : words) {
    EXPECT_EQ(apply_white_move(&list, w, p) & ILLEGAL, ILLEGAL) << std::hex << w;
    EXPECT_EQ(apply_white_move(nullptr, w, p) & ILLEGAL, ILLEGAL) << std::hex << w;
  }
  EXPECT_TRUE(same_record(p, before));
}

TEST(DeadDraw, ByMenBesidesTheKings) {
  const int32_t b = BLACK_SLOT_OFFSET;
  struct Case {
    Position position;
    int32_t dead;
  };
  const std::vector<Case> cases = {
      {build("a1", "h8", {}), 1},
      {build("a1", "h8", {{SLOT_KING_KNIGHT, "c3"}}), 1},
      {build("a1", "h8", {{b + SLOT_QUEEN_BISHOP, "f6"}}), 1},
      // Bishops on squares of one colour can never mate; a knight each, a
      // knight against a bishop, or bishops on both colours can (a cornered
      // king shut in by its own man), so no draw is claimed there.
      {build("a1", "h8", {{SLOT_KING_BISHOP, "c3"}, {b + SLOT_QUEEN_BISHOP, "f6"}}), 1},
      {build("a1", "h8", {{SLOT_KING_BISHOP, "c3"}, {b + SLOT_QUEEN_BISHOP, "f5"}}), 0},
      {build("a1", "h8", {{SLOT_KING_KNIGHT, "c3"}, {b + SLOT_KING_KNIGHT, "f6"}}), 0},
      {build("a1", "h8", {{SLOT_KING_KNIGHT, "d2"}, {b + SLOT_QUEEN_BISHOP, "e6"}}), 0},
      {build("a1", "h8", {{SLOT_KING_BISHOP, "c3"}, {SLOT_KING_KNIGHT, "c4"}}), 0},
      {build("a1", "h8", {{SLOT_FIRST_PAWN, "a2"}}), 0},
      {build("a1", "h8", {{b + SLOT_QUEEN, "d4"}}), 0},
      // A pawn promoted to a knight counts as a knight.
      {build("a1", "h8", {{SLOT_FIRST_PAWN, "a6", KNIGHT}}), 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(is_dead_draw(cases[i].position), cases[i].dead) << i;
}

}  // namespace
