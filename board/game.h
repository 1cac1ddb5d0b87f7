// The game record: the one Game of the run, with its own board, the working
// Position every search starts from, the legal moves of the side to move,
// the history of the half-moves played, and the per-game state the driver
// keeps between searches.
#pragma once

#include <cstdint>
#include <vector>

#include "board/position.h"
#include "board/repetition.h"

// One half-move of the history: the move as it stood in root_moves (so its
// kind is right), the slot it captured (EMPTY if none), and the castling
// states before it, each state + 1 in two bits: WK bits 0-1, WQ 2-3, BK 4-5,
// BQ 6-7.
struct HistoryRecord {
  int16_t move;
  int16_t captured;
  int16_t castling;
};

constexpr int32_t HISTORY_START_CAPACITY = 80;
constexpr int32_t HISTORY_GROWTH = 40;

struct Game {
  std::vector<HistoryRecord> history;  // history_capacity records
  int32_t history_capacity = 0;
  int32_t history_last = -1;  // index of the last stored record
  int32_t last_ply = -1;      // index of the last half-move played
  // Half-moves before the first one of the history: a set-up position that
  // gives a move number starts the game there. 0 otherwise.
  int32_t first_ply = 0;
  int32_t depth_limit = 999;
  int32_t book_last_ply = -1;
  int32_t ep_square = 0;  // en passant target when a capture there is possible
  // The master copy of the position.
  int32_t square[32] = {};
  int32_t board[64] = {};
  int32_t type[33] = {};
  int32_t value[32] = {};
  int32_t side_to_move = 0;
  int32_t castling[4] = {};
  // Where each castling rook started, by castling state index: the corners
  // in standard chess, any square of the home rank in Chess960. The rook of
  // a right still held stands there; taking castling back puts it there.
  int32_t castling_rook[4] = {7, 63, 0, 56};
  // Chess960: set-ups read the castling rights of either FEN form and name
  // the rook, and the protocols write castling as that variant wants. A
  // setting of the interface's: a new game keeps it.
  bool chess960 = false;
  // The game began from the standard start position (a new game, or a
  // set-up of that position): in Chess960, only such a game may use the
  // opening book.
  bool standard_start = true;
  MoveList root_moves = {};     // moves of the side to move, illegal ones flagged
  Position search_position = {};
  int32_t game_over = 0;  // 1 illegal set-up, 2 mate, 3 stalemate
  int32_t target_time = 60;  // tenths of a second
  int32_t max_time = 60;
  int32_t resign_count = 0;
  int32_t last_score = 0;
  int32_t keep_table = 0;  // a new game keeps the transposition table
  int32_t book_tries = 10;  // book misses still allowed in this game
  Move last_move = 0;
  Move ponder_move = 0;
  Move ponder_reply = 0;
  uint32_t ponder_time = 0;
  int32_t ponder_depth = 0;
  int32_t ponder_score = -32767;
  // The positions reached since the last irreversible move, for the
  // repetition claims; REP_TABLE_SIZE entries from create_game on.
  std::vector<RepEntry> repetitions;
  // How many times new_game has run: tells a caller whether a load began a
  // new game.
  uint32_t new_games = 0;
};

// The number of the last half-move played, counted from the first move of
// the game (0 for White's first move, -1 before it), whatever move number a
// set-up started from: the move numbers of the game log and the moves done
// for the time control go by it. last_ply alone indexes the history.
inline int32_t game_last_ply(const Game& g) { return g.first_ply + g.last_ply; }

// Result codes of play_move.
constexpr int32_t PLAY_LEAVES_KING_ATTACKED = -2;
constexpr int32_t PLAY_NOT_LISTED = -1;
constexpr int32_t PLAY_OK = 0;
constexpr int32_t PLAY_NEEDS_PROMOTION_PIECE = 1;
constexpr int32_t PLAY_MATE = 2;
constexpr int32_t PLAY_STALEMATE = 3;
constexpr int32_t PLAY_REPETITION = 4;
constexpr int32_t PLAY_FIFTY_MOVES = 5;
constexpr int32_t PLAY_INSUFFICIENT_MATERIAL = 6;

// Builds the history at its start capacity and the repetition table, and
// starts a new game; called once for each Game.
void create_game(Game& game);
// Releases the history; called once at program end.
void destroy_game(Game& game);
// The initial position and a fresh per-game state. What the search keeps
// (its tables) is the caller's to clear.
void new_game(Game& game);
// Forgets the positions the game's repetition table has counted: a new
// position shares no history with the one before it.
void clear_game_repetitions(Game& game);
void refresh_root_moves(Game& game);
// Before any move has been played from the start or a set-up position,
// makes `side` the side to move and lists its moves: interfaces that set up
// a position with Black to move say so by the WHITE or BLACK command before
// EDIT. A position in which the side not to move is in check, or a king is
// missing, is marked over with no moves. Returns false, changing nothing,
// once a move has been played.
bool set_side_to_move(Game& game, int32_t side);
void set_start_position(Game& game, Position& position);
int32_t play_move(Game& game, Move move);
int32_t undo_move(Game& game);
// Why the side to move has no legal move: PLAY_MATE when it is in check,
// PLAY_STALEMATE when it is not. PLAY_OK when it has a move, and for a
// position that is no legal one (a set-up marked over with code 1).
int32_t no_move_outcome(const Game& game);

// Whether the game is one of standard chess, or of Chess960 begun from the
// standard arrangement: the only games the opening book may answer.
inline bool plays_standard_arrangement(const Game& game) { return !game.chess960 || game.standard_start; }

// After a set-up has installed its board and castling states: notes where
// the castling rooks of the rights held stand, and whether the position is
// the standard start.
void note_set_up_start(Game& game);
// Whether a move given by the interface (`typed`, its kind NORMAL unless
// the interface named castling, en passant or a promotion) names the listed
// move `listed`: the same squares, and a castling word names only castling.
// In Chess960 a king's move without the castling kind never names castling,
// since the king's one-step move may have the same squares.
bool names_listed_move(const Game& game, Move typed, Move listed);

void load_search_position(Game& game);
void store_search_position(Game& game);

int32_t is_irreversible(Move move, const Position& position);
int32_t ep_target(Move move, const Position& position);
int32_t captured_slot(const Game& game, Move move);
int32_t pack_castling(const Game& game);
void unpack_castling(Game& game, int32_t byte);
void take_back_on_board(Game& game, const HistoryRecord& record);

int32_t history_append(Game& game, Move move, int32_t captured, int32_t castling_byte);
const HistoryRecord& history_entry(const Game& game, int32_t index);
void history_truncate(Game& game, int32_t n);
void history_reset(Game& game);
