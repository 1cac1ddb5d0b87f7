#include "driver/search_thread.h"

#include <cstdint>
#include <cstdlib>

#include "board/apply.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/repetition.h"
#include "driver/book.h"
#include "driver/claims.h"
#include "driver/engine.h"
#include "driver/game_log.h"
#include "driver/time_budget.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "platform/random.h"
#include "search/iterative_deepening.h"

namespace {

constexpr uint32_t STOP_POLL_MS = 10;
constexpr uint32_t BOOK_MOVE_PAUSE_MS = 300;
constexpr uint32_t PONDER_PAUSE_MS = 100;

constexpr int32_t MATE_BAND = 32000;
// The resign rule: five ever worse mate-against scores in a row, or three
// scores worse than ten pawns in a row.
constexpr int32_t HOPELESS_SCORE = -4000;
constexpr int32_t MATED_RESIGN_COUNT = 5;
constexpr int32_t HOPELESS_RESIGN_COUNT = 3;



// A move word's signed score half.
int32_t score_of(uint32_t word) { return static_cast<int16_t>(word >> 16); }

bool in_list(Move move, const MoveList& list) {
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & MOVE_MASK) == (move & MOVE_MASK)) return true;
  return false;
}

// The list holds moves with the ILLEGAL flag as well.
bool has_legal_move(const MoveList& list) {
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0) return true;
  return false;
}

// After a search of depth d: the reply the engine expects and its answer
// come from the line it expects (the principal variation, or the line shown
// when that holds the move alone); the principal variation is then shifted
// so that it begins with the engine's expected next move.
void after_search_bookkeeping(Game& game, SearchWorker& w, int32_t d) {
  game.ponder_time = 0;
  game.ponder_score = NO_GUESS;
  game.ponder_depth = d - 1;
  game.ponder_reply = 0;
  game.ponder_move = 0;
  const PvLine expected = expected_line(w);
  if (expected[0] != 0 && expected[1] != 0) {
    game.ponder_move = expected[1] & MOVE_MASK;
    if (expected[2] != 0) game.ponder_reply = expected[2] & MOVE_MASK;
  }
  LockGuard guard(w.pv_lock);
  PvLine& stored_pv = w.stored_pv;
  for (int32_t shift = 0; shift < 2 && (stored_pv[0] & MOVE_MASK) != 0; ++shift) {
    for (int32_t i = 0; i < PV_LENGTH - 1 && stored_pv[i] != 0; ++i) stored_pv[i] = stored_pv[i + 1];
    stored_pv[PV_LENGTH - 1] = 0;
  }
}

// The pause before pondering, cut short by a stop.
void pause_unless_stopped(const Engine& engine, uint32_t milliseconds) {
  for (uint32_t waited = 0; waited < milliseconds && !engine.stop_requested(); waited += STOP_POLL_MS)
    sleep_ms(STOP_POLL_MS);
}

void search_thread(Engine& engine, XboardState& state) {
  seed_thread_random(tick_ms());
  Game& game = engine.game;
  // An analysis searches the position itself, even where the book knows it.
  const bool analysing = state.analyze_mode.load() != 0;
  const SearchResult found = think(engine, state.reporter, analysing);
  if (!analysing && found.best != 0) {
    const Move move = found.best;
    log_move(game, move, 1, &engine.main_worker());
    const std::string text = format_move(move);
    int32_t code = play_move(game, move);
    if (code == 0) {
      // A book move waits a moment, so that the interface does not see the
      // engine move at once; a searched move has used its time already.
      if (found.from_book) sleep_ms(BOOK_MOVE_PAUSE_MS);
      code = apply_resign_rule(game, found.score, found.from_book);
    }
    if (code != RESIGN_CODE) output_text("move " + text + "\n");
    if (code != 0) report_outcome(game, code, text);

    if (state.ponder_enabled.load() != 0) {
      pause_unless_stopped(engine, PONDER_PAUSE_MS);
      if (engine.clear_abort_unless_stopped()) ponder(engine, state.reporter);
    }
  }
}

}  // namespace

int32_t apply_resign_rule(Game& game, int32_t s, bool from_book) {
  if (from_book || s == NO_SCORE) return 0;
  int32_t code = 0;
  if (s < -MATE_BAND) {
    game.resign_count = s < game.last_score ? game.resign_count + 1 : 0;
    if (game.resign_count == MATED_RESIGN_COUNT) code = RESIGN_CODE;
  } else if (s < HOPELESS_SCORE) {
    game.resign_count += 1;
    if (game.resign_count == HOPELESS_RESIGN_COUNT) code = RESIGN_CODE;
  } else {
    game.resign_count = 0;
  }
  game.last_score = s;
  return code;
}


void start_search(Engine& engine, XboardState& state) {
  if (engine.searching() || engine.game.game_over != 0) return;
  // A set-up position may leave the side to move without a move (mated or
  // stalemated already), and the engine may have refused the one the
  // interface set up: no search could find a move to send.
  if (state.illegal_position || !has_legal_move(engine.game.root_moves)) return;
  state.engine_side = engine.game.side_to_move;
  state.force_mode = 0;
  engine.shared.search_abort.store(0);
  time_budget(engine.game, state.clock, state.analyze_mode.load() != 0);
  engine.start([&engine, &state] { search_thread(engine, state); });
}

void stop_search(Engine& engine) { engine.stop(); }

SearchResult think(Engine& engine, SearchReporter& reporter, bool analysing) {
  Game& game = engine.game;
  if (game.game_over != 0) return SearchResult{};
  SearchLimits limits;
  limits.depth_limit = game.depth_limit;
  limits.analysis = analysing;
  if (!analysing && plays_standard_arrangement(game))
    limits.book = [&game](MoveList& list, const Position& position) { return book_probe(game, list, position); };

  // The opponent played the move the engine expected.
  if (game.last_move != 0 && (game.last_move & MOVE_MASK) == game.ponder_move) {
    game.ponder_move = 0;
    const Move reply = game.ponder_reply;
    if (reply != 0) {
      const int32_t pondered = static_cast<int32_t>(game.ponder_time);
      if (game.target_time > pondered) {
        // Go on from the pondering, with its time deducted.
        game.max_time -= pondered;
        game.target_time -= pondered;
        limits.fresh = false;
        limits.start_depth = game.ponder_depth < 1 ? 1 : game.ponder_depth;
        if (std::abs(game.ponder_score) < MATE_BAND) limits.guess = game.ponder_score;
        move_to_front(reply, game.root_moves);
      } else if (in_list(reply, game.root_moves)) {
        // The pondering already took the whole target time: answer at once.
        after_search_bookkeeping(game, engine.main_worker(), game.ponder_depth);
        SearchResult immediate;
        immediate.best = reply & MOVE_MASK;
        immediate.score = 0;
        immediate.depth = game.ponder_depth;
        return immediate;
      }
    }
  }

  load_search_position(game);
  limits.target_ticks = game.target_time;
  limits.max_ticks = game.max_time;
  const SearchResult result = engine.search(game.side_to_move, game.root_moves, limits, game.search_position,
                                            game.repetitions.data(), reporter);
  after_search_bookkeeping(game, engine.main_worker(), result.depth);
  return result;
}

Move ponder(Engine& engine, SearchReporter& reporter) {
  Game& game = engine.game;
  if (game.game_over != 0) return 0;
  if (game.ponder_move == 0) return game.ponder_reply;
  Position local = game.search_position;
  SearchLimits limits;
  limits.depth_limit = game.depth_limit;
  if (!in_list(game.ponder_move, game.root_moves)) return 0;

  // The position after the predicted move, with the engine's replies.
  const Move predicted = game.ponder_move;
  const int32_t irreversible = is_irreversible(predicted, local);
  MoveList replies;
  const Move result = game.side_to_move == WHITE ? apply_white_move(&replies, predicted, local)
                                                 : apply_black_move(&replies, predicted, local);
  if (result & (ILLEGAL | MATE | STALEMATE)) return 0;
  const int32_t engine_side = game.side_to_move ^ 1;
  // The repetitions the search starts from: the game's, and the position
  // after the predicted move.
  std::vector<RepEntry> repetitions = game.repetitions;
  const int32_t count = game_rep_update(repetitions.data(), engine_side, irreversible, local);
  if (count == 3 || count == 100) return 0;

  if (game.ponder_reply != 0) {
    limits.fresh = false;
    limits.start_depth = game.ponder_depth < 1 ? 1 : game.ponder_depth;
    if (std::abs(game.ponder_score) < MATE_BAND) limits.guess = game.ponder_score;
    move_to_front(game.ponder_reply, replies);
  }

  // The book speaks for the Game's position, not for the one pondered on:
  // the ponder search does not consult it.
  const uint32_t started = tick_ms();
  const SearchResult searched = engine.search(engine_side, replies, limits, local, repetitions.data(), reporter);
  game.ponder_reply = replies[0] & MOVE_MASK;
  game.ponder_time = (tick_ms() - started) / 100;
  game.ponder_depth = searched.depth;
  game.ponder_score = score_of(replies[0]);
  return game.ponder_reply;
}
