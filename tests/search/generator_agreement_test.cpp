// The search's generators and attack tests that work on the men as sets of
// squares, held against the slot-by-slot machinery over every position of a
// few move trees: the same moves, in the same order, with the same scores,
// and the same answer for every square.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/attacks.h"
#include "board/move_listing.h"
#include "search/copy_make.h"
#include "search/move_generation.h"
#include "search/ordering_tables.h"
#include "tests/support/game_helpers.h"
#include "tests/support/search_helpers.h"

namespace {

// The ordering tables the generators read here.
OrderingTables ordering;

struct TreeCase {
  const char* fen;
  int32_t depth;
};

// Castling both ways, en passant, promotions with and without capture,
// promoted men, pins, checks, and a middlegame with every kind of man.
const TreeCase TREES[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3},
    {"r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 1", 2},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 3},
    {"2Q5/1k1Q4/8/3q4/8/8/1q4Q1/4K3 b - - 0 1", 2},
};

using Visit = void (*)(const Position& p, const BoardSets& sets, int32_t side, Move incoming);

// Calls visit for every position of the tree below p (p included) down to
// `depth` plies, reached by legal moves.
template <int32_t Us>
void walk(const Position& p, const BoardSets& sets, Move incoming, int32_t depth, Visit visit) {
  visit(p, sets, Us, incoming);
  if (depth == 0) return;
  MoveList list;
  generate_moves<Us>(p, sets, incoming, list.data());
  for (const Move* at = list.data(); *at != 0; ++at) {
    const Move m = *at & MOVE_MASK;
    BoardSets child_sets = sets;
    make_sets<Us>(child_sets, p, m);
    Position child = p;
    copy_make<Us>(child, child_sets, m, search_test::shared().eval_tables);
    ++child.ply;
    if (king_left_attacked<Us>(child, child.type, m, p)) continue;
    walk<Us ^ 1>(child, child_sets, m, depth - 1, visit);
  }
}

void walk_trees(Visit visit) {
  for (const TreeCase& c : TREES) {
    ASSERT_EQ(setup_from_fen(game, c.fen), 0) << c.fen;
    const Position root = search_test::prepared_root(game.side_to_move);
    const Move incoming = static_cast<Move>(root.last_move) & MOVE_MASK;
    if (game.side_to_move == WHITE)
      walk<WHITE>(root, board_sets_of(root), incoming, c.depth, visit);
    else
      walk<BLACK>(root, board_sets_of(root), incoming, c.depth, visit);
  }
}

std::vector<Move> words(const Move* list) {
  std::vector<Move> out;
  for (; *list != 0; ++list) out.push_back(*list);
  return out;
}

// The full list walked the slow way, as the rules say: slot by slot, each
// man's move list entry by entry, looking at the board on each target; then
// en passant and castling.
template <int32_t Us>
std::vector<Move> listed_entry_by_entry(const Position& p, Move incoming) {
  using Own = SideTraits<Us>;
  using Them = SideTraits<Us ^ 1>;
  std::vector<Move> out;
  const auto add_pawn = [&](int32_t from, int32_t to, int32_t flags) {
    if (flags & PAWN_LAST_RANK) {
      for (Move kind : {PROMOTE_QUEEN, PROMOTE_ROOK, PROMOTE_BISHOP, PROMOTE_KNIGHT}) out.push_back(make_move(from, to, kind));
    } else {
      out.push_back(make_move(from, to));
    }
  };
  for (int32_t g = Own::FIRST_SLOT; g <= Own::LAST_SLOT; ++g) {
    const int32_t sq = p.square[g];
    if (sq < 0) continue;
    if (p.type[g] == Own::PAWN) {
      const PawnMoveEntry* e = pawn_move_table[Us][sq].data();
      while (e->target >= 0) {
        const int32_t occupant = p.board[e->target];
        if (e->flags & PAWN_PUSH) {
          if (occupant != EMPTY) {
            e += e->skip;
            continue;
          }
          add_pawn(sq, e->target, e->flags);
        } else if (slot_class(occupant) == Them::CLASS) {
          add_pawn(sq, e->target, e->flags);
        }
        ++e;
      }
      continue;
    }
    const PieceMoveEntry* e = piece_move_table[p.type[g]][sq].data();
    while (e->target >= 0) {
      const int32_t occupant = p.board[e->target];
      if (occupant == EMPTY) {
        out.push_back(make_move(sq, e->target));
        ++e;
        continue;
      }
      if (slot_class(occupant) == Them::CLASS) out.push_back(make_move(sq, e->target));
      e += e->skip;
    }
  }
  if (incoming != 0 && p.type[p.board[move_to(incoming)]] == Them::PAWN &&
      rank_of(move_from(incoming)) == Them::DOUBLE_PUSH_FROM_RANK && rank_of(move_to(incoming)) == Them::DOUBLE_PUSH_TO_RANK) {
    const int32_t to = move_to(incoming);
    for (int32_t beside : {to - 1, to + 1})
      if (rank_of(beside) == rank_of(to) && p.type[p.board[beside]] == Own::PAWN)
        out.push_back(make_move(beside, to - Them::FORWARD, EN_PASSANT));
  }
  const int32_t back = Own::BACK_RANK;
  if (p.castling[Own::KING_SIDE_STATE] == CASTLING_ALLOWED && p.board[back + 5] == EMPTY && p.board[back + 6] == EMPTY)
    out.push_back(Own::CASTLE_KING_SIDE_MOVE);
  if (p.castling[Own::QUEEN_SIDE_STATE] == CASTLING_ALLOWED && p.board[back + 3] == EMPTY &&
      p.board[back + 2] == EMPTY && p.board[back + 1] == EMPTY)
    out.push_back(Own::CASTLE_QUEEN_SIDE_MOVE);
  return out;
}

template <int32_t Us>
void check_full_list(const Position& p, const BoardSets& sets, Move incoming) {
  MoveList list;
  generate_moves<Us>(p, sets, incoming, list.data());
  ASSERT_EQ(words(list.data()), listed_entry_by_entry<Us>(p, incoming));
}

TEST(GeneratorAgreement, TheFullListIsTheListWalkedEntryByEntryOverMoveTrees) {
  walk_trees([](const Position& p, const BoardSets& sets, int32_t side, Move incoming) {
    if (side == WHITE)
      check_full_list<WHITE>(p, sets, incoming);
    else
      check_full_list<BLACK>(p, sets, incoming);
  });
}

// The quiescence list as the rule gives it from the full list: queen
// promotions (103), and the other captures scored by what they win.
template <int32_t Us>
std::vector<Move> quiescence_from_full_list(const Position& p, const BoardSets& sets, Move incoming) {
  MoveList list;
  generate_moves<Us>(p, sets, incoming, list.data());
  std::vector<Move> out;
  for (const Move* at = list.data(); *at != 0; ++at) {
    const Move m = *at;
    const Move kind = move_kind(m);
    const int32_t victim = p.board[move_to(m)];
    if (kind == PROMOTE_QUEEN) {
      out.push_back(m | (103u << 16));
    } else if (kind == NORMAL && victim != EMPTY) {
      const int32_t gain = whole_pawns(p.value[victim] - p.value[p.board[move_from(m)]]);
      out.push_back(m | (static_cast<uint32_t>(gain + 10) << 16));
    }
  }
  return out;
}

template <int32_t Us>
void check_captures(const Position& p, const BoardSets& sets, Move incoming) {
  MoveList list;
  generate_captures<Us>(p, sets, list.data());
  ASSERT_EQ(words(list.data()), quiescence_from_full_list<Us>(p, sets, incoming));

  // With one ply left the frontier keeps what the selection keeps of the
  // full list; tried without a preferred move and with each kept move
  // preferred in turn.
  MoveList full;
  generate_moves<Us>(p, sets, incoming, full.data());
  std::vector<Move> preferred = {0};
  for (const Move* at = full.data(); *at != 0; ++at)
    if (p.board[move_to(*at)] != EMPTY || move_kind(*at) == EN_PASSANT || move_kind(*at) == PROMOTE_QUEEN)
      preferred.push_back(*at & MOVE_MASK);
  for (Move hash : preferred) {
    MoveList selected = full;
    select_frontier_moves<Us>(selected.data(), hash, incoming, false, p, ordering);
    generate_frontier_captures<Us>(p, sets, hash, incoming, list.data(), ordering);
    ASSERT_EQ(words(list.data()), words(selected.data())) << hash;
  }
}

TEST(GeneratorAgreement, CaptureListsAgreeWithTheFullListOverMoveTrees) {
  search_test::clear_ordering_tables();
  walk_trees([](const Position& p, const BoardSets& sets, int32_t side, Move incoming) {
    if (side == WHITE)
      check_captures<WHITE>(p, sets, incoming);
    else
      check_captures<BLACK>(p, sets, incoming);
  });
}

// The full ordering as the rules give it, with the board looked at square
// by square for the enemy pawns.
template <int32_t Us>
std::vector<Move> ordered_by_the_rules(const Position& p, const MoveList& full, Move hash, Move incoming) {
  using Own = SideTraits<Us>;
  using Them = SideTraits<Us ^ 1>;
  const auto pawn_guarded = [&](int32_t t) {
    if (Own::relative_rank(rank_of(t)) == 7) return false;
    const int32_t ahead = t + Own::FORWARD;
    return (file_of(t) != 0 && p.type[p.board[ahead - 1]] == Them::PAWN) ||
           (file_of(t) != 7 && p.type[p.board[ahead + 1]] == Them::PAWN);
  };
  int32_t shift = 0;
  for (uint32_t v = ordering.history_max[Us] >> 15; v != 0; v >>= 1) ++shift;
  const uint32_t killers = ordering.killer_moves[Us][p.ply];
  std::vector<Move> out;
  for (const Move* at = full.data(); *at != 0; ++at) {
    const Move m = *at & MOVE_MASK;
    const int32_t to = move_to(m);
    const int32_t mover = p.board[move_from(m)];
    const int32_t victim = p.board[to];
    uint32_t score;
    if (m == (hash & MOVE_MASK)) {
      score = 65535;
    } else if (is_promotion(m)) {
      score = 65526 - ((move_kind(m) - PROMOTE_QUEEN) >> 12);
    } else if (victim != EMPTY) {
      const int32_t gain = whole_pawns(p.value[victim] - p.value[mover]);
      score = gain < 0 && pawn_guarded(to) ? 0 : static_cast<uint32_t>(65520 + gain);
    } else if (p.value[mover] > 512 && pawn_guarded(to)) {
      score = 0;
    } else if (m == ordering.countermove_table[Us][incoming & FROM_TO_MASK]) {
      score = 65511;
    } else if (m == (killers & MOVE_MASK)) {
      score = 65509;
    } else if (m == killers >> 16) {
      score = 65508;
    } else {
      score = ordering.history_table[Us][m & FROM_TO_MASK] >> shift;
    }
    out.push_back(m | (score << 16));
  }
  return out;
}

template <int32_t Us>
void check_ordering(const Position& p, const BoardSets& sets, Move incoming) {
  MoveList full;
  generate_moves<Us>(p, sets, incoming, full.data());
  // Some of the list's own moves as hash move, counter-move, killers, and
  // history counters from the squares.
  std::vector<Move> moves = words(full.data());
  if (moves.size() < 4) return;
  const Move hash = moves[moves.size() / 2];
  ordering.countermove_table[Us][incoming & FROM_TO_MASK] = static_cast<uint16_t>(moves[1] & MOVE_MASK);
  ordering.killer_moves[Us][p.ply] = ((moves[2] & MOVE_MASK) << 16) | (moves[3] & MOVE_MASK);
  for (Move m : moves) ordering.history_table[Us][m & FROM_TO_MASK] = (m & FROM_TO_MASK) * 37u;
  ordering.history_max[Us] = FROM_TO_ENTRIES * 37u;
  MoveList list = full;
  order_moves<Us>(list.data(), hash, incoming, p, sets, ordering);
  ASSERT_EQ(words(list.data()), ordered_by_the_rules<Us>(p, full, hash, incoming));
}

TEST(GeneratorAgreement, TheFullOrderingFollowsTheRulesOverMoveTrees) {
  search_test::clear_ordering_tables();
  walk_trees([](const Position& p, const BoardSets& sets, int32_t side, Move incoming) {
    if (side == WHITE)
      check_ordering<WHITE>(p, sets, incoming);
    else
      check_ordering<BLACK>(p, sets, incoming);
  });
  search_test::clear_ordering_tables();
}

template <int32_t A>
void check_attacks(const Position& p, const BoardSets& sets) {
  for (int32_t t = 0; t < 64; ++t) {
    ASSERT_EQ(square_attacked<A>(sets, t), attacks_square<A>(p, p.type, t)) << t;
    ASSERT_EQ((square_attacked<A, false>(sets, t)), attacks_square<A>(p, p.type, t, SideTraits<A>::FIRST_SLOT + 1)) << t;
  }
}

TEST(GeneratorAgreement, AttacksOnTheSetsAgreeWithTheSlotWalkOnEverySquare) {
  walk_trees([](const Position& p, const BoardSets& sets, int32_t, Move) {
    ASSERT_TRUE(sets == board_sets_of(p));
    check_attacks<WHITE>(p, sets);
    check_attacks<BLACK>(p, sets);
  });
}

}  // namespace
