// Move generation and ordering inside the search. Lists are runs of Move
// words ended by 0; a scoring pass writes an unsigned 16-bit ordering score
// into each word's upper half. Each generator and ordering is one template
// on the colour of the side to move; search_white uses the WHITE
// instantiations and search_black the BLACK ones.
#pragma once

#include <cstdint>

#ifdef __SSE4_1__
#include <smmintrin.h>
#endif

#include "board/attacks.h"
#include "board/position.h"
#include "search/ordering_tables.h"

// All pseudo-legal moves of side Us, upper halves 0. sets: the men of p as
// sets of squares; incoming is the opponent's last move (it decides en
// passant). Returns the end (the 0).
template <int32_t Us>
Move* generate_moves(const Position& p, const BoardSets& sets, Move incoming, Move* list);

// The quiescence list of side Us, already scored: captures by every man and
// queen promotions with or without capture; no en passant, no other
// promotions. sets: the men of p as sets of squares. Returns the end (the 0).
template <int32_t Us>
Move* generate_captures(const Position& p, const BoardSets& sets, Move* list);

// What select_frontier_moves keeps of the full list when quiet moves are not
// allowed, made at once from p without the full list: queen promotions,
// captures and en passant, scored and in the same order. sets: the men of p.
template <int32_t Us>
Move* generate_frontier_captures(const Position& p, const BoardSets& sets, Move hash_move, Move incoming, Move* list,
                                 const OrderingTables& ordering);

// Keeps, scored, the moves worth searching one or two plies from the
// horizon: queen promotions, captures, en passant, and (when quiet_allowed)
// the quiet moves that approach or line up on the enemy king. The kept
// moves are compacted in place. Returns the end (the 0).
template <int32_t Us>
Move* select_frontier_moves(Move* list, Move hash_move, Move incoming, bool quiet_allowed, const Position& p,
                            const OrderingTables& ordering);

// Scores every move of the list for a full-width node: hash move, then
// promotions, captures, the counter-move, the killers of p.ply and the
// history counters of `ordering` (whose history shift it sets). sets: the
// men of p as sets of squares.
template <int32_t Us>
void order_moves(Move* list, Move hash_move, Move incoming, const Position& p, const BoardSets& sets,
                 OrderingTables& ordering);

// Swaps the entry with the highest score (compared unsigned; the earliest
// among equals) among at[0] ... end[-1] into at[0], and returns it.
inline Move next_best(Move* at, Move* end) {
  Move* best = at;
#ifdef __SSE4_1__
  // Eight entries at a time: with the scores turned upside down, the lowest
  // of eight words and the first place that holds it (PHMINPOSUW) are the
  // highest score and its first place; a later group must do better. The
  // last group ends at the end and may overlap the one before, whose
  // entries then cannot do better than themselves.
  if (end - at >= 8) {
    uint32_t best_key = 0x10000;
    for (Move* group = at;;) {
      const __m128i low = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(group)), 16);
      const __m128i high = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(group + 4)), 16);
      const __m128i keys = _mm_xor_si128(_mm_packus_epi32(low, high), _mm_set1_epi16(-1));
      const uint32_t found = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(keys)));
      if ((found & 0xFFFF) < best_key) {
        best_key = found & 0xFFFF;
        best = group + (found >> 16);
      }
      if (end - group <= 8) break;
      group = end - group >= 16 ? group + 8 : end - 8;
    }
    const Move chosen = *best;
    *best = *at;
    *at = chosen;
    return chosen;
  }
#endif
  uint32_t best_score = *at >> 16;
  for (Move* m = at + 1; m != end; ++m)
    if ((*m >> 16) > best_score) {
      best = m;
      best_score = *m >> 16;
    }
  const Move chosen = *best;
  *best = *at;
  *at = chosen;
  return chosen;
}
