// The pawn structure: doubled and backward pawns, the shape of the pawn
// files, passed pawns and their runs, king distance to the passers when few
// pieces are left, and exact rules for the endings of one pawn.
//
// The pawn hash table holds entries in pairs: the even index of a pair serves
// the position with White to move, the odd index the same pawns with Black
// to move. An entry is valid for any position with the same pawn key high
// word and the same piece counts; the king squares must match too unless
// both sides have more than two pieces, since only the terms for few pieces
// (passers against a bare side, king distance, single-pawn endings) look at
// the kings and the side to move.
#include "eval/pawns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "eval/bitboards.h"
#include "eval/pawn_hash.h"
#include "eval/root_preparation.h"
#include "board/start_tables.h"

namespace {

// Doubled pawns count twice a backward pawn; both in units of 15.
constexpr int32_t STRUCTURE_UNIT = 15;
constexpr int32_t DOUBLED_WEIGHT = 2;
// Weight of the file-shape score of pawn_file_table.
constexpr int32_t FILE_SHAPE_WEIGHT = 20;
// A passed pawn earns this per rank, less for every defending piece.
constexpr int32_t PASSER_PER_RANK = 40;
constexpr int32_t PASSER_LOSS_PER_DEFENDER = 5;
// A passer that the bare king cannot catch is nearly a queen.
constexpr int32_t UNSTOPPABLE_PER_RANK = 600;
// Passers matter against the kings only while a side has at most this many
// pieces; the same bound decides whether the pawn hash must match the kings.
constexpr int32_t FEW_PIECES = 2;
constexpr int32_t PASSER_KING_DISTANCE_WEIGHT = 2;
// King and one pawn against a king.
constexpr int32_t LONE_PAWN_WIN_BASE = 2000;
constexpr int32_t LONE_PAWN_WIN_PER_RANK = 266;
// The black pawn's win score: -(LONE_PAWN_WIN_BASE + LONE_PAWN_WIN_PER_RANK *
// (7 - I)) = LONE_PAWN_WIN_PER_RANK * I - BLACK_LONE_PAWN_WIN_OFFSET.
constexpr int32_t BLACK_LONE_PAWN_WIN_OFFSET = LONE_PAWN_WIN_BASE + 7 * LONE_PAWN_WIN_PER_RANK;
constexpr int32_t WINNING_KING_STANCE = 335;
// The kings face each other on one file with one rank between them.
constexpr int32_t OPPOSITION_GAP = 2;

// The per-file view of the pawns, said with sets. On each file, a colour's
// most advanced pawn decides about passers and its rearmost pawn about
// backward pawns. Squares "above" are towards the eighth rank.
constexpr SquareSet RANK_1_SQUARES = 0x00000000000000FFull;
constexpr SquareSet RANK_8_SQUARES = 0xFF00000000000000ull;
// The squares of the set and all above (below) them on their files.
constexpr SquareSet fill_up(SquareSet s) {
  s |= s << 8;
  s |= s << 16;
  return s | s << 32;
}
constexpr SquareSet fill_down(SquareSet s) {
  s |= s >> 8;
  s |= s >> 16;
  return s | s >> 32;
}
// The files of the set, bit f for file f, and the whole files of a mask.
constexpr uint32_t files_of(SquareSet s) {
  s |= s >> 32;
  s |= s >> 16;
  return static_cast<uint32_t>((s | s >> 8) & 0xFFu);
}
// The number of files in a mask.
constexpr std::array<uint8_t, 256> FILE_COUNT = [] {
  std::array<uint8_t, 256> counts{};
  for (uint32_t m = 0; m < 256; ++m) counts[m] = static_cast<uint8_t>(std::popcount(m));
  return counts;
}();
int32_t count_files(uint32_t files) { return FILE_COUNT[files]; }
constexpr SquareSet file_squares(uint32_t files) { return static_cast<SquareSet>(files) * 0x0101010101010101ull; }
// The squares beside those of the set, on the neighbouring files.
constexpr SquareSet beside(SquareSet s) { return ((s & ~FILE_H_SQUARES) << 1) | ((s & ~FILE_A_SQUARES) >> 1); }
// The files of a mask that have a neighbouring file in the mask.
constexpr uint32_t with_neighbour(uint32_t files) { return files & ((files << 1) | (files >> 1)); }

// Backward pawns: a file whose rearmost pawn stands lower (for Black:
// higher) than the rearmost pawn of every neighbouring file that has pawns,
// when there is such a file. The rearmost pawn of a file lags exactly when
// no pawn of the colour on a neighbouring file stands at its rank or behind.
int32_t white_backward_files(SquareSet white) {
  const SquareSet rearmost = white & ~(fill_up(white) << 8);
  const SquareSet level_or_behind = beside(fill_up(white));
  // At most one rearmost pawn on a file.
  return count_files(files_of(rearmost & ~level_or_behind & file_squares(with_neighbour(files_of(white)))));
}
int32_t black_backward_files(SquareSet black) {
  const SquareSet rearmost = black & ~(fill_down(black) >> 8);
  const SquareSet level_or_behind = beside(fill_down(black));
  return count_files(files_of(rearmost & ~level_or_behind & file_squares(with_neighbour(files_of(black)))));
}

// Passed pawns: the most advanced pawn of a file (off its first rank) with
// no enemy pawn ahead of it on its own file or on a neighbouring one.
SquareSet white_passed_pawns(SquareSet white, SquareSet black) {
  const SquareSet leading = white & ~(fill_down(white) >> 8) & ~RANK_1_SQUARES;
  const SquareSet below_black = fill_down(black) >> 8;
  return leading & ~below_black & ~beside(below_black);
}
SquareSet black_passed_pawns(SquareSet black, SquareSet white) {
  const SquareSet leading = black & ~(fill_up(black) << 8) & ~RANK_8_SQUARES;
  const SquareSet above_white = fill_up(white) << 8;
  return leading & ~above_white & ~beside(above_white);
}

// The outcome of scanning one colour's passed pawns: their score (positive
// for the passers' owner) and the passer square, -1 when there is no passer.
struct PasserScan {
  int32_t score = 0;
  int32_t highest = 0;    // highest advance of any passer
  int32_t last_file = -1;  // file of the last passer met from the a-file on
};

// One colour's passers (at most one on a file) from the a-file to the
// h-file; a passer's advance is how far it has come from its own side.
// stoppable(f, advance) tells whether the bare enemy king catches the
// passer; it is asked only when the enemy has no pieces.
template <int32_t Us, typename Stoppable>
PasserScan scan_passers(SquareSet passers, int32_t enemy_pieces, Stoppable stoppable) {
  PasserScan scan;
  if (passers == 0) return scan;
  const int32_t per_rank = PASSER_PER_RANK - PASSER_LOSS_PER_DEFENDER * enemy_pieces;
  int32_t run = 0;
  int32_t run_last = 0;
  int32_t previous = -2;
  auto close_run = [&] {
    if (run >= 2) scan.score += (run_last + run) * per_rank;
    run = 0;
  };
  for (uint32_t files = files_of(passers); files != 0; files &= files - 1) {
    const int32_t f = std::countr_zero(files);
    const int32_t rank = rank_of(lowest_square(passers & (FILE_A_SQUARES << f)));
    const int32_t advance = Us == WHITE ? rank : 7 - rank;
    // A file without a passer between ends the run.
    if (f != previous + 1) close_run();
    previous = f;
    if (enemy_pieces == 0 && !stoppable(f, advance))
      scan.score += advance * UNSTOPPABLE_PER_RANK;
    else
      scan.score += advance * per_rank;
    ++run;
    run_last = advance;
    scan.highest = std::max(scan.highest, advance);
    scan.last_file = f;
  }
  close_run();
  return scan;
}

int32_t first_pawn_square(const Position& p, int32_t first_slot) {
  for (int32_t slot = first_slot; slot < first_slot + 8; ++slot)
    if (p.square[slot] >= 0) return p.square[slot];
  return -1;
}

struct Kings {
  int32_t white;
  int32_t black;
  bool same_file() const { return file_of(white) == file_of(black); }
  // The black king stands two ranks above the white king.
  bool black_two_ranks_above() const { return rank_of(black) - rank_of(white) == OPPOSITION_GAP; }
};

// King and pawn against king, the pawn White's: either the black king is
// outside the pawn's square (a won race, returned at once) or points for the
// white king standing where it wins the key squares.
struct LonePawnResult {
  bool decided;
  int32_t score;
};

LonePawnResult white_lone_pawn(const Position& p, const Kings& k, int32_t side) {
  const int32_t pawn = first_pawn_square(p, SLOT_FIRST_PAWN);
  const int32_t J = rank_of(pawn);
  const int32_t t = side == BLACK ? 1 : 0;
  const int32_t kr = rank_of(k.black);
  const int32_t Kr = rank_of(k.white);
  if (kr < J - t || std::abs(file_of(k.black) - file_of(pawn)) > 7 - J + t)
    return {true, LONE_PAWN_WIN_BASE + LONE_PAWN_WIN_PER_RANK * J};
  const bool facing = k.same_file() && k.black_two_ranks_above();
  int32_t score = 0;
  if (J == 5 && facing) score += WINNING_KING_STANCE;
  if (J == 4 && Kr >= 5 && facing) score += WINNING_KING_STANCE;
  if (pawn < 32 && Kr > J && facing && side == BLACK) score += WINNING_KING_STANCE;
  return {false, score};
}

LonePawnResult black_lone_pawn(const Position& p, const Kings& k, int32_t side) {
  const int32_t pawn = first_pawn_square(p, SLOT_FIRST_PAWN + BLACK_SLOT_OFFSET);
  const int32_t I = rank_of(pawn);
  const int32_t u = side == WHITE ? 1 : 0;
  const int32_t kr = rank_of(k.black);
  const int32_t Kr = rank_of(k.white);
  if (Kr > I + u || std::abs(file_of(k.white) - file_of(pawn)) > I + u)
    return {true, LONE_PAWN_WIN_PER_RANK * I - BLACK_LONE_PAWN_WIN_OFFSET};
  const bool facing = k.same_file() && k.black_two_ranks_above();
  int32_t score = 0;
  if (I == 2 && facing) score -= WINNING_KING_STANCE;
  if (I == 3 && kr <= 2 && facing) score -= WINNING_KING_STANCE;
  if (pawn > 31 && kr < I && facing && side == WHITE) score -= WINNING_KING_STANCE;
  return {false, score};
}

// The part of the structure that depends on the pawns alone: doubled and
// backward pawns, the file shape, and of each colour's passers the sum that
// their score is a multiple of while the enemy has pieces (each passer's
// advance, and the bonus of each run), their highest advance and the file of
// the last one. In the search the same pawns come back again and again with
// other pieces, which the pawn hash table tells apart; these parts are kept
// in a small table of the thread's own, found by the pawn key and checked
// against the pawns themselves, so that the pawn structure computed afresh
// mostly starts from them.
struct PawnsAlone {
  SquareSet white = 0;
  SquareSet black = 0;
  uint32_t files = ~0u;  // both files masks and both counts; ~0 matches no pawns
  int32_t base = 0;
  int16_t white_runs = 0;
  int16_t black_runs = 0;
  int8_t white_highest = 0;
  int8_t black_highest = 0;
  int8_t white_last_file = -1;
  int8_t black_last_file = -1;
};
static_assert(sizeof(PawnsAlone) == 32);
constexpr uint32_t PAWNS_ALONE_ENTRIES = 1024;
thread_local std::array<PawnsAlone, PAWNS_ALONE_ENTRIES> pawns_alone;

uint32_t packed_files(const Position& p, const PawnSets& s) {
  return static_cast<uint32_t>(p.pawn_files[WHITE] & 0xFF) | static_cast<uint32_t>(p.pawn_files[BLACK] & 0xFF) << 8 |
         static_cast<uint32_t>(s.white_pawns) << 16 | static_cast<uint32_t>(s.black_pawns) << 24;
}

// The passers' sum, highest advance and last file, as scan_passers finds
// them with the enemy holding pieces, per_rank taken out.
template <int32_t Us>
void sum_passers(SquareSet passers, int16_t& runs, int8_t& highest, int8_t& last_file) {
  const PasserScan scan = scan_passers<Us>(passers, 0, [](int32_t, int32_t) { return true; });
  // With no enemy pieces and every passer stoppable, per_rank is
  // PASSER_PER_RANK and the score is that times the sum (at most eight
  // passers of at most 6 each, and their runs).
  runs = static_cast<int16_t>(scan.score / PASSER_PER_RANK);
  highest = static_cast<int8_t>(scan.highest);
  last_file = static_cast<int8_t>(scan.last_file);
}

const PawnsAlone& pawns_alone_of(const Position& p, const PawnSets& s) {
  const uint32_t files = packed_files(p, s);
  PawnsAlone& e = pawns_alone[p.pawn_key[0] & (PAWNS_ALONE_ENTRIES - 1)];
  if (e.white == s.white && e.black == s.black && e.files == files) return e;
  const int32_t doubled_white = s.white_pawns - count_files(files_of(s.white));
  const int32_t doubled_black = s.black_pawns - count_files(files_of(s.black));
  const int32_t backward_white = white_backward_files(s.white);
  const int32_t backward_black = black_backward_files(s.black);
  e.white = s.white;
  e.black = s.black;
  e.files = files;
  e.base = ((doubled_black - doubled_white) * DOUBLED_WEIGHT + backward_black - backward_white) * STRUCTURE_UNIT +
           FILE_SHAPE_WEIGHT * pawn_file_table[p.pawn_files[WHITE] & 0xFF][p.pawn_files[BLACK] & 0xFF];
  sum_passers<WHITE>(white_passed_pawns(s.white, s.black), e.white_runs, e.white_highest, e.white_last_file);
  sum_passers<BLACK>(black_passed_pawns(s.black, s.white), e.black_runs, e.black_highest, e.black_last_file);
  return e;
}

// An entry serves this position when key and counts match and, unless both
// sides keep more than two pieces, the king squares too. A key and counts
// match with other kings still ends the probe.
enum class EntryFit { MISMATCH, STALE_KINGS, USABLE };

EntryFit entry_fit(const PawnHashEntry& e, uint32_t key, uint8_t counts, uint16_t kings, bool many_pieces) {
  if (e.key != key || e.counts != counts) return EntryFit::MISMATCH;
  return e.kings == kings || many_pieces ? EntryFit::USABLE : EntryFit::STALE_KINGS;
}


// The pawn structure computed afresh and stored into entry (unless it is
// null or a single-pawn ending is decided). Kept apart from the probe, so
// that a hit costs only the probe.
[[gnu::noinline]] int32_t compute_pawns(const Position& p, int32_t side, PawnHashEntry* entry, const PawnSets& s) {
  const int32_t white_pieces = p.piece_count[WHITE];
  const int32_t black_pieces = p.piece_count[BLACK];
  const Kings kings{p.square[WHITE_KING_SLOT], p.square[BLACK_KING_SLOT]};
  const uint32_t key = p.pawn_key[1];
  const uint16_t packed_kings = static_cast<uint16_t>(kings.white | kings.black << 8);
  const uint8_t packed_counts = static_cast<uint8_t>(white_pieces | black_pieces << 4);

  const PawnsAlone& alone = pawns_alone_of(p, s);
  int32_t R = alone.base;

  // White's passers against the black king: caught when it stands at or
  // above the passer's rank (a tempo closer with Black to move) and within
  // its file reach. While Black has pieces the kings do not matter.
  PasserScan white_passers{0, alone.white_highest, alone.white_last_file};
  if (black_pieces != 0) {
    white_passers.score = alone.white_runs * (PASSER_PER_RANK - PASSER_LOSS_PER_DEFENDER * black_pieces);
  } else {
    const int32_t t = side == BLACK ? 1 : 0;
    white_passers = scan_passers<WHITE>(white_passed_pawns(s.white, s.black), black_pieces, [&](int32_t f, int32_t D) {
      return !(rank_of(kings.black) < D - t || std::abs(file_of(kings.black) - f) > 7 - D + t);
    });
  }
  R += white_passers.score;
  PasserScan black_passers{0, alone.black_highest, alone.black_last_file};
  if (white_pieces != 0) {
    black_passers.score = alone.black_runs * (PASSER_PER_RANK - PASSER_LOSS_PER_DEFENDER * white_pieces);
  } else {
    const int32_t u = side == WHITE ? 1 : 0;
    black_passers = scan_passers<BLACK>(black_passed_pawns(s.black, s.white), white_pieces, [&](int32_t f, int32_t F) {
      const int32_t pawn_rank = 7 - F;
      return !(rank_of(kings.white) > pawn_rank + u || std::abs(file_of(kings.white) - f) > pawn_rank + u);
    });
  }
  R -= black_passers.score;

  if (p.phase == PHASE_PAWN_ENDING) {
    LonePawnResult lone{false, 0};
    if (p.pawn_count[WHITE] == 1 && p.pawn_count[BLACK] == 0)
      lone = white_lone_pawn(p, kings, side);
    else if (p.pawn_count[BLACK] == 1 && p.pawn_count[WHITE] == 0)
      lone = black_lone_pawn(p, kings, side);
    if (lone.decided) return lone.score;
    R += lone.score;
  }

  if (white_pieces <= FEW_PIECES || black_pieces <= FEW_PIECES) {
    if (white_passers.last_file >= 0) {
      const int32_t w = white_passers.highest * 8 + white_passers.last_file;
      R += (distance_table[kings.black][w] - distance_table[kings.white][w]) * rank_of(w) *
           PASSER_KING_DISTANCE_WEIGHT;
    }
    if (black_passers.last_file >= 0) {
      const int32_t b = (7 - black_passers.highest) * 8 + black_passers.last_file;
      R += (distance_table[kings.black][b] - distance_table[kings.white][b]) * (7 - rank_of(b)) *
           PASSER_KING_DISTANCE_WEIGHT;
    }
  }

  if (entry != nullptr) {
    entry->key = key;
    entry->score = static_cast<int16_t>(R);
    entry->kings = packed_kings;
    entry->counts = packed_counts;
  }
  return R;
}

}  // namespace

namespace {

// The probe of the table, then the computation with the pawn sets that
// pawns() gives.
template <typename PawnSource>
int32_t probe_or_compute(const Position& p, int32_t side, PawnHashTable* table, PawnSource pawns) {
  const int32_t white_pieces = p.piece_count[WHITE];
  const int32_t black_pieces = p.piece_count[BLACK];
  const Kings kings{p.square[WHITE_KING_SLOT], p.square[BLACK_KING_SLOT]};
  const uint32_t key = p.pawn_key[1];
  const uint16_t packed_kings = static_cast<uint16_t>(kings.white | kings.black << 8);
  const uint8_t packed_counts = static_cast<uint8_t>(white_pieces | black_pieces << 4);
  const bool many_pieces = white_pieces > FEW_PIECES && black_pieces > FEW_PIECES;

  // Probe the entry of this side to move, then, when both sides have pieces
  // (so the side to move cannot matter), its partner.
  PawnHashEntry* entry = nullptr;
  if (table != nullptr && !table->empty()) {
    PawnHashEntry* const entries = table->entries();
    const uint32_t i = table->index(p.pawn_key[0], side);
    entry = &entries[i];
    const EntryFit own = entry_fit(*entry, key, packed_counts, packed_kings, many_pieces);
    if (own == EntryFit::USABLE) return entry->score;
    // A one-entry table has no partner.
    if (own == EntryFit::MISMATCH && white_pieces >= 1 && black_pieces >= 1 && table->mask() > 0) {
      const PawnHashEntry& partner = entries[side == WHITE ? i + 1 : i - 1];
      if (entry_fit(partner, key, packed_counts, packed_kings, many_pieces) == EntryFit::USABLE)
        return partner.score;
    }
  }

  return compute_pawns(p, side, entry, pawns());
}

}  // namespace

int32_t evaluate_pawns(const Position& p, int32_t side, PawnHashTable* table) {
  return probe_or_compute(p, side, table, [&] { return pawn_sets_of(p); });
}

int32_t evaluate_pawns(const Position& p, int32_t side, PawnHashTable* table, const PawnSets& pawns) {
  return probe_or_compute(p, side, table, [&] { return pawns; });
}
