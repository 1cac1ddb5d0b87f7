#include "search/shown_line.h"

#include <algorithm>
#include <array>

#include "board/apply.h"
#include "board/keys.h"

namespace {

bool listed_legal(const MoveList& list, Move move) {
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0 && (list[i] & MOVE_MASK) == move) return true;
  return false;
}

// A position as the line's repetition test compares it: both key words and
// the side to move.
struct PositionKey {
  uint32_t low = 0;
  uint32_t high = 0;
  int32_t side = 0;
  bool operator==(const PositionKey&) const = default;
};

// Walks a line from the root: the position reached, its side to move and
// its moves, and the positions passed through.
class LineWalk {
 public:
  LineWalk(const Position& root, int32_t side, const MoveList& root_moves)
      : position_(root), side_(side), moves_(root_moves) {
    compute_keys(position_);
    passed_[0] = key();
  }

  // Plays move when it is legal here; false (and nothing changes) when not.
  bool play(Move move) {
    move &= MOVE_MASK;
    if (move == 0 || length_ >= PV_LENGTH - 1 || !listed_legal(moves_, move)) return false;
    MoveList replies;
    Position next = position_;
    const Move result = side_ == WHITE ? apply_white_move(&replies, move, next) : apply_black_move(&replies, move, next);
    if (result & ILLEGAL) return false;
    position_ = next;
    compute_keys(position_);
    moves_ = replies;
    side_ ^= 1;
    line_[static_cast<size_t>(length_++)] = move;
    passed_[static_cast<size_t>(length_)] = key();
    return true;
  }

  // Whether the position reached is one the line passed through before, or
  // a position of the game before the root.
  bool repeated(const RepEntry* repetitions) const {
    const PositionKey now = key();
    for (int32_t i = 0; i < length_; ++i)
      if (passed_[static_cast<size_t>(i)] == now) return true;
    if (repetitions == nullptr) return false;
    const RepEntry& entry = repetitions[rep_index(position_, side_)];
    return entry.count != 0 && entry.ply == 0 && entry.key == position_.hash_key[1];
  }

  // The table's move for the position reached (0: none).
  Move table_move(const TranspositionTable& tt) const {
    const TtData e = tt.read(tt.index(position_, side_));
    if (tt_type(e) == TT_EMPTY || e.key != position_.hash_key[1] || e.check != tt_check(position_)) return 0;
    return e.move;
  }

  int32_t length() const { return length_; }
  const PvLine& line() const { return line_; }

 private:
  PositionKey key() const { return PositionKey{position_.hash_key[0], position_.hash_key[1], side_}; }

  Position position_;
  int32_t side_;
  MoveList moves_;
  PvLine line_ = {};
  int32_t length_ = 0;
  std::array<PositionKey, PV_LENGTH> passed_ = {};
};

}  // namespace

Move table_reply(const TranspositionTable& tt, Move move, int32_t side, const Position& root, const MoveList& root_moves) {
  LineWalk walk(root, side, root_moves);
  return walk.play(move) ? walk.table_move(tt) : 0;
}

PvLine extend_from_table(const TranspositionTable& tt, const PvLine& line, int32_t side, const Position& root,
                         const MoveList& root_moves, const RepEntry* repetitions, int32_t length) {
  LineWalk walk(root, side, root_moves);
  for (size_t i = 0; i < line.size() && line[i] != 0; ++i)
    if (!walk.play(line[i])) break;
  // A line the search holds no legal move of is not one to carry on.
  if (walk.length() == 0) return walk.line();
  const int32_t most = std::min(length, PV_LENGTH - 1);
  while (walk.length() < most && !walk.repeated(repetitions) && walk.play(walk.table_move(tt))) {
  }
  return walk.line();
}
