#include "search/eval_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifdef TREVASK_POSITION_CHECKS
#include <cstdio>
#include <cstdlib>
#endif

#include "eval/evaluate.h"
#include "eval/root_preparation.h"
#include "platform/large_table.h"

namespace {

// The part of the key a position reaches the cache with: its hash key, the
// side to move, and whether it is still in the opening phase (which the
// evaluation keeps only for a position that has not left it).
inline uint64_t cache_key(const Position& p, int32_t side) {
  const uint64_t key = p.hash_key[0] | (uint64_t{p.hash_key[1]} << 32);
  return key ^ static_cast<uint64_t>(side) ^ (p.phase == PHASE_OPENING ? 2u : 0u);
}

// The slots' squares and the castling states a byte each (-1 becomes 0xFF).
struct PackedMen {
  alignas(16) uint8_t squares[32];
  uint32_t castling;
};

inline void pack_men(const Position& p, PackedMen& packed) {
#if defined(__SSE2__)
  const auto* s = reinterpret_cast<const __m128i*>(p.square);
  for (int32_t half = 0; half < 2; ++half) {
    const __m128i a = _mm_packs_epi32(_mm_loadu_si128(s + 4 * half), _mm_loadu_si128(s + 4 * half + 1));
    const __m128i b = _mm_packs_epi32(_mm_loadu_si128(s + 4 * half + 2), _mm_loadu_si128(s + 4 * half + 3));
    _mm_store_si128(reinterpret_cast<__m128i*>(packed.squares) + half, _mm_packs_epi16(a, b));
  }
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.castling));
  const __m128i c16 = _mm_packs_epi32(c, c);
  packed.castling = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi16(c16, c16)));
#else
  for (int32_t slot = 0; slot < 32; ++slot) packed.squares[slot] = static_cast<uint8_t>(p.square[slot]);
  packed.castling = 0;
  for (int32_t i = 0; i < 4; ++i)
    packed.castling |= static_cast<uint32_t>(static_cast<uint8_t>(p.castling[i])) << (8 * i);
#endif
}

}  // namespace

// Probes land all over the cache's 512 KiB, which on small pages take 128
// address translations: it is given a huge page of its own. Should none be
// had, ordinary zeroed memory serves.
EvalCache::EvalCache() {
  constexpr size_t bytes = EVAL_CACHE_ENTRIES * sizeof(EvalCacheEntry);
  void* memory = hot_table_allocate_zeroed(bytes);
  if (memory == nullptr) memory = large_table_allocate_zeroed(bytes);
  // The search cannot run without its cache; running out of memory for it is
  // as fatal as for any other allocation.
  if (memory == nullptr) throw std::bad_alloc();
  entries_ = static_cast<EvalCacheEntry*>(memory);
}

EvalCache::~EvalCache() { large_table_free(entries_); }

void EvalCache::clear() { std::fill(entries_, entries_ + EVAL_CACHE_ENTRIES, EvalCacheEntry{}); }

int32_t EvalCache::evaluate(int32_t side, Position& p, const BoardSets& sets, const EvalContext& context) {
  EvalCacheEntry& entry = this->entry(p.hash_key[0], side);
  const uint64_t key = cache_key(p, side);
  PackedMen men;
  pack_men(p, men);
  const int32_t deficit = p.black_deficit_plies - p.white_deficit_plies;
  const int32_t draw = context.draw_for_white;
  const uint32_t epoch = context.tables->epoch;
  if (entry.key == key && entry.epoch == epoch && entry.deficit == deficit &&
      entry.castling == men.castling && entry.draw_score == draw &&
      std::memcmp(entry.squares, men.squares, sizeof men.squares) == 0) {
#ifdef TREVASK_POSITION_CHECKS
    // The checked builds make sure that a remembered score is the score.
    Position fresh = p;
    const int32_t score = ::evaluate(side, fresh, context);
    if (score != entry.score || fresh.phase != entry.phase) {
      std::fprintf(stderr, "evaluation cache: remembered %d (phase %d), evaluated %d (phase %d)\n", entry.score,
                   entry.phase, score, fresh.phase);
      std::abort();
    }
#endif
    ++hits_;
    p.phase = entry.phase;
    return entry.score;
  }
  const int32_t score = ::evaluate(side, p, sets, context);
  entry.key = key;
  std::memcpy(entry.squares, men.squares, sizeof men.squares);
  entry.castling = men.castling;
  entry.deficit = deficit;
  entry.draw_score = draw;
  entry.epoch = epoch;
  entry.score = score;
  entry.phase = p.phase;
  return score;
}
