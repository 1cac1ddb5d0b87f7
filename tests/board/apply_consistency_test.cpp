// Every position that the apply operations produce keeps its board, slots,
// counters and castling states in agreement with a count from scratch.
#include <gtest/gtest.h>

#include <string>

#include "board/apply.h"
#include "board/perft.h"
#include "board/position.h"

namespace {

// Distinct values per type, so that a value taken from the wrong slot or a
// wrong sign shows in the sums.
constexpr int32_t VALUE_BY_TYPE[7] = {0, 3600, 2000, 1300, 1100, 400, 400};

void recount(Position& p) {
  p.material = 0;
  for (int32_t side : {WHITE, BLACK}) {
    p.pawn_count[side] = 0;
    p.piece_count[side] = 0;
    p.piece_material[side] = 0;
  }
  for (int32_t slot = 0; slot < 32; ++slot) {
    if (p.square[slot] < 0) continue;
    const int32_t side = is_white_slot(slot) ? WHITE : BLACK;
    const int32_t type = p.type[slot];
    if (type == KING) continue;
    p.material += side == WHITE ? p.value[slot] : -p.value[slot];
    if (is_pawn_type(type)) {
      ++p.pawn_count[side];
    } else {
      ++p.piece_count[side];
      p.piece_material[side] += p.value[slot];
    }
  }
}

// Returns what is wrong with the position, empty when nothing.
std::string fault(const Position& p) {
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t sq = p.square[slot];
    if (sq >= 0 && p.board[sq] != slot) return "board and square disagree for slot " + std::to_string(slot);
  }
  for (int32_t sq = 0; sq < 64; ++sq) {
    const int32_t slot = p.board[sq];
    if (slot != EMPTY && p.square[slot] != sq) return "square " + std::to_string(sq) + " names a slot elsewhere";
  }
  if (p.square[WHITE_KING_SLOT] < 0 || p.square[BLACK_KING_SLOT] < 0) return "a king is off the board";
  if (p.type[EMPTY] != -1) return "type of EMPTY changed";
  // A right still allowed needs the king and that rook at home.
  struct Right {
    int32_t state, king, king_square, rook, rook_square;
  };
  const Right rights[4] = {{WHITE_KING_SIDE, 0, 4, 3, 7},
                           {WHITE_QUEEN_SIDE, 0, 4, 2, 0},
                           {BLACK_KING_SIDE, 16, 60, 19, 63},
                           {BLACK_QUEEN_SIDE, 16, 60, 18, 56}};
  for (const Right& r : rights)
    if (p.castling[r.state] == CASTLING_ALLOWED && (p.square[r.king] != r.king_square || p.square[r.rook] != r.rook_square))
      return "castling allowed without king and rook at home, state " + std::to_string(r.state);
  Position counted = p;
  recount(counted);
  if (counted.material != p.material) return "material";
  for (int32_t side : {WHITE, BLACK}) {
    if (counted.pawn_count[side] != p.pawn_count[side]) return "pawn_count";
    if (counted.piece_count[side] != p.piece_count[side]) return "piece_count";
    if (counted.piece_material[side] != p.piece_material[side]) return "piece_material";
  }
  return "";
}

// Walks every legal line to the given depth and checks each position.
void walk(const Position& p, const MoveList& moves, int32_t side, int32_t depth, const char* fen) {
  if (depth == 0) return;
  MoveList replies;
  for (const Move* m = moves.data(); *m != 0; ++m) {
    if (*m & ILLEGAL) continue;
    Position child = p;
    const Move result = side == WHITE ? apply_white_move(&replies, *m, child) : apply_black_move(&replies, *m, child);
    ASSERT_EQ(result & ILLEGAL, 0u) << fen;
    ASSERT_EQ(child.last_move & static_cast<int32_t>(MOVE_MASK), static_cast<int32_t>(*m & MOVE_MASK)) << fen;
    const std::string problem = fault(child);
    ASSERT_EQ(problem, "") << fen << " after " << std::hex << *m;
    walk(child, replies, side ^ 1, depth - 1, fen);
  }
}

TEST(ApplyConsistency, CountersFollowEveryLineOfTheTree) {
  const char* positions[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "r3k2r/8/8/8/3pPp2/8/8/R3K1R1 b Qkq - 0 1",
  };
  for (const char* fen : positions) {
    PerftRoot root{};
    ASSERT_EQ(perft_root_from_fen(fen, root), 0) << fen;
    Position& p = root.position;
    // The promotion sources (slots 1, 2, 4 and 6 of White) hold the values of
    // their own pieces, whether on the board or not.
    constexpr int32_t PROMOTION_SOURCE_TYPE[4][2] = {
        {SLOT_QUEEN, QUEEN}, {SLOT_QUEEN_ROOK, ROOK}, {SLOT_QUEEN_BISHOP, BISHOP}, {SLOT_QUEEN_KNIGHT, KNIGHT}};
    for (int32_t slot = 0; slot < 32; ++slot) p.value[slot] = VALUE_BY_TYPE[p.type[slot]];
    for (const auto& [slot, type] : PROMOTION_SOURCE_TYPE) p.value[slot] = VALUE_BY_TYPE[type];
    recount(p);
    ASSERT_EQ(fault(p), "") << fen;
    walk(p, root.moves, root.side, 3, fen);
  }
}

}  // namespace
