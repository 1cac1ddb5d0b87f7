// The game record: new game, playing and taking back moves, the game-level
// draw rules and the move history.
#include "board/game.h"

#include <cstdlib>
#include <cstring>

#include "board/apply.h"
#include "board/castling.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "board/repetition.h"

namespace {

Move apply_for_side(int32_t side, MoveList* list, Move move, Position& position) {
  return side == WHITE ? apply_white_move(list, move, position)
                       : apply_black_move(list, move, position);
}

// Lists the moves of the side to move: applying a null move for the other
// side lists its opponent's replies.
void list_moves_of_side_to_move(Game& game) {
  if (game.side_to_move == WHITE)
    apply_black_move(&game.root_moves, 0, game.search_position);
  else
    apply_white_move(&game.root_moves, 0, game.search_position);
}

// Index of the first legal entry of root_moves that the move names and that
// agrees with it on the bits of mask, or -1.
int32_t find_listed_move(Game& game, Move move, Move mask) {
  // The list ends at a zero word. With FROM_TO_MASK the kind is ignored, so the first legal entry
  // on the squares wins; with MOVE_MASK the kind must agree too, which is how one promotion piece
  // is told from another.
  for (int32_t i = 0; game.root_moves[i] != 0; ++i) {
    const Move listed = game.root_moves[i];
    if ((listed & ILLEGAL) == 0 && (listed & mask) == (move & mask) && names_listed_move(game, move, listed)) return i;
  }
  return -1;
}

}  // namespace

// The order matters: new_game resets the history and clears the repetition table, so both are
// built first. The two time limits are set here and not in new_game, so a later new game keeps the
// values then in force.
void create_game(Game& game) {
  game.history.assign(HISTORY_START_CAPACITY, HistoryRecord{});
  game.history_capacity = HISTORY_START_CAPACITY;
  game.history_last = -1;
  game.repetitions.assign(REP_TABLE_SIZE, RepEntry{});
  game.keep_table = 0;
  new_game(game);
  game.target_time = 60;
  game.max_time = 60;
}

void destroy_game(Game& game) {
  // clear alone would keep the memory, so shrink_to_fit asks for its release. With the repetition
  // vector empty, clear_game_repetitions does nothing afterwards.
  game.history.clear();
  game.history.shrink_to_fit();
  game.history_capacity = 0;
  game.history_last = -1;
  game.repetitions.clear();
  game.repetitions.shrink_to_fit();
}

namespace {
// The Game's men and castling rights, into a Position.
void load_men(const Game& game, Position& p) {
  std::memcpy(p.square, game.square, sizeof p.square);
  std::memcpy(p.board, game.board, sizeof p.board);
  std::memcpy(p.type, game.type, sizeof p.type);
  std::memcpy(p.castling, game.castling, sizeof p.castling);
  std::memcpy(p.value, game.value, sizeof p.value);
}
}  // namespace

void load_search_position(Game& game) { load_men(game, game.search_position); }

// Copies back the men and the castling rights only. The half-move clock and the other working
// counters live on in search_position and have no master copy in the Game.
void store_search_position(Game& game) {
  const Position& p = game.search_position;
  std::memcpy(game.square, p.square, sizeof p.square);
  std::memcpy(game.board, p.board, sizeof p.board);
  std::memcpy(game.type, p.type, sizeof p.type);
  std::memcpy(game.castling, p.castling, sizeof p.castling);
  std::memcpy(game.value, p.value, sizeof p.value);
}

void note_set_up_start(Game& game) {
  Position start;
  set_start_board(start);
  for (int32_t state = 0; state < 4; ++state) {
    // A right still held is tied to the square its rook stands on now, since take_back_on_board
    // later puts the rook back there. A state without the right gets the standard corner.
    const int32_t rook = game.square[castling_rook_slot(state)];
    game.castling_rook[state] = game.castling[state] == CASTLING_ALLOWED ? rook : STANDARD_CASTLING_ROOKS[state];
  }
  // board holds slot numbers, not piece types, so equality means that each man occupies the very
  // slot set_start_board gives it.
  game.standard_start = game.side_to_move == WHITE &&
                        std::memcmp(game.board, start.board, sizeof game.board) == 0 &&
                        std::memcmp(game.castling, start.castling, sizeof game.castling) == 0;
}

bool names_listed_move(const Game& game, Move typed, Move listed) {
  if ((typed & FROM_TO_MASK) != (listed & FROM_TO_MASK)) return false;
  // A typed castling word must match the side as well as the squares. In the last return, a plain
  // 4 to 6 names White's castling in standard chess, but in Chess960 it names only the king's
  // ordinary step.
  if (is_castling(typed)) return move_kind(listed) == move_kind(typed);
  return !(game.chess960 && is_castling(listed));
}

void set_start_position(Game& game, Position& position) {
  set_start_board(position);
  game.ep_square = 0;
}

// Does not list moves: root_moves keeps its old contents and search_position its old men until
// refresh_root_moves, or another loader, runs. The chess960 setting and the time limits are left
// alone.
void new_game(Game& game) {
  ++game.new_games;
  Position start;
  set_start_board(start);
  std::memcpy(game.square, start.square, sizeof game.square);
  std::memcpy(game.board, start.board, sizeof game.board);
  std::memcpy(game.type, start.type, sizeof game.type);
  std::memcpy(game.value, start.value, sizeof game.value);
  std::memcpy(game.castling, start.castling, sizeof game.castling);
  std::memcpy(game.castling_rook, STANDARD_CASTLING_ROOKS, sizeof game.castling_rook);
  game.standard_start = true;
  game.side_to_move = WHITE;

  Position& p = game.search_position;
  p.phase = 0;
  p.material = 0;
  p.pawn_count[WHITE] = p.pawn_count[BLACK] = 0;
  p.piece_count[WHITE] = p.piece_count[BLACK] = 0;
  p.halfmove_clock = 0;

  game.last_ply = -1;
  game.first_ply = 0;
  game.book_tries = 10;
  game.depth_limit = 999;
  game.last_move = 0;
  game.ponder_move = 0;
  game.ponder_time = 0;
  game.game_over = 0;
  history_reset(game);
  game.ep_square = 0;
  clear_game_repetitions(game);
  game.book_last_ply = -1;
  game.resign_count = 0;
  game.last_score = 0;
  seed_thread_random(tick_ms());
}

void clear_game_repetitions(Game& game) {
  // A Game that create_game has not built yet has nothing to forget.
  if (!game.repetitions.empty()) game_rep_clear(game.repetitions.data());
}

void refresh_root_moves(Game& game) {
  load_search_position(game);
  // Black's null move lists White's replies, whatever side_to_move holds, so this suits only a
  // position with White to move.
  apply_black_move(&game.root_moves, 0, game.search_position);
}

bool set_side_to_move(Game& game, int32_t side) {
  // last_ply is -1 only while no move stands played. Taking back every move brings it to -1 again
  // and so allows the change.
  if (game.last_ply != -1) return false;
  if (side == game.side_to_move) return true;
  game.side_to_move = side;
  // An en passant capture or a predicted reply belonged to the other side.
  game.ep_square = 0;
  game.last_move = 0;
  game.ponder_move = 0;
  game.game_over = 0;
  game.root_moves[0] = 0;
  load_search_position(game);
  game.search_position.last_move = 0;
  // A negative square marks a man that is off the board. This test comes before move listing so
  // that the null move is applied only with both kings present.
  if (game.square[WHITE_KING_SLOT] < 0 || game.square[BLACK_KING_SLOT] < 0) {
    game.game_over = 1;
    return true;
  }
  // Listing the replies to a null move of the other side also tests that
  // the other side's king is not left in check.
  const Move result = side == WHITE ? apply_black_move(&game.root_moves, 0, game.search_position)
                                    : apply_white_move(&game.root_moves, 0, game.search_position);
  if (result & ILLEGAL) {
    game.root_moves[0] = 0;
    game.game_over = 1;
  }
  return true;
}

// Plays a move in three stages: match it to root_moves, try it on a copy, then record and apply
// it. Until the trial has passed, the history, the master board and the side to move are
// untouched, so a refused move needs no undoing.
int32_t play_move(Game& game, Move typed) {
  // Match the typed squares against the listed legal moves; the listed word
  // supplies the kind, so that e1g1 typed plainly becomes castling.
  int32_t index = find_listed_move(game, typed, FROM_TO_MASK);
  if (index < 0) return PLAY_NOT_LISTED;
  // Promotions on the same squares differ only in kind, so the first match shows merely that a
  // promotion is meant. A typed word without a piece is sent back with a request for one.
  if (is_promotion(game.root_moves[index])) {
    if (!is_promotion(typed)) return PLAY_NEEDS_PROMOTION_PIECE;
    index = find_listed_move(game, typed, MOVE_MASK);  // the promotion piece asked for
    if (index < 0) return PLAY_NOT_LISTED;
  }
  const Move move = game.root_moves[index] & MOVE_MASK;

  load_search_position(game);
  Position trial = game.search_position;
  if (apply_for_side(game.side_to_move, nullptr, move, trial) & ILLEGAL)
    return PLAY_LEAVES_KING_ATTACKED;

  game.last_ply += 1;
  // Drops records left over from moves taken back. After undoing ply 5, last_ply is 4; the next
  // move makes it 5, the history is cut to index 4, and the append lands on index 5, keeping both
  // indexes equal.
  history_truncate(game, game.last_ply - 1);
  // Must come before the move is applied: the captured slot and the castling states are read from
  // the position as it was.
  history_append(game, move, captured_slot(game, move), pack_castling(game));

  load_search_position(game);
  game.root_moves[index] &= MOVE_MASK;
  game.last_move = move;
  // This and ep_target look up the man on the from square, so both need the position before the
  // move.
  const int32_t irreversible = is_irreversible(move, game.search_position);
  game.ep_square = ep_target(move, game.search_position);

  // Applying the move also refills root_moves with the opponent's replies, so the entry at index
  // is no longer this move afterwards.
  const Move result = apply_for_side(game.side_to_move, &game.root_moves, move, game.search_position);
  store_search_position(game);
  game.side_to_move ^= 1;

  if (result & MATE) {
    game.game_over = PLAY_MATE;
    return PLAY_MATE;
  }
  if (result & STALEMATE) {
    game.game_over = PLAY_STALEMATE;
    return PLAY_STALEMATE;
  }
  // Returns before the repetition table is updated and leaves game_over at 0, as the repetition
  // and fifty-move results do; only mate and stalemate mark the game as over.
  if (result & DEAD_DRAW) return PLAY_INSUFFICIENT_MATERIAL;

  const int32_t count =
      game_rep_update(game.repetitions.data(), game.side_to_move, irreversible, game.search_position);
  // The one return value carries both claims: 3 stands for a third occurrence and 100 for a
  // hundred half-moves.
  if (count == 3) return PLAY_REPETITION;
  if (count == 100) return PLAY_FIFTY_MOVES;
  return PLAY_OK;
}

int32_t no_move_outcome(const Game& game) {
  // A recorded mate or stalemate is returned at once. Code 1, an illegal set-up, falls to the next
  // line and gives PLAY_OK, so callers don't take it for a finished game.
  if (game.game_over == PLAY_MATE || game.game_over == PLAY_STALEMATE) return game.game_over;
  if (game.game_over != 0) return PLAY_OK;
  for (int32_t i = 0; game.root_moves[i] != 0; ++i)
    if ((game.root_moves[i] & ILLEGAL) == 0) return PLAY_OK;
  // A null move of the side not to move lists the moves of the side to
  // move, and tells mate from stalemate.
  Position p = game.search_position;
  // The copy takes its men from the master board, because search_position may differ from it.
  // Working on a copy also keeps the Game const.
  load_men(game, p);
  MoveList replies;
  const Move result = apply_for_side(game.side_to_move ^ 1, &replies, 0, p);
  if (result & MATE) return PLAY_MATE;
  if (result & STALEMATE) return PLAY_STALEMATE;
  return PLAY_OK;
}

int32_t undo_move(Game& game) {
  if (game.last_ply == -1) return 1;
  const HistoryRecord record = history_entry(game, game.last_ply);
  // Restores the men and flips side_to_move, which list_moves_of_side_to_move relies on below. The
  // record itself stays in the history until the next play_move cuts it off.
  take_back_on_board(game, record);
  game.last_ply -= 1;

  unpack_castling(game, record.castling);
  // A history record holds neither repetition counts nor the clock, so both start afresh from the
  // position reached.
  clear_game_repetitions(game);
  game.search_position.halfmove_clock = 0;
  game.game_over = 0;
  if (game_last_ply(game) < 20) game.book_tries = 10;

  load_search_position(game);
  list_moves_of_side_to_move(game);

  game.last_move = 0;
  game.ponder_move = 0;
  return 0;
}

void take_back_on_board(Game& game, const HistoryRecord& record) {
  // The record stores the move as a signed 16-bit number. Going through uint16_t stops a set top
  // bit from spreading into the higher bits of Move.
  const Move move = static_cast<uint16_t>(record.move);
  const int32_t captured = record.captured;
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  if (is_castling(move)) {
    // The king and its rook leave the squares castling gave them, then go
    // back to where they started (either may stand where the other ends).
    const int32_t state = castling_state_of(move);
    const int32_t rook = castling_rook_slot(state);
    const int32_t king = game.board[to];
    // Both squares are emptied before either man is put back. With a king from 5 to 6 and its rook
    // from 6 to 5, clearing after writing would erase a man just restored.
    game.board[to] = EMPTY;
    game.board[game.square[rook]] = EMPTY;
    game.board[from] = king;
    game.square[king] = from;
    game.board[game.castling_rook[state]] = rook;
    game.square[rook] = game.castling_rook[state];
    game.side_to_move ^= 1;
    return;
  }
  const int32_t s = game.board[to];
  game.board[to] = EMPTY;
  game.board[from] = s;
  game.square[s] = from;
  if (captured != EMPTY) {
    game.square[captured] = to;
    game.board[to] = captured;
  }
  // The flip must precede the switch, whose cases take the mover's colour from it.
  game.side_to_move ^= 1;  // now the side that made the move
  const int32_t mover = game.side_to_move;
  switch (move_kind(move)) {
    case EN_PASSANT: {
      // The general step above put the captured pawn on the to square, which was empty before the
      // capture. Here it moves to where it stood: for a white capture from 36 to 43, square 35.
      const int32_t victim_square = mover == WHITE ? to - 8 : to + 8;
      game.board[to] = EMPTY;
      game.board[victim_square] = captured;
      game.square[captured] = victim_square;
      break;
    }
    case PROMOTE_QUEEN:
    case PROMOTE_ROOK:
    case PROMOTE_BISHOP:
    case PROMOTE_KNIGHT:
      game.type[s] = mover == WHITE ? WHITE_PAWN : BLACK_PAWN;
      break;
    default:
      break;
  }
}

int32_t is_irreversible(Move move, const Position& position) {
  const int32_t mover = position.board[move_from(move)];
  if (is_pawn_type(position.type[mover])) return 1;
  if (position.board[move_to(move)] != EMPTY) return 1;
  return move_kind(move) != NORMAL ? 1 : 0;
}

int32_t ep_target(Move move, const Position& position) {
  const int32_t from = move_from(move);
  const int32_t to = move_to(move);
  if (!is_pawn_type(position.type[position.board[from]]) || std::abs(from - to) != 16) return 0;
  // A pawn leaving rank index 1 is White's, so a black neighbour is looked for. The file tests
  // keep to - 1 and to + 1 from wrapping onto another rank.
  const int32_t opposing = rank_of(from) == 1 ? BLACK_PAWN : WHITE_PAWN;
  const bool left = file_of(to) != 0 && position.type[position.board[to - 1]] == opposing;
  const bool right = file_of(to) != 7 && position.type[position.board[to + 1]] == opposing;
  if (!left && !right) return 0;
  // The square passed over is the lower of the two plus 8: 12 to 28 gives 20, and 52 to 36 gives
  // 44. Zero can therefore mean no target.
  return (from < to ? from : to) + 8;
}

// Needs the Game as it stood before the move, with side_to_move still the mover: an en passant
// victim is one rank behind the to square, as seen by that side.
int32_t captured_slot(const Game& game, Move move) {
  const int32_t to = move_to(move);
  // A castling king may end on its own rook's square.
  if (is_castling(move)) return EMPTY;
  if (move_kind(move) == EN_PASSANT)
    return game.side_to_move == WHITE ? game.board[to - 8] : game.board[to + 8];
  return game.board[to];
}

int32_t pack_castling(const Game& game) {
  // Adding 1 lets states from -1 to 2 fit in two bits. Four states of 0 give 1 + 4 + 16 + 64 = 85,
  // and unpack_castling turns 85 back into four zeros.
  return (game.castling[WHITE_KING_SIDE] + 1) | ((game.castling[WHITE_QUEEN_SIDE] + 1) << 2) |
         ((game.castling[BLACK_KING_SIDE] + 1) << 4) | ((game.castling[BLACK_QUEEN_SIDE] + 1) << 6);
}

void unpack_castling(Game& game, int32_t byte) {
  game.castling[WHITE_KING_SIDE] = (byte & 3) - 1;
  game.castling[WHITE_QUEEN_SIDE] = ((byte >> 2) & 3) - 1;
  game.castling[BLACK_KING_SIDE] = ((byte >> 4) & 3) - 1;
  game.castling[BLACK_QUEEN_SIDE] = ((byte >> 6) & 3) - 1;
}

int32_t history_append(Game& game, Move move, int32_t captured, int32_t castling_byte) {
  // With capacity 80 and history_last 79, the next record needs index 80, so the vector grows to
  // 120 first. Growth may move the records, so a reference from history_entry must not be kept
  // across an append.
  if (game.history_last + 1 >= game.history_capacity) {
    game.history_capacity += HISTORY_GROWTH;
    game.history.resize(static_cast<size_t>(game.history_capacity));
  }
  const int32_t index = ++game.history_last;
  game.history[static_cast<size_t>(index)] = {static_cast<int16_t>(move & MOVE_MASK),
                                              static_cast<int16_t>(captured),
                                              static_cast<int16_t>(castling_byte)};
  return index;
}

const HistoryRecord& history_entry(const Game& game, int32_t index) { return game.history[static_cast<size_t>(index)]; }

// Takes the index of the last record to keep, not a count; -1 empties the history. The vector
// keeps its size.
void history_truncate(Game& game, int32_t n) { game.history_last = n; }

void history_reset(Game& game) {
  game.history_last = -1;
  if (game.history_capacity > HISTORY_START_CAPACITY) {
    game.history.resize(HISTORY_START_CAPACITY);
    game.history.shrink_to_fit();
    game.history_capacity = HISTORY_START_CAPACITY;
  }
}
