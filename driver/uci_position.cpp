/*
 * Turns the words of a position command into a start and a move list, then brings a Game to that
 * position. Reading touches no Game, and its result is what the set-up step later compares with
 * the position already held. The set-up either copies the current Game or starts afresh, plays the
 * outstanding moves one by one against the root move list, and swaps the result in only after the
 * last one succeeds.
 */
#include "driver/uci_position.h"

#include <utility>

#include "board/castling_notation.h"
#include "board/fen_reader.h"
#include "board/notation.h"

namespace {

// A scratch Game that releases what create_game gave it.
struct ScratchGame {
  ScratchGame() { create_game(game); }
  ~ScratchGame() { destroy_game(game); }
  ScratchGame(const ScratchGame&) = delete;
  ScratchGame& operator=(const ScratchGame&) = delete;
  Game game;
};

// Equal lists count as a continuation too, with nothing left to play. The size test comes first so
// that the loop never indexes past wanted.moves.
bool continues(const UciPosition& held, const UciPosition& wanted) {
  if (held.start != wanted.start || held.moves.size() > wanted.moves.size()) return false;
  for (size_t i = 0; i < held.moves.size(); ++i)
    if (held.moves[i] != wanted.moves[i]) return false;
  return true;
}

}  // namespace

bool read_position_command(const std::vector<std::string_view>& words, UciPosition& position,
                           std::string& reason) {
  UciPosition read;
  bool started = false;
  size_t i = 0;
  // The start: the first startpos or fen; words before it are skipped.
  for (; i < words.size() && !started; ++i) {
    if (words[i] == "startpos") {
      read.start = "startpos";
      started = true;
    } else if (words[i] == "fen") {
      std::string fen;
      // Stops with i on the last field, so the outer loop's increment lands on "moves" or the end.
      while (i + 1 < words.size() && words[i + 1] != "moves") {
        if (!fen.empty()) fen.push_back(' ');
        fen.append(words[++i]);
      }
      if (fen.empty()) {
        reason = "fen without its fields";
        return false;
      }
      read.start = fen;
      started = true;
    } else if (words[i] == "moves") {
      break;
    }
  }
  if (!started) {
    reason = "neither startpos nor fen";
    return false;
  }
  // The moves: everything after the first "moves".
  for (; i < words.size() && words[i] != "moves"; ++i) {
  }
  // The first increment steps over "moves" itself; without that word i is already at the end and
  // no move is read.
  for (++i; i < words.size(); ++i) read.moves.emplace_back(words[i]);
  position = std::move(read);
  return true;
}

bool play_uci_move(Game& game, std::string_view text, std::string& reason) {
  const Move typed = castling_as_typed(game, parse_uci_move(text));
  if (typed == 0) {
    std::string said = "'";
    said.append(text);
    said.append("' is not a move");
    reason = said;
    return false;
  }
  // The listed move of the same squares (it knows castling and en passant)
  // must agree on the promotion.
  Move listed = 0;
  for (int32_t i = 0; game.root_moves[i] != 0; ++i) {
    const Move m = game.root_moves[i];
    if ((m & ILLEGAL) == 0 && names_listed_move(game, typed, m) && (!is_promotion(m) || move_kind(m) == move_kind(typed))) {
      listed = m;
      break;
    }
  }
  // The loop takes a listed move that is no promotion whatever letter was typed, so e2e4q is
  // refused here.
  if (listed == 0 || is_promotion(listed) != is_promotion(typed)) {
    std::string said = "illegal move ";
    said.append(text);
    reason = said;
    return false;
  }
  const int32_t code = play_move(game, listed & MOVE_MASK);
  if (code < 0 || code == PLAY_NEEDS_PROMOTION_PIECE) {
    std::string said = "illegal move ";
    said.append(text);
    reason = said;
    return false;
  }
  return true;
}

bool set_up_uci_position(Game& game, const UciPosition& held, const UciPosition& wanted, std::string& reason) {
  ScratchGame scratch;
  // Set before any set-up, since the final swap replaces the caller's flag as well.
  scratch.game.chess960 = game.chess960;
  size_t first_move = 0;
  if (continues(held, wanted)) {
    scratch.game = game;
    // With e2e4 e7e5 held and e2e4 e7e5 g1f3 wanted, this is 2 and only g1f3 is played; an error
    // still calls it move 3.
    first_move = held.moves.size();
  } else if (wanted.start == "startpos") {
    refresh_root_moves(scratch.game);
  } else {
    std::string problem;
    if (setup_from_full_fen(scratch.game, wanted.start, &problem) != 0) {
      reason = "bad fen '" + wanted.start + "': " + problem;
      return false;
    }
  }
  for (size_t i = first_move; i < wanted.moves.size(); ++i) {
    std::string problem;
    if (!play_uci_move(scratch.game, wanted.moves[i], problem)) {
      reason = problem + " (move " + std::to_string(i + 1) + ")";
      return false;
    }
  }
  std::swap(game, scratch.game);
  return true;
}
