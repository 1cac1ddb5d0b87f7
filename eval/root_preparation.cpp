// Root preparation of the evaluation terms.
#include "eval/root_preparation.h"

#include "eval/squares.h"
#include "board/start_tables.h"

#include <atomic>

namespace {

using namespace squares;

constexpr bool is_piece_type(int32_t t) { return t >= QUEEN && t <= KNIGHT; }
constexpr bool on_board(const Position& p, int32_t slot) { return p.square[slot] >= 0; }

// An open file at the root: no pawn of either colour between the second and
// the seventh rank. The bonus is given only while open files are rare.
constexpr int32_t OPEN_FILE_BONUS = 40;
constexpr int32_t MAX_OPEN_FILES = 3;

bool file_has_pawn_on_inner_ranks(const Position& p, int32_t file) {
  for (int32_t rank = 1; rank <= 6; ++rank)
    if (is_pawn_type(p.type[p.board[rank * 8 + file]])) return true;
  return false;
}

void find_open_files(const Position& p, int32_t phase, std::array<int32_t, 8>& open_file_bonus) {
  int32_t open = 0;
  for (int32_t f = 0; f < 8; ++f) {
    open_file_bonus[f] = phase <= PHASE_ENDGAME && !file_has_pawn_on_inner_ranks(p, f) ? OPEN_FILE_BONUS : 0;
    if (open_file_bonus[f] != 0) ++open;
  }
  if (open > MAX_OPEN_FILES) open_file_bonus.fill(0);
}

// One colour's tables for the king, queen, rook, bishop and knight, drawn
// towards the root square of the enemy king.
void build_piece_rows(PieceSquareTable& table, int32_t colour, int32_t enemy_king,
                      const std::array<int32_t, 8>& open_file_bonus) {
  for (int32_t s = 0; s < 64; ++s) {
    const int32_t b = centre_bonus[s];
    const int32_t c = rank_bonus[colour == WHITE ? rank_of(s) : 7 - rank_of(s)];
    const int32_t o = open_file_bonus[file_of(s)];
    const int32_t d = 7 - distance_table[s][enemy_king];
    table[KING][s] = d + b / 4;
    table[QUEEN][s] = (b + c) / 4 + o / 2 + 3 * d;
    table[ROOK][s] = c + 3 * d + o + b / 2;
    table[BISHOP][s] = b + 3 * d;
    table[KNIGHT][s] = b + 5 * d;
  }
}

// Knights are kept out of the corners while there is play in the middle,
// the far corners more than the near ones; rook pawns get no credit for
// their first advances.
constexpr int32_t NEAR_CORNER_KNIGHT = 40;
constexpr int32_t FAR_CORNER_KNIGHT = 75;
// In king endings the king keeps near the files where the pawns are.
constexpr int32_t KING_AWAY_FROM_PAWNS = -40;

void adjust_for_middlegame(RootTables& t) {
  t.white_piece_square[KNIGHT][A1] -= NEAR_CORNER_KNIGHT;
  t.white_piece_square[KNIGHT][H1] -= NEAR_CORNER_KNIGHT;
  t.white_piece_square[KNIGHT][A8] -= FAR_CORNER_KNIGHT;
  t.white_piece_square[KNIGHT][H8] -= FAR_CORNER_KNIGHT;
  t.black_piece_square[KNIGHT][A8] -= NEAR_CORNER_KNIGHT;
  t.black_piece_square[KNIGHT][H8] -= NEAR_CORNER_KNIGHT;
  t.black_piece_square[KNIGHT][A1] -= FAR_CORNER_KNIGHT;
  t.black_piece_square[KNIGHT][H1] -= FAR_CORNER_KNIGHT;
  for (int32_t s : {A5, H5, A6, H6}) t.white_piece_square[WHITE_PAWN][s] = 0;
  for (int32_t s : {A4, H4, A3, H3}) t.black_piece_square[BLACK_PAWN][s] = 0;
}

void adjust_for_endgame(const Position& p, RootTables& t) {
  // lo: the first file with a pawn; hi: the last one (8 and -1 when none).
  int32_t lo = 8;
  int32_t hi = -1;
  for (int32_t f = 0; f < 8; ++f)
    if (file_has_pawn_on_inner_ranks(p, f)) {
      if (lo == 8) lo = f;
      hi = f;
    }
  for (int32_t s = 0; s < 64; ++s)
    if (file_of(s) < lo - 1 || file_of(s) > hi + 1) {
      t.white_piece_square[KING][s] = KING_AWAY_FROM_PAWNS;
      t.black_piece_square[KING][s] = KING_AWAY_FROM_PAWNS;
    }
}

int32_t piece_square_balance(const Position& p, const RootTables& t) {
  int32_t sum = 0;
  for (int32_t slot = 0; slot < 16; ++slot)
    if (on_board(p, slot)) sum += t.white_piece_square[p.type[slot]][p.square[slot]];
  for (int32_t slot = 16; slot < 32; ++slot)
    if (on_board(p, slot)) sum -= t.black_piece_square[p.type[slot]][p.square[slot]];
  return sum;
}

// Epochs are counted over the whole process, so that no two preparations,
// for whichever search, share one.
std::atomic<uint32_t> last_epoch{0};

}  // namespace

int32_t prepare_evaluation(Position& p, RootTables& t) {
  uint32_t epoch = last_epoch.fetch_add(1, std::memory_order_relaxed) + 1;
  if (epoch == 0) epoch = last_epoch.fetch_add(1, std::memory_order_relaxed) + 1;
  t.epoch = epoch;
  t.king_squares = {p.square[WHITE_KING_SLOT], p.square[BLACK_KING_SLOT]};

  // Counts by colour of the slot and by its current type.
  for (int32_t colour = WHITE; colour <= BLACK; ++colour) {
    p.piece_count[colour] = 0;
    p.pawn_count[colour] = 0;
    for (int32_t slot = colour * BLACK_SLOT_OFFSET; slot < (colour + 1) * BLACK_SLOT_OFFSET; ++slot) {
      if (!on_board(p, slot)) continue;
      if (is_piece_type(p.type[slot])) ++p.piece_count[colour];
      if (is_pawn_type(p.type[slot])) ++p.pawn_count[colour];
    }
  }
  t.counts = {p.piece_count[WHITE], p.piece_count[BLACK], p.pawn_count[WHITE], p.pawn_count[BLACK]};

  const int32_t phase = compute_phase(p);

  // Values by type, so that a promoted piece counts as what it has become.
  p.material = 0;
  p.piece_material[WHITE] = 0;
  p.piece_material[BLACK] = 0;
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t t = p.type[slot];
    // A slot that never stood on the board may carry no type at all.
    p.value[slot] = t >= KING && t <= BLACK_PAWN ? SEARCH_TYPE_VALUES[t] : 0;
    if (!on_board(p, slot) || t == KING) continue;
    const int32_t colour = is_white_slot(slot) ? WHITE : BLACK;
    p.material += colour == WHITE ? p.value[slot] : -p.value[slot];
    if (is_piece_type(t)) p.piece_material[colour] += p.value[slot];
  }
  p.deficit_start_ply = 0;
  p.white_deficit_plies = 0;
  p.black_deficit_plies = 0;
  t.material = p.material;

  find_open_files(p, phase, t.open_file_bonus);

  p.pawn_files[WHITE] = 0;
  p.pawn_files[BLACK] = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t w = SLOT_FIRST_PAWN + i;
    const int32_t b = SLOT_FIRST_PAWN + BLACK_SLOT_OFFSET + i;
    if (on_board(p, w) && p.type[w] == WHITE_PAWN) p.pawn_files[WHITE] |= 1 << file_of(p.square[w]);
    if (on_board(p, b) && p.type[b] == BLACK_PAWN) p.pawn_files[BLACK] |= 1 << file_of(p.square[b]);
  }

  t.white_piece_square = {};
  t.black_piece_square = {};
  build_piece_rows(t.white_piece_square, WHITE, t.king_squares[BLACK], t.open_file_bonus);
  build_piece_rows(t.black_piece_square, BLACK, t.king_squares[WHITE], t.open_file_bonus);
  t.white_piece_square[WHITE_PAWN] = pawn_advance_table;
  for (int32_t s = 0; s < 64; ++s) t.black_piece_square[BLACK_PAWN][s] = pawn_advance_table[mirror_rank(s)];

  if (phase <= PHASE_LATE_MIDDLEGAME)
    adjust_for_middlegame(t);
  else if (phase <= PHASE_PAWN_ENDING)
    adjust_for_endgame(p, t);

  p.piece_square = piece_square_balance(p, t);
  return phase;
}
