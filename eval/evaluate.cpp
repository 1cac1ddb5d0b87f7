// The static evaluation. Everything is counted from White's point of view
// and turned round for Black only at the end. The game phase decides which
// groups of terms run at all, so that the opening patterns cost nothing in
// an ending:
//
//   phase 0      development blockers
//   phase 0-1    early queen sorties
//   phase 0-2    castling, rooks shut in, fianchetto, bishops before centre
//                pawns, knight outposts, king off the back rank, mobility
//   phase 0-3    trapped and misplaced pieces
//   phase 1-3    connected rooks, bishop pair
//   phase 2-3    heavy pieces far advanced, trapped rooks
//   phase 3      endgame knowledge
//   phase 0-4    pawn structure
//   phase 5      pawnless endings
//
// Patterns that test where given slots stand are the tables of patterns.h.
// Most rules go by slot rather than by piece type: a piece that came from a
// promotion keeps its pawn slot and never matches them. The colour-symmetric
// rules written in code are templates on the colour: Black's version mirrors
// the ranks and uses slot s + 16 for White's slot s, which also keeps every
// bishop rule on the right square colour (White's slot 5 is the light-square
// bishop, Black's slot 21 the dark-square one, and mirroring ranks swaps the
// square colours).
#include "eval/evaluate.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "eval/bitboards.h"
#include "eval/mobility.h"
#include "eval/patterns.h"
#include "eval/pawns.h"
#include "eval/root_preparation.h"
#include "eval/squares.h"
#include "board/start_tables.h"

namespace {

using namespace squares;

// ---------------------------------------------------------------------------
// Colour helpers for the terms written once for both colours.

constexpr int32_t other(int32_t colour) { return colour ^ 1; }
// The slot of the colour for White's slot number.
constexpr int32_t slot_of(int32_t colour, int32_t white_slot) { return white_slot + colour * BLACK_SLOT_OFFSET; }
// The square seen from the colour's side: White's squares as they are,
// Black's with the ranks mirrored.
constexpr int32_t relative(int32_t colour, int32_t sq) { return colour == WHITE ? sq : mirror_rank(sq); }
constexpr int32_t relative_rank(int32_t colour, int32_t sq) { return rank_of(relative(colour, sq)); }
constexpr int32_t king_side_state(int32_t colour) { return colour == WHITE ? WHITE_KING_SIDE : BLACK_KING_SIDE; }
constexpr int32_t queen_side_state(int32_t colour) { return colour == WHITE ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE; }
// The bishops of the initial set by the colour of their squares: White's
// queen's bishop (c1) and Black's king's bishop (f8) keep to the dark
// squares, the other two to the light ones.
constexpr int32_t WHITE_DARK_BISHOP = SLOT_QUEEN_BISHOP;                        // 4
constexpr int32_t WHITE_LIGHT_BISHOP = SLOT_KING_BISHOP;                        // 5
constexpr int32_t BLACK_LIGHT_BISHOP = SLOT_QUEEN_BISHOP + BLACK_SLOT_OFFSET;  // 20
constexpr int32_t BLACK_DARK_BISHOP = SLOT_KING_BISHOP + BLACK_SLOT_OFFSET;    // 21

bool on_board(const Position& p, int32_t slot) { return p.square[slot] >= 0; }
int32_t dist(int32_t a, int32_t b) { return distance_table[a][b]; }
int32_t king_square(const Position& p, int32_t colour) { return p.square[slot_of(colour, SLOT_KING)]; }
// The square holds one of the colour's pawn slots.
bool pawn_slot_on(const Position& p, int32_t colour, int32_t sq) {
  const int32_t slot = p.board[sq] - colour * BLACK_SLOT_OFFSET;
  return slot >= SLOT_FIRST_PAWN && slot < SLOT_FIRST_PAWN + 8;
}

// ---------------------------------------------------------------------------
// Opening and middlegame terms.

// Phases 0-1: the queen out before two of the minor pieces, worse the more
// enemy pieces can chase it. To S.
constexpr int32_t EARLY_QUEEN_PER_ENEMY_PIECE = 12;
constexpr int32_t MINOR_PIECES_AT_HOME_FOR_EARLY_QUEEN = 2;

template <int32_t Us>
int32_t early_queen(const Position& p) {
  const int32_t queen = slot_of(Us, SLOT_QUEEN);
  if (!on_board(p, queen)) return 0;
  int32_t at_home = 0;
  const std::array<std::array<int32_t, 2>, 4> homes = {
      {{SLOT_KING_KNIGHT, G1}, {SLOT_QUEEN_KNIGHT, B1}, {SLOT_KING_BISHOP, F1}, {SLOT_QUEEN_BISHOP, C1}}};
  for (const auto& [slot, sq] : homes)
    if (p.square[slot_of(Us, slot)] == relative(Us, sq)) ++at_home;
  // Off its first two ranks.
  if (at_home < MINOR_PIECES_AT_HOME_FOR_EARLY_QUEEN || relative(Us, p.square[queen]) <= H2) return 0;
  return -EARLY_QUEEN_PER_ENEMY_PIECE * p.piece_count[other(Us)];
}

// Phases 0-2: castled, or the rights lost without castling. To P.
constexpr int32_t CASTLED_KING_SIDE = 75;
constexpr int32_t CASTLED_QUEEN_SIDE = 45;
constexpr int32_t LOST_KING_SIDE = -37;
constexpr int32_t LOST_QUEEN_SIDE = -22;

template <int32_t Us>
int32_t castling(const Position& p) {
  const int32_t king_side = p.castling[king_side_state(Us)];
  const int32_t queen_side = p.castling[queen_side_state(Us)];
  if (king_side == CASTLING_ALLOWED && queen_side == CASTLING_ALLOWED) return 0;
  if (king_side == CASTLING_DONE) return CASTLED_KING_SIDE;
  if (queen_side == CASTLING_DONE) return CASTLED_QUEEN_SIDE;
  int32_t score = 0;
  if (king_side == CASTLING_LOST) score += LOST_KING_SIDE;
  if (queen_side == CASTLING_LOST) score += LOST_QUEEN_SIDE;
  return score;
}

// Phases 0-2: the king's bishop fianchettoed in front of the king. To P.
constexpr int32_t FIANCHETTO = 15;

template <int32_t Us>
int32_t fianchetto(const Position& p) {
  const int32_t g2 = relative(Us, G2);
  if (p.square[slot_of(Us, SLOT_KING_BISHOP)] == g2 && pawn_slot_on(p, Us, relative(Us, G3)) &&
      dist(king_square(p, Us), g2) == 1)
    return FIANCHETTO;
  return 0;
}

// Phases 0-2: the king walking up the board while the enemy queen and at
// least four enemy pieces are about. To S.
constexpr int32_t KING_ADVANCE_PER_RANK = 10;
constexpr int32_t ATTACKING_FORCE = 4;

template <int32_t Us>
int32_t king_off_back_rank(const Position& p) {
  const int32_t them = other(Us);
  if (!on_board(p, slot_of(them, SLOT_QUEEN)) || p.piece_count[them] < ATTACKING_FORCE) return 0;
  return -KING_ADVANCE_PER_RANK * relative_rank(Us, king_square(p, Us));
}

// ---------------------------------------------------------------------------
// Rooks and bishops, phases 1-3.

constexpr int32_t CONNECTED_ROOKS = 40;
constexpr int32_t BISHOP_PAIR = 60;

// The two rooks of the initial set see each other along a rank or a file:
// returns the absolute step between them, or 0.
template <int32_t Us>
int32_t rook_line(const Position& p) {
  const int32_t a = p.square[slot_of(Us, SLOT_QUEEN_ROOK)];
  const int32_t b = p.square[slot_of(Us, SLOT_KING_ROOK)];
  if (a < 0 || b < 0) return 0;
  const int32_t step = direction_table[a][b];
  if (direction_kind[std::abs(step)] != DIRECTION_ORTHOGONAL) return 0;
  for (int32_t sq = a + step; sq != b; sq += step)
    if (p.board[sq] != EMPTY) return 0;
  return std::abs(step);
}

template <int32_t Us>
int32_t bishop_pair(const Position& p) {
  return on_board(p, slot_of(Us, SLOT_QUEEN_BISHOP)) && on_board(p, slot_of(Us, SLOT_KING_BISHOP)) ? BISHOP_PAIR : 0;
}

// Phases 2-3: queen and rooks of the initial set on the enemy's two back
// ranks.
constexpr int32_t HEAVY_PIECE_ADVANCED = 50;

template <int32_t Us>
int32_t heavy_pieces_advanced(const Position& p) {
  int32_t score = 0;
  for (int32_t slot : {SLOT_QUEEN_ROOK, SLOT_KING_ROOK, SLOT_QUEEN}) {
    const int32_t sq = p.square[slot_of(Us, slot)];
    if (sq >= 0 && relative_rank(Us, sq) >= 6) score += HEAVY_PIECE_ADVANCED;
  }
  return score;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pawn lookups along a file.

int32_t first_white_pawn_on_file(const Position& p, int32_t square) {
  if ((p.pawn_files[WHITE] & (1 << file_of(square))) == 0) return -1;
  for (int32_t sq = square; sq <= 55; sq += 8)
    if (p.type[p.board[sq]] == WHITE_PAWN) return sq;
  return -1;
}

int32_t first_black_pawn_on_file(const Position& p, int32_t square) {
  if ((p.pawn_files[BLACK] & (1 << file_of(square))) == 0) return -1;
  for (int32_t sq = square; sq > 7; sq -= 8)
    if (p.type[p.board[sq]] == BLACK_PAWN) return sq;
  return -1;
}

bool file_has_no_pawns(const Position& p, int32_t square) {
  return ((p.pawn_files[WHITE] | p.pawn_files[BLACK]) & (1 << file_of(square))) == 0;
}

namespace {

// ---------------------------------------------------------------------------
// King safety: a shelter value per king that grows with its weakness, and
// the pressure of the enemy pieces near it.

constexpr std::array<int32_t, 8> queen_tropism = {4, 4, 4, 2, 1, 0, 0, 0};
constexpr std::array<int32_t, 8> piece_tropism = {3, 3, 3, 2, 1, 0, 0, 0};

constexpr int32_t KING_SAFETY_MIN_PIECE_MATERIAL = 5800;
constexpr int32_t KING_SAFETY_MIN_PAWNS = 3;
// Shield pawn on its home square, one or two ranks up, missing (open file,
// or half-open), or anywhere else.
constexpr int32_t SHIELD_AT_HOME = 0;
constexpr int32_t SHIELD_ONE_UP = 2;
constexpr int32_t SHIELD_TWO_UP = 3;
constexpr int32_t SHIELD_FILE_OPEN = 10;
constexpr int32_t SHIELD_FILE_HALF_OPEN = 8;
constexpr int32_t SHIELD_FAR = 5;
// A weak shelter after castling there: worse still while the enemy king has
// not castled to the same wing (its pawns are free to storm).
constexpr int32_t WEAK_SHELTER = 10;
constexpr int32_t CASTLED_INTO_WEAKNESS = 2;
constexpr int32_t ENEMY_FREE_TO_STORM = 1;
constexpr int32_t FIANCHETTO_SHELTER = 4;
constexpr int32_t OPEN_CENTRE_FILE = 10;
constexpr int32_t MAX_SHELTER = 25;

// The squares of a file from the second to the seventh rank: where the
// shield pawn lookups of first_white_pawn_on_file and its twin go.
constexpr SquareSet inner_file(int32_t file) { return (FILE_A_SQUARES << file) & 0x00FFFFFFFFFFFF00ull; }

// first_white_pawn_on_file or first_black_pawn_on_file from a home square
// on the colour's second rank, from the colour's pawns as a set.
template <int32_t Us>
int32_t first_own_pawn_from_home(const Position& p, SquareSet own_pawns, int32_t home) {
  const int32_t file = file_of(home);
  if ((p.pawn_files[Us] & (1 << file)) == 0) return -1;
  const SquareSet on_file = own_pawns & inner_file(file);
  if (on_file == 0) return -1;
  return Us == WHITE ? lowest_square(on_file) : highest_square_one_per_rank(on_file);
}

template <int32_t Us, bool KingWing>
int32_t shelter_on_wing(const Position& p, SquareSet own_pawns, int32_t king) {
  constexpr int32_t them = other(Us);
  constexpr int32_t forward = Us == WHITE ? 8 : -8;
  using Three = std::array<int32_t, 3>;
  constexpr Three shield = KingWing ? Three{F2, G2, H2} : Three{C2, B2, A2};

  int32_t m = 0;
  for (int32_t white_home : shield) {
    const int32_t home = relative(Us, white_home);
    const int32_t q = first_own_pawn_from_home<Us>(p, own_pawns, home);
    if (q == home)
      m += SHIELD_AT_HOME;
    else if (q == home + forward)
      m += SHIELD_ONE_UP;
    else if (q == home + 2 * forward)
      m += SHIELD_TWO_UP;
    else if (q == -1)
      m += file_has_no_pawns(p, home) ? SHIELD_FILE_OPEN : SHIELD_FILE_HALF_OPEN;
    else
      m += SHIELD_FAR;
  }

  constexpr int32_t own_wing_state = KingWing ? king_side_state(Us) : queen_side_state(Us);
  constexpr int32_t enemy_wing_state = KingWing ? king_side_state(them) : queen_side_state(them);
  if (m >= WEAK_SHELTER && p.castling[own_wing_state] == CASTLING_DONE) {
    m += CASTLED_INTO_WEAKNESS;
    if (p.castling[enemy_wing_state] != CASTLING_DONE) m += ENEMY_FREE_TO_STORM;
  }

  // Once the king can no longer castle to either side.
  if (p.castling[king_side_state(Us)] != CASTLING_ALLOWED && p.castling[queen_side_state(Us)] != CASTLING_ALLOWED) {
    // A fianchetto in front of the king makes up for the moved shield pawn.
    constexpr int32_t knight_pawn = slot_of(Us, KingWing ? SLOT_FIRST_PAWN + 6 : SLOT_FIRST_PAWN + 1);
    constexpr int32_t bishop = slot_of(Us, KingWing ? SLOT_KING_BISHOP : SLOT_QUEEN_BISHOP);
    constexpr int32_t pawn_square = relative(Us, KingWing ? G3 : B3);
    constexpr int32_t corner = relative(Us, KingWing ? G2 : B2);
    constexpr Three bishop_squares = KingWing ? Three{F1, H1, G2} : Three{A1, C1, B2};
    const int32_t bishop_square = p.square[bishop];
    const bool bishop_placed = bishop_square == relative(Us, bishop_squares[0]) ||
                               bishop_square == relative(Us, bishop_squares[1]) ||
                               bishop_square == relative(Us, bishop_squares[2]);
    if (p.square[knight_pawn] == pawn_square && dist(king, corner) == 1 && bishop_placed) m -= FIANCHETTO_SHELTER;
    // A king left in the middle of open centre files.
    if (file_of(king) == (KingWing ? 4 : 3))
      for (int32_t centre_file : {D1, E1})
        if (file_has_no_pawns(p, centre_file)) m += OPEN_CENTRE_FILE;
  }
  return m;
}

template <int32_t Us>
int32_t shelter(const Position& p, SquareSet own_pawns) {
  const int32_t king = king_square(p, Us);
  // The wing of files e-h, or of files a-d.
  return file_of(king) >= 4 ? shelter_on_wing<Us, true>(p, own_pawns, king)
                            : shelter_on_wing<Us, false>(p, own_pawns, king);
}

// The tropism of a man on square s to a king on square k, by [k][s + 1]; the
// entry for s = -1, a slot off the board, is 0.
using TropismTable = std::array<std::array<int8_t, 65>, 64>;
constexpr TropismTable build_tropism(const std::array<int32_t, 8>& by_distance) {
  TropismTable table{};
  for (int32_t k = 0; k < 64; ++k)
    for (int32_t s = 0; s < 64; ++s) {
      const int32_t files = file_of(k) > file_of(s) ? file_of(k) - file_of(s) : file_of(s) - file_of(k);
      const int32_t ranks = rank_of(k) > rank_of(s) ? rank_of(k) - rank_of(s) : rank_of(s) - rank_of(k);
      table[k][s + 1] = static_cast<int8_t>(by_distance[files > ranks ? files : ranks]);
    }
  return table;
}
constexpr TropismTable QUEEN_TROPISM = build_tropism(queen_tropism);
constexpr TropismTable PIECE_TROPISM = build_tropism(piece_tropism);

// The closeness of the colour's queen and minor and major pieces of the
// initial set to the enemy king.
template <int32_t Us>
int32_t pressure(const Position& p) {
  // Read through pointers to entry 1, so that a square needs no addition.
  const int8_t* queen = QUEEN_TROPISM[king_square(p, other(Us))].data() + 1;
  const int8_t* piece = PIECE_TROPISM[king_square(p, other(Us))].data() + 1;
  int32_t u = queen[scalar(p.square[slot_of(Us, SLOT_QUEEN)])];
  for (int32_t slot = SLOT_QUEEN_ROOK; slot <= SLOT_KING_KNIGHT; ++slot)
    u += piece[scalar(p.square[slot_of(Us, slot)])];
  return u;
}

bool king_safety_applies(const Position& p) {
  for (int32_t colour = WHITE; colour <= BLACK; ++colour)
    if (p.piece_material[colour] >= KING_SAFETY_MIN_PIECE_MATERIAL && p.pawn_count[colour] >= KING_SAFETY_MIN_PAWNS)
      return true;
  return false;
}

[[gnu::always_inline]] inline int32_t king_safety(const Position& p, const Occupancy& occupancy) {
  const int32_t m = std::min(shelter<WHITE>(p, occupancy.pawns[WHITE]), MAX_SHELTER);
  const int32_t r = std::min(shelter<BLACK>(p, occupancy.pawns[BLACK]), MAX_SHELTER);
  const int32_t u = pressure<WHITE>(p);
  const int32_t e = pressure<BLACK>(p);
  return ((r * p.piece_count[WHITE] - m * p.piece_count[BLACK]) * 3 + u * r - e * m) / 2;
}

// ---------------------------------------------------------------------------
// Material balance terms.

// Ahead in material: trade pieces, keep pawns.
constexpr int32_t TRADE_MIN_LEAD = 400;
constexpr int32_t TRADE_MAX_PAWN_DEFICIT = 200;
constexpr int32_t TRADE_UNIT = 40;

int32_t trading(const Position& p, int32_t M, int32_t L, const std::array<int32_t, 4>& root_counts) {
  const int32_t white_pieces = p.piece_count[WHITE];
  const int32_t black_pieces = p.piece_count[BLACK];
  if (M >= TRADE_MIN_LEAD && L >= -TRADE_MAX_PAWN_DEFICIT && black_pieces < root_counts[ROOT_BLACK_PIECES])
    return TRADE_UNIT *
           (p.pawn_count[WHITE] + 2 * (root_counts[ROOT_BLACK_PIECES] - black_pieces) - root_counts[ROOT_WHITE_PAWNS]);
  if (M <= -TRADE_MIN_LEAD && L <= TRADE_MAX_PAWN_DEFICIT && white_pieces < root_counts[ROOT_WHITE_PIECES])
    return TRADE_UNIT *
           (2 * (white_pieces - root_counts[ROOT_WHITE_PIECES]) - p.pawn_count[BLACK] + root_counts[ROOT_BLACK_PAWNS]);
  return 0;
}

// Plies spent with a material deficit that a capture later made good: the
// search records them in copy-make.
constexpr int32_t DEFICIT_PLY_WEIGHT = 32;

// ---------------------------------------------------------------------------
// Phase 3 endgame knowledge.

constexpr int32_t LONE_PAWN_KING_DISTANCE = 16;
constexpr int32_t ROOK_PAWN_RIGHT_BISHOP = 80;
constexpr int32_t PAWNS_ON_BOTH_WINGS_KINGS = 16;
constexpr int32_t BISHOP_IN_ENDING = 80;
constexpr int32_t A_FILE = 1 << 0;
constexpr int32_t H_FILE = 1 << 7;
constexpr int32_t A_OR_B_FILE = 0x03;
constexpr int32_t G_OR_H_FILE = 0xC0;

int32_t first_square_of(const Position& p, int32_t first_slot) {
  for (int32_t slot = first_slot; slot < first_slot + 8; ++slot)
    if (on_board(p, slot)) return p.square[slot];
  return -1;
}

int32_t endgame_terms(const Position& p, int32_t M) {
  const int32_t K = king_square(p, WHITE);
  const int32_t k = king_square(p, BLACK);
  const int32_t white_files = p.pawn_files[WHITE];
  const int32_t black_files = p.pawn_files[BLACK];
  int32_t P = 0;

  // One pawn against none: the kings race to it.
  int32_t lone = -1;
  if (p.pawn_count[WHITE] == 1 && p.pawn_count[BLACK] == 0)
    lone = first_square_of(p, SLOT_FIRST_PAWN);
  else if (p.pawn_count[BLACK] == 1 && p.pawn_count[WHITE] == 0)
    lone = first_square_of(p, SLOT_FIRST_PAWN + BLACK_SLOT_OFFSET);
  if (lone >= 0) P += LONE_PAWN_KING_DISTANCE * (dist(k, lone) - dist(K, lone));

  // A rook pawn with the bishop that controls its promotion square.
  // (a8 and h1 are light, h8 and a1 dark.)
  if (on_board(p, WHITE_LIGHT_BISHOP) && (white_files & A_FILE) != 0 && (black_files & A_OR_B_FILE) == 0)
    P += ROOK_PAWN_RIGHT_BISHOP;
  if (on_board(p, WHITE_DARK_BISHOP) && (white_files & H_FILE) != 0 && (black_files & G_OR_H_FILE) == 0)
    P += ROOK_PAWN_RIGHT_BISHOP;
  if (on_board(p, BLACK_DARK_BISHOP) && (black_files & A_FILE) != 0 && (white_files & A_OR_B_FILE) == 0)
    P -= ROOK_PAWN_RIGHT_BISHOP;
  if (on_board(p, BLACK_LIGHT_BISHOP) && (black_files & H_FILE) != 0 && (white_files & G_OR_H_FILE) == 0)
    P -= ROOK_PAWN_RIGHT_BISHOP;

  // One piece each: with pawns on both wings the side behind wants the kings
  // close; bishops of the initial set do well in such endings.
  if (p.piece_count[WHITE] == 1 && p.piece_count[BLACK] == 1) {
    if (M != 0 && (white_files & A_OR_B_FILE) != 0 && (black_files & A_OR_B_FILE) != 0 &&
        (white_files & G_OR_H_FILE) != 0 && (black_files & G_OR_H_FILE) != 0)
      P += (7 - dist(K, k)) * (M <= 0 ? PAWNS_ON_BOTH_WINGS_KINGS : -PAWNS_ON_BOTH_WINGS_KINGS);
    P += BISHOP_IN_ENDING * (on_board(p, WHITE_DARK_BISHOP) + on_board(p, WHITE_LIGHT_BISHOP) -
                             on_board(p, BLACK_LIGHT_BISHOP) - on_board(p, BLACK_DARK_BISHOP));
  }
  return P;
}

// ---------------------------------------------------------------------------
// Pawnless endings (phase 5).

int32_t edge(int32_t sq) {
  return std::min({file_of(sq), 7 - file_of(sq), rank_of(sq), 7 - rank_of(sq)});
}
int32_t corner(int32_t sq) { return std::min({dist(sq, A1), dist(sq, H1), dist(sq, A8), dist(sq, H8)}); }
// The nearer corner of the bishop's colour: h1 and a8 are light, h8 and a1
// dark.
int32_t colour_corner(int32_t sq, bool light) {
  return light ? std::min(dist(sq, H1), dist(sq, A8)) : std::min(dist(sq, H8), dist(sq, A1));
}

struct PieceTally {
  std::array<int32_t, 5> of_type{};  // indexed by KING..KNIGHT; KING stays 0
  int32_t heavy() const { return of_type[QUEEN] + of_type[ROOK]; }
  int32_t total() const { return of_type[QUEEN] + of_type[ROOK] + of_type[BISHOP] + of_type[KNIGHT]; }
};

// ---------------------------------------------------------------------------
// Draw caps: a side without pawns that cannot mate scores at most a draw.

template <int32_t Us>
bool cannot_mate(const Position& p) {
  const int32_t pieces = p.piece_count[Us];
  if (p.pawn_count[Us] != 0 || pieces > 2) return false;
  const bool knight_a = on_board(p, slot_of(Us, SLOT_QUEEN_KNIGHT));
  const bool knight_b = on_board(p, slot_of(Us, SLOT_KING_KNIGHT));
  const bool bishop_a = on_board(p, slot_of(Us, SLOT_QUEEN_BISHOP));
  const bool bishop_b = on_board(p, slot_of(Us, SLOT_KING_BISHOP));
  if (pieces == 0) return true;
  if (pieces == 2) return knight_a && knight_b;
  return knight_a || knight_b || (bishop_a != bishop_b);
}

// T = M + (L + B + P + S) * 5 / 4.
constexpr int32_t TERM_SCALE_NUMERATOR = 5;
constexpr int32_t TERM_SCALE_DENOMINATOR = 4;

}  // namespace

int32_t evaluate_pawnless_ending(const Position& p, int32_t draw_for_white) {
  std::array<PieceTally, 2> tally{};
  // Every slot of a colour but its king's.
  for (int32_t colour = WHITE; colour <= BLACK; ++colour)
    for (int32_t slot = colour * BLACK_SLOT_OFFSET + 1; slot < (colour + 1) * BLACK_SLOT_OFFSET; ++slot) {
      if (!on_board(p, slot)) continue;
      const int32_t t = p.type[slot];
      if (t >= QUEEN && t <= KNIGHT) ++tally[colour].of_type[t];
    }
  const int32_t n = tally[WHITE].total() + tally[BLACK].total();
  const auto lone_minor = [&] {
    for (const PieceTally& side : tally)
      if (side.of_type[BISHOP] + side.of_type[KNIGHT] == 1 && side.total() == 1) return true;
    return false;
  };
  const bool two_knights = tally[WHITE].of_type[KNIGHT] == 2 || tally[BLACK].of_type[KNIGHT] == 2;
  if (n == 0 || (n == 1 && lone_minor()) || (n == 2 && two_knights)) return draw_for_white;

  const int32_t R = p.material;
  const int32_t K = king_square(p, WHITE);
  const int32_t k = king_square(p, BLACK);
  const int32_t d = dist(K, k);
  // The stronger side drives the bare king to the edge, or to a corner (the
  // bishop's colour for bishop and knight), with its own king close by.
  if (R > 0) {
    const PieceTally& w = tally[WHITE];
    if (w.heavy() >= 2) return R - 2 * edge(k);
    if (w.heavy() == 1) return R - d - 2 * edge(k);
    if (w.of_type[BISHOP] == 2) return R - d - 2 * corner(k);
    if (w.of_type[BISHOP] == 1 && w.of_type[KNIGHT] >= 1)
      return R - d - 2 * colour_corner(k, on_board(p, WHITE_LIGHT_BISHOP));
    return R;
  }
  if (R == 0) return 0;
  const PieceTally& b = tally[BLACK];
  if (b.heavy() >= 2) return R + 2 * edge(K);
  if (b.heavy() == 1) return R + d + 2 * edge(K);
  if (b.of_type[BISHOP] == 2) return R + d + 2 * corner(K);
  if (b.of_type[BISHOP] == 1 && b.of_type[KNIGHT] >= 1)
    return R + d + 2 * colour_corner(K, on_board(p, BLACK_LIGHT_BISHOP));
  return R;
}

int32_t score_for_side(int32_t white_score, int32_t side) {
  // C++ keeps the sign of the dividend in %, so this moves towards zero.
  const int32_t T = white_score - white_score % 3;
  return side == WHITE ? T : -T;
}

namespace {

// The whole evaluation into terms. Inlined into both evaluate_terms and
// evaluate, so that evaluate, which the search calls, keeps its terms in
// registers and drops those it does not return.
// sets: the men as sets where the caller keeps them, else null.
[[gnu::always_inline]] inline void evaluate_into(int32_t side, Position& p, const BoardSets* sets, const EvalContext& context,
                                                 EvalTerms& terms) {
  int32_t M = p.material;
  int32_t S = p.piece_square;
  int32_t P = 0;
  int32_t L = 0;
  int32_t B = 0;
  const int32_t phase = compute_phase(p);

  P += patterns::score_tables_of_phase(p, phase);
  if (phase <= PHASE_MIDDLEGAME) S += early_queen<WHITE>(p) - early_queen<BLACK>(p);
  if (phase <= PHASE_LATE_MIDDLEGAME) {
    P += castling<WHITE>(p) - castling<BLACK>(p);
    P += fianchetto<WHITE>(p) - fianchetto<BLACK>(p);
    S += king_off_back_rank<WHITE>(p) - king_off_back_rank<BLACK>(p);
  }

  int32_t white_rook_line = 0;
  int32_t black_rook_line = 0;
  if (phase >= PHASE_MIDDLEGAME && phase <= PHASE_ENDGAME) {
    white_rook_line = rook_line<WHITE>(p);
    black_rook_line = rook_line<BLACK>(p);
    if (white_rook_line != 0) P += CONNECTED_ROOKS;
    if (black_rook_line != 0) P -= CONNECTED_ROOKS;
    P += bishop_pair<WHITE>(p) - bishop_pair<BLACK>(p);
  }
  if (phase >= PHASE_LATE_MIDDLEGAME && phase <= PHASE_ENDGAME) {
    P += heavy_pieces_advanced<WHITE>(p) - heavy_pieces_advanced<BLACK>(p);
  }

  // The men as sets, for the terms that walk the board.
  const bool safety = king_safety_applies(p);
  const bool with_sets = safety || phase <= PHASE_LATE_MIDDLEGAME;
  const Occupancy occupancy = !with_sets ? Occupancy{} : sets != nullptr ? occupancy_of(p, *sets) : occupancy_of(p);

  if (safety) P += king_safety(p, occupancy);
  if (phase <= PHASE_PAWN_ENDING)
    L = with_sets ? evaluate_pawns(p, side, context.pawn_hash, occupancy.pawn_slots)
                  : evaluate_pawns(p, side, context.pawn_hash);
  P += trading(p, M, L, context.tables->counts);
  P += DEFICIT_PLY_WEIGHT * (p.black_deficit_plies - p.white_deficit_plies);

  switch (phase) {
    case PHASE_OPENING:
    case PHASE_MIDDLEGAME:
    case PHASE_LATE_MIDDLEGAME:
      B = mobility_of(p, occupancy, white_rook_line, black_rook_line);
      L += L / 4;
      S += S / 4;
      break;
    case PHASE_ENDGAME:
      P += endgame_terms(p, M);
      L += L / 4;
      break;
    case PHASE_PAWN_ENDING:
      break;
    default:  // PHASE_PAWNLESS
      M = evaluate_pawnless_ending(p, context.draw_for_white);
      S = 0;
      P = 0;
      break;
  }

  int32_t T = M + (L + B + P + S) * TERM_SCALE_NUMERATOR / TERM_SCALE_DENOMINATOR;
  terms.total = T;
  const int32_t D = context.draw_for_white;
  if (cannot_mate<WHITE>(p)) T = std::min(T, D);
  if (cannot_mate<BLACK>(p)) T = std::max(T, D);

  terms.phase = phase;
  terms.material = M;
  terms.piece_square = S;
  terms.patterns = P;
  terms.pawns = L;
  terms.mobility = B;
  terms.capped = T;
}

}  // namespace

EvalTerms evaluate_terms(int32_t side, Position& p, const EvalContext& context) {
  EvalTerms terms;
  evaluate_into(side, p, nullptr, context, terms);
  return terms;
}

int32_t evaluate(int32_t side, Position& p, const EvalContext& context) {
  EvalTerms terms;
  evaluate_into(side, p, nullptr, context, terms);
  return score_for_side(terms.capped, side);
}

int32_t evaluate(int32_t side, Position& p, const BoardSets& sets, const EvalContext& context) {
  EvalTerms terms;
  evaluate_into(side, p, &sets, context, terms);
  return score_for_side(terms.capped, side);
}
