// trevask-dev eval-signature [count]: a witness of the static evaluation. It
// plays fixed-seed random games from a fixed set of positions, prepares search
// roots along them as a search would, and folds every evaluation term of
// every position reached into one 64-bit signature. Any change to a score, a
// term, the phase the evaluation writes or what the pawn hash table stores
// changes the signature; a change that only makes the evaluation faster
// leaves it as it was.
//
// Along each game a root is prepared every few plies (prepare_evaluation on
// a copy, with root_side the side to move there); the positions after it,
// until the next root, stand for the nodes of that search: their counters are
// brought up to date against the root's tables as copy-make keeps them, the
// phase is inherited from the position evaluated before, and the deficit
// plies take small values. Each position is evaluated
//   - with the shared pawn hash table, small so that entries are replaced
//     often (a hit or a miss, depending on what came before),
//   - again at once (a hit),
//   - twice without a table (the pawn structure computed afresh),
// and, when the side to move is not in check, once more with the other side
// to move, as after a null move. The two entries of the probed pair are
// folded in after every evaluation that used the table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "board/apply.h"
#include "board/game.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "eval/root_preparation.h"
#include "board/keys.h"
#include "tools/dev_commands.h"

namespace {

// Openings and middlegames, which every other game starts from, then endings
// with and without pawns, promoted pieces and pawns about to promote; either
// side to move.
constexpr int32_t MIDDLEGAME_STARTS = 9;
const char* const SIGNATURE_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq - 2 5",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP2P/1BN1BP2/PPPQ2P1/2KR3R b - - 0 13",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "5rk1/pp4pp/2p5/2b1P3/4Pq2/1PNb1P2/P2Q2PP/R4R1K b - - 0 20",
    "r3k2r/pbppqppp/1pn2n2/4p3/1bB1P3/2NP1N2/PPPBQPPP/R3K2R w KQkq - 0 1",
    "8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 w - - 0 40",
    "2r3k1/5ppp/p3p3/1p1b4/3B4/P5P1/1P3P1P/2R3K1 b - - 0 25",
    "6k1/5p1p/6p1/8/8/1P6/P1N2PPP/6K1 w - - 0 30",
    "8/pp3k2/2p1p1p1/4P3/3P1P2/6P1/PP4K1/8 b - - 0 30",
    "8/2k5/p1p5/P1P5/1K6/8/8/8 w - - 0 50",
    "8/3k4/8/2P1P3/8/8/5K2/8 b - - 0 1",
    "8/8/4k3/8/2K5/3P4/8/8 w - - 0 1",
    "8/8/4k3/8/2K5/3p4/8/8 b - - 0 1",
    "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
    "8/8/3bk3/8/8/3NK3/8/8 b - - 0 1",
    "8/8/8/4k3/8/8/4KQ2/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/1NB1K3 b - - 0 1",
    "8/8/8/3k4/8/8/8/2B1KB2 w - - 0 1",
    "8/8/8/3k4/8/8/8/1N2K1N1 b - - 0 1",
    "3qk3/8/8/8/8/8/8/2R1K1R1 w - - 0 1",
    "1r2k3/3n4/8/8/8/8/8/4KB2 b - - 0 1",
    "4k3/1P4P1/8/8/8/8/1p4p1/4K3 w - - 0 1",
    "Q3k3/1P6/8/8/8/8/6pK/q7 b - - 0 1",
    "QQ6/8/8/7k/8/8/pp6/4KBqq w - - 0 1",
    "r3k3/1P3ppp/8/8/8/8/PPP3p1/4K2R w K - 0 1",
    "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b - - 0 1",
    "rn2k1nr/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1",
    "8/p7/1p6/2k5/8/5K2/6PP/8 w - - 0 1",
};

// The shared table: small, so that entries are often replaced.
constexpr uint32_t SIGNATURE_PAWN_HASH_ENTRIES = 1u << 10;
constexpr int32_t DEFAULT_POSITIONS = 500000;
// Games from the openings end early, before they turn into long endings.
constexpr int32_t MAX_GAME_PLIES = 200;
constexpr int32_t MAX_MIDDLEGAME_GAME_PLIES = 80;
constexpr int32_t MAX_PLIES_BETWEEN_ROOTS = 12;
constexpr int32_t DRAW_SCORES[] = {0, 40, -24, 100};

// splitmix64: a fixed, portable sequence.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// FNV-1a over 32-bit words.
class Signature {
 public:
  void add(uint32_t word) {
    for (int32_t i = 0; i < 4; ++i) {
      hash_ ^= (word >> (8 * i)) & 0xFFu;
      hash_ *= 0x100000001B3ull;
    }
  }
  void add(int32_t word) { add(static_cast<uint32_t>(word)); }
  void add(const EvalTerms& t) {
    for (int32_t v : {t.phase, t.material, t.piece_square, t.patterns, t.pawns, t.mobility, t.total, t.capped})
      add(v);
  }
  void add(const PawnHashEntry& e) {
    add(e.key);
    add(static_cast<int32_t>(e.score));
    add(static_cast<uint32_t>(e.kings));
    add(static_cast<uint32_t>(e.counts));
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The counters that copy-make keeps, recomputed from the board against the
// tables of the current root.
void bring_counters_up_to_date(Position& p, const RootTables& tables) {
  p.piece_count[WHITE] = p.piece_count[BLACK] = 0;
  p.pawn_count[WHITE] = p.pawn_count[BLACK] = 0;
  p.piece_material[WHITE] = p.piece_material[BLACK] = 0;
  p.pawn_files[WHITE] = p.pawn_files[BLACK] = 0;
  p.material = 0;
  p.piece_square = 0;
  for (int32_t slot = 0; slot < 32; ++slot) {
    const int32_t sq = p.square[slot];
    if (sq < 0) continue;
    const int32_t colour = is_white_slot(slot) ? WHITE : BLACK;
    const int32_t sign = colour == WHITE ? 1 : -1;
    const int32_t t = p.type[slot];
    if (t != KING) p.material += sign * p.value[slot];
    if (is_pawn_type(t)) {
      ++p.pawn_count[colour];
      p.pawn_files[colour] |= 1 << file_of(sq);
    } else if (t != KING) {
      ++p.piece_count[colour];
      p.piece_material[colour] += p.value[slot];
    }
    p.piece_square += colour == WHITE ? tables.white_piece_square[t][sq] : -tables.black_piece_square[t][sq];
  }
  compute_keys(p);
}

bool side_in_check(int32_t side, Position& p) {
  // A null move of the side to move is illegal exactly when its king is
  // attacked.
  const Move result = side == WHITE ? apply_white_move(nullptr, 0, p) : apply_black_move(nullptr, 0, p);
  return (result & ILLEGAL) != 0;
}

// The legal moves of the side to move, given the list that the last apply
// left; captures are preferred now and then so that games reach endings.
Move choose_move(const MoveList& list, const Position& p, Random& random) {
  Move legal[MOVE_LIST_CAPACITY];
  Move captures[MOVE_LIST_CAPACITY];
  int32_t n = 0;
  int32_t c = 0;
  for (Move m : list) {
    if (m == 0) break;
    if ((m & ILLEGAL) != 0) continue;
    legal[n++] = m;
    if (p.board[move_to(m)] != EMPTY || move_kind(m) == EN_PASSANT || is_promotion(m)) captures[c++] = m;
  }
  if (n == 0) return 0;
  // Seldom while the pieces are many, so that openings and middlegames last.
  const int32_t odds = p.phase <= PHASE_LATE_MIDDLEGAME ? 10 : 3;
  if (c > 0 && random.below(odds) == 0) return captures[random.below(c)] & MOVE_MASK;
  return legal[random.below(n)] & MOVE_MASK;
}

struct Corpus {
  int32_t positions = 0;
  int32_t evaluations = 0;
  int32_t by_phase[6] = {};
  int32_t with_promoted = 0;  // positions holding a promoted piece
  Signature signature;
};

bool has_promoted_piece(const Position& p) {
  for (int32_t slot = 0; slot < 32; ++slot)
    if ((slot & 15) >= SLOT_FIRST_PAWN && p.square[slot] >= 0 && !is_pawn_type(p.type[slot])) return true;
  return false;
}

void count(Corpus& corpus, const Position& p, int32_t phase) {
  ++corpus.positions;
  if (phase >= 0 && phase < 6) ++corpus.by_phase[phase];
  if (has_promoted_piece(p)) ++corpus.with_promoted;
}

void fold_pawn_pair(Signature& signature, const Position& p, const PawnHashTable& table) {
  const uint32_t i = (p.pawn_key[0] & ~1u) & table.mask();
  signature.add(table.entries()[i]);
  signature.add(table.entries()[i | 1u]);
}

// Every evaluation of one position, folded into the signature: with the
// shared table (a hit or a miss), at once again (a hit), and twice without a
// table. Nothing but the phase may change in the Position.
void witness(Corpus& corpus, const Position& node, int32_t side, DevEvalState& state, int32_t& phase) {
  Signature& s = corpus.signature;
  for (const bool with_table : {true, false}) {
    const EvalContext context = state.context(with_table);
    Position first = node;
    const EvalTerms terms = evaluate_terms(side, first, context);
    s.add(terms);
    s.add(first.phase);
    Position second = node;
    s.add(evaluate(side, second, context));
    s.add(second.phase);
    if (with_table) fold_pawn_pair(s, node, state.pawn_hash);
    corpus.evaluations += 2;
    for (const Position* after : {&first, &second}) {
      Position expected = node;
      expected.phase = after->phase;
      if (std::memcmp(&expected, after, sizeof expected) != 0) {
        std::fprintf(stderr, "trevask-dev eval-signature: the evaluation changed more than the phase\n");
        std::exit(1);
      }
    }
    phase = first.phase;
  }
}

void play_game(Corpus& corpus, int32_t limit, const char* fen, int32_t max_plies, Random& random) {
  DevEvalState& state = dev_eval_state();
  int32_t side = WHITE;
  if (set_up_eval_root(fen, side) != 0) {
    std::fprintf(stderr, "trevask-dev eval-signature: cannot set up '%s'\n", fen);
    std::exit(1);
  }
  Position line = state.game.search_position;
  MoveList list;
  if (side == WHITE)
    apply_black_move(&list, 0, line);
  else
    apply_white_move(&list, 0, line);

  int32_t until_root = 0;
  for (int32_t ply = 0; ply < max_plies && corpus.positions < limit; ++ply) {
    Position node = line;
    if (until_root == 0) {
      // A new search root.
      state.root_side = side;
      compute_keys(node);
      prepare_evaluation(node, state.tables);
      until_root = 1 + random.below(MAX_PLIES_BETWEEN_ROOTS);
    } else {
      bring_counters_up_to_date(node, state.tables);
      node.white_deficit_plies = random.below(4) == 0 ? random.below(6) : 0;
      node.black_deficit_plies = random.below(4) == 0 ? random.below(6) : 0;
    }
    --until_root;

    int32_t phase = node.phase;
    witness(corpus, node, side, state, phase);
    if (!side_in_check(side, node)) {
      // After a null move the child inherits the phase just written.
      Position null_child = node;
      null_child.phase = phase;
      int32_t null_phase = phase;
      witness(corpus, null_child, side ^ 1, state, null_phase);
    }
    count(corpus, node, phase);
    line.phase = phase;  // the next position inherits the phase

    const Move move = choose_move(list, line, random);
    if (move == 0) break;
    const Move result = side == WHITE ? apply_white_move(&list, move, line) : apply_black_move(&list, move, line);
    if ((result & ILLEGAL) != 0) break;
    side ^= 1;
    // The games end once each side has at most a minor piece, whether or
    // not a mate is still possible: the corpus stays the one the recorded
    // signatures were taken over.
    if ((result & (MATE | STALEMATE | DEAD_DRAW)) != 0 || at_most_a_minor_piece_each(line) != 0) {
      // The final position is still one the search may evaluate.
      if (corpus.positions < limit) {
        Position last = line;
        bring_counters_up_to_date(last, state.tables);
        int32_t phase = last.phase;
        witness(corpus, last, side, state, phase);
        count(corpus, last, phase);
      }
      break;
    }
  }
}

}  // namespace

int run_eval_signature(const DevArguments& arguments) {
  int32_t limit = DEFAULT_POSITIONS;
  if (arguments.size() > 1 || (arguments.size() == 1 && (limit = std::atoi(std::string(arguments[0]).c_str())) <= 0)) {
    std::fprintf(stderr, "usage: trevask-dev eval-signature [count]\n");
    return 2;
  }
  DevEvalState& state = dev_eval_state();
  if (!state.pawn_hash.allocate(SIGNATURE_PAWN_HASH_ENTRIES)) {
    std::fprintf(stderr, "trevask-dev eval-signature: no memory for the pawn hash table\n");
    return 1;
  }
  Corpus corpus;
  Random random(0x7265766173ull);
  const int32_t starts = static_cast<int32_t>(std::size(SIGNATURE_POSITIONS));
  for (int32_t g = 0; corpus.positions < limit; ++g) {
    state.draw_score = DRAW_SCORES[g % 4];
    if (g % 2 == 0)
      play_game(corpus, limit, SIGNATURE_POSITIONS[(g / 2) % MIDDLEGAME_STARTS], MAX_MIDDLEGAME_GAME_PLIES, random);
    else
      play_game(corpus, limit, SIGNATURE_POSITIONS[(g / 2) % starts], MAX_GAME_PLIES, random);
  }
  for (uint32_t i = 0; i < SIGNATURE_PAWN_HASH_ENTRIES; ++i) corpus.signature.add(state.pawn_hash.entries()[i]);
  state.pawn_hash.release();
  std::printf("positions %d evaluations %d\n", corpus.positions, corpus.evaluations);
  std::printf("by phase %d %d %d %d %d %d, with a promoted piece %d\n", corpus.by_phase[0], corpus.by_phase[1],
              corpus.by_phase[2], corpus.by_phase[3], corpus.by_phase[4], corpus.by_phase[5], corpus.with_promoted);
  std::printf("signature %016llx\n", static_cast<unsigned long long>(corpus.signature.value()));
  return 0;
}
