/*
 * Rebuilds from the men what a Position keeps incrementally and returns at the first difference.
 * The passes build on one another: the early ones prove that board and square mirror each other
 * and hold indexes in range, and the castling test and the tallies then use those values as
 * indexes. The keys come last. One entry point returns the verdict with a text, the other turns a
 * failure into an abort.
 */
#include "search/position_check.h"

#include <cstdio>
#include <cstdlib>

#include "eval/root_preparation.h"
#include "board/keys.h"

namespace {

bool fail(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
  return false;
}

std::string num(int64_t v) { return std::to_string(v); }

// A castling right's king and rook: both on the home rank, the rook on the
// right's side of the king (any files: the arrangement may be Chess960's).
struct CastlingHome {
  int32_t state, king_slot, rook_slot, home_rank;
  bool king_side;
};
constexpr CastlingHome CASTLING_HOMES[4] = {
    {WHITE_KING_SIDE, 0, 3, 0, true},
    {BLACK_KING_SIDE, 16, 19, 7, true},
    {WHITE_QUEEN_SIDE, 0, 2, 0, false},
    {BLACK_QUEEN_SIDE, 16, 18, 7, false},
};

}  // namespace

bool position_is_ok(const Position& p, const RootTables& tables, std::string* why) {
  if (p.type[EMPTY] != -1) return fail(why, "type[32] is " + num(p.type[EMPTY]));
  // The castling test below takes the rank of each king's square without testing for -1, so this
  // has to come first.
  if (p.square[WHITE_KING_SLOT] < 0 || p.square[BLACK_KING_SLOT] < 0) return fail(why, "a king is off the board");
  // Catches a slot shown on two squares: with slot 5 on board[10] and board[20] and square[5] =
  // 10, s = 10 passes and s = 20 fails.
  for (int32_t s = 0; s < 64; ++s) {
    const int32_t slot = p.board[s];
    if (slot == EMPTY) continue;
    if (slot < 0 || slot > 31) return fail(why, "board[" + num(s) + "] holds " + num(slot));
    if (p.square[slot] != s) return fail(why, "board[" + num(s) + "] names slot " + num(slot) + " on " + num(p.square[slot]));
  }
  // The other direction: if slots 5 and 6 both claim square 10, board[10] can name only one of
  // them, and the other fails here.
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t s = p.square[slot];
    if (s < -1 || s > 63) return fail(why, "square[" + num(slot) + "] is " + num(s));
    if (s >= 0 && p.board[s] != slot) return fail(why, "slot " + num(slot) + " on " + num(s) + " not on the board");
  }
  for (const CastlingHome& home : CASTLING_HOMES) {
    const int32_t state = p.castling[home.state];
    if (state < -1 || state > 1) return fail(why, "castling state " + num(state));
    const int32_t king = p.square[home.king_slot];
    const int32_t rook = p.square[home.rook_slot];
    // Squares on one rank compare by file, so rook > king means the king's side, as with king on 4
    // and rook on 7. The rook's slot may be off the board, hence the test before rank_of.
    if (state == CASTLING_ALLOWED && (rank_of(king) != home.home_rank || rook < 0 ||
                                      rank_of(rook) != home.home_rank || (rook > king) != home.king_side))
      return fail(why, "castling right " + num(home.state) + " without king and rook at home");
  }

  int32_t pieces[2] = {0, 0};
  int32_t pawns[2] = {0, 0};
  int32_t piece_material[2] = {0, 0};
  int32_t files[2] = {0, 0};
  int32_t material = 0;
  int32_t piece_square = 0;
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t s = p.square[slot];
    // A slot off the board counts for nothing, whatever type and value it still holds.
    if (s < 0) continue;
    const int32_t colour = is_white_slot(slot) ? WHITE : BLACK;
    const int32_t t = p.type[slot];
    // Tested before t indexes the value and piece-square tables.
    if (t < KING || t > BLACK_PAWN) return fail(why, "slot " + num(slot) + " has type " + num(t));
    if ((slot == WHITE_KING_SLOT || slot == BLACK_KING_SLOT) != (t == KING))
      return fail(why, "slot " + num(slot) + " and the king type disagree");
    if (is_pawn_type(t) && t != (colour == WHITE ? WHITE_PAWN : BLACK_PAWN))
      return fail(why, "slot " + num(slot) + " holds the other colour's pawn");
    if (p.value[slot] != SEARCH_TYPE_VALUES[t])
      return fail(why, "slot " + num(slot) + " is worth " + num(p.value[slot]));
    if (is_pawn_type(t)) {
      ++pawns[colour];
      // One bit per file: two pawns on file 2 still give 4, while the pawn count goes up by 2.
      files[colour] |= 1 << file_of(s);
    } else if (t != KING) {
      ++pieces[colour];
      piece_material[colour] += p.value[slot];
    }
    // Kings are left out of the material but not out of the piece-square sum; both balances are
    // White's minus Black's.
    if (t != KING) material += colour == WHITE ? p.value[slot] : -p.value[slot];
    piece_square += colour == WHITE ? tables.white_piece_square[t][s] : -tables.black_piece_square[t][s];
  }
  for (int32_t c = WHITE; c <= BLACK; ++c) {
    if (p.piece_count[c] != pieces[c]) return fail(why, "piece_count[" + num(c) + "] " + num(p.piece_count[c]) + " for " + num(pieces[c]));
    if (p.pawn_count[c] != pawns[c]) return fail(why, "pawn_count[" + num(c) + "] " + num(p.pawn_count[c]) + " for " + num(pawns[c]));
    if (p.piece_material[c] != piece_material[c])
      return fail(why, "piece_material[" + num(c) + "] " + num(p.piece_material[c]) + " for " + num(piece_material[c]));
    if (p.pawn_files[c] != files[c]) return fail(why, "pawn_files[" + num(c) + "] " + num(p.pawn_files[c]) + " for " + num(files[c]));
  }
  if (p.material != material) return fail(why, "material " + num(p.material) + " for " + num(material));
  if (p.piece_square != piece_square) return fail(why, "piece_square " + num(p.piece_square) + " for " + num(piece_square));
  // compute_keys writes into the position it is given, so it works on a copy and leaves p's keys
  // to compare with.
  Position fresh = p;
  compute_keys(fresh);
  if (fresh.hash_key[0] != p.hash_key[0] || fresh.hash_key[1] != p.hash_key[1]) return fail(why, "hash_key differs");
  if (fresh.pawn_key[0] != p.pawn_key[0] || fresh.pawn_key[1] != p.pawn_key[1]) return fail(why, "pawn_key differs");
  // These are tested for sign only, not recomputed.
  if (p.deficit_start_ply < 0 || p.white_deficit_plies < 0 || p.black_deficit_plies < 0)
    return fail(why, "negative deficit bookkeeping");
  return true;
}

void require_position_ok(const Position& p, const RootTables& tables, Move move) {
  std::string why;
  if (position_is_ok(p, tables, &why)) return;
  std::fprintf(stderr, "inconsistent position after move %04x: %s\n", static_cast<unsigned>(move & MOVE_MASK), why.c_str());
  std::abort();
}
