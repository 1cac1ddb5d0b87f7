// The static evaluation: the score of a Position for the side to move, in
// score units of 400 to a pawn.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/pawn_hash.h"
#include "eval/root_preparation.h"

// The accumulators of one evaluation, White's point of view, as they enter
// the final sum: M + (L + B + P + S) * 5 / 4.
struct EvalTerms {
  int32_t phase = 0;
  int32_t material = 0;      // M
  int32_t piece_square = 0;  // S
  int32_t patterns = 0;      // P
  int32_t pawns = 0;         // L
  int32_t mobility = 0;      // B
  int32_t total = 0;         // the sum before the draw caps
  int32_t capped = 0;        // the sum after the draw caps
};

// What an evaluation reads besides the Position: the tables of its search's
// root preparation, the pawn hash table of its search thread (none: the
// pawn structure is computed uncached) and the value of a draw in White's
// terms.
struct EvalContext {
  const RootTables* tables = nullptr;
  PawnHashTable* pawn_hash = nullptr;
  int32_t draw_for_white = 0;
};

// The value of a draw in White's terms: draw_score when the search root has
// White to move, -draw_score when it has Black.
constexpr int32_t draw_score_for_white(int32_t draw_score, int32_t root_side) {
  return root_side == 0 ? draw_score : -draw_score;
}

// Computes every term of the evaluation; writes the Position's phase and
// may read and write the pawn hash table. side: 0 White to move, 1 Black.
EvalTerms evaluate_terms(int32_t side, Position& position, const EvalContext& context);

// The score for the side to move.
int32_t evaluate(int32_t side, Position& position, const EvalContext& context);

// The same from the men as sets besides the Position, as the search keeps
// them, which spares building them again.
struct BoardSets;
int32_t evaluate(int32_t side, Position& position, const BoardSets& sets, const EvalContext& context);

// The last step of evaluate: White's score moved towards zero to a multiple
// of 3, then seen from the side to move.
int32_t score_for_side(int32_t white_score, int32_t side);

// The score of a pawnless ending (phase 5), White's point of view, with a
// draw worth draw_for_white.
int32_t evaluate_pawnless_ending(const Position& position, int32_t draw_for_white);

// The first square from `square` up the file (while the square is at most
// 55) holding a white pawn, or -1; -1 at once when White has no pawn on
// that file.
int32_t first_white_pawn_on_file(const Position& position, int32_t square);
// The twin going down the file while the square is above 7.
int32_t first_black_pawn_on_file(const Position& position, int32_t square);
// Neither colour has a pawn on the file of `square`.
bool file_has_no_pawns(const Position& position, int32_t square);
