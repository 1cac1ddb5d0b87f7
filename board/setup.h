// Setting up the Game's position: FEN text, position files, game files and
// the interface's edit mode, plus the FEN writer and the PRINT diagram.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/game.h"
#include "board/position.h"

// Returns 0, -2 on a malformed board, or ILLEGAL when the side not to move
// is in check. A failure leaves the Game as it was.
int32_t setup_from_fen(Game& game, const char* text);
// The same, and on a failure the reason in words ("no black king", "two
// white kings", "White, not to move, is in check", ...).
int32_t setup_from_fen(Game& game, const char* text, std::string* refusal);
// The Game's position as the opening book's key text. In Chess960 the
// castling rights are written in X-FEN (below).
std::string write_fen(const Game& game);
// The same text with the castling rights written as Chess960 names them:
// in X-FEN (K, Q, k, q for the outermost rook on the side, the file letter
// for another) or in Shredder-FEN (always the file letter), whatever the
// Game's mode.
enum class CastlingForm { X_FEN, SHREDDER };
std::string write_fen(const Game& game, CastlingForm form);
// The same text for a Position with the given side to move and en passant
// square (0 for none): the key of a position replayed outside the Game.
std::string write_fen(const Position& position, int32_t side, int32_t ep_square);
// Returns 0, -1 when the file cannot be opened, -2 on a bad line or a
// missing king.
int32_t load_position_file(Game& game, const char* name);
// Returns 0, -10 when the file cannot be opened or a FEN line fails, or the
// first non-zero result of play_move.
int32_t load_game_file(Game& game, const char* name);
// Reads its own lines from the input until "."; returns the result of
// finishing the set-up. A man that cannot be placed (a second king, a pawn
// on the first or last rank, a square already taken, more men than the
// slots hold) is left out of the position; when refusal is not null, it is
// set at "." to why the first such man was refused, or emptied when none
// was, since the position installed is then not the one the interface
// shows.
int32_t edit_mode(Game& game, std::FILE* input, int32_t side, std::string* refusal = nullptr);
void print_board(const Game& game);

