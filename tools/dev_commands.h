// Subcommands of the developer tool. Each takes the arguments after its own
// name and returns the process exit status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/game.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "eval/root_preparation.h"

using DevArguments = std::vector<std::string_view>;

// perft [--search] [--960] "<FEN>" <depth>: the leaf count, as "nodes <N>".
int run_perft(const DevArguments& arguments);
// divide [--960] "<FEN>" <depth>: "<move> <N>" per legal root move, then
// "nodes <N>"; with --960 castling is written as the king taking its rook.
int run_divide(const DevArguments& arguments);
// bench-perft: deep counts of the standard positions and the leaf nodes per
// second of the start position at depth 6.
int run_bench_perft(const DevArguments& arguments);

// eval "<FEN>": the evaluation's terms and score for the side to move.
int run_eval(const DevArguments& arguments);
// bench-eval [passes]: evaluations per second over a fixed set of positions,
// with the pawn hash table warm and cold.
int run_bench_eval(const DevArguments& arguments);
// eval-signature [count]: a 64-bit signature of every evaluation term over a
// fixed corpus of count positions from fixed-seed random games.
int run_eval_signature(const DevArguments& arguments);

// search [--960] "<FEN>" [--depth D] [--time S] [--tb DIRS]: one search as the
// engine's first search after start-up, with its thinking lines, then
// "bestmove <move> score <N> depth <D> nodes <N>". A position without a
// legal move is not searched: "bestmove (none) score <N> depth 0 nodes 0",
// the score of being mated (-32700) or of the stalemate (the draw score, 0).
int run_search(const DevArguments& arguments);
// bench [depth]: fixed positions searched from cleared tables; the node
// total is the search's signature.
int run_bench(const DevArguments& arguments);
// bench-time [searches]: searches with target times of 1 to 20 tenths and
// how far each ran past its maximum time.
int run_bench_time(const DevArguments& arguments);
// pv-lines [depth] [--threads N]: the benchmark's positions searched to
// depth (default 10) as bench searches them; every thinking line's variation
// played out move by move, the illegal ones printed, and the share of the
// lines of depth 6 and more that show fewer than three moves. Exit status 1
// when a line is illegal.
int run_pv_lines(const DevArguments& arguments);
// make-book [--plies N] [--min-games K] -o FILE GAMEFILE...: an opening book
// from games in PGN; problems with single games on standard error, the
// counts on standard output.
int run_make_book(const DevArguments& arguments);
// book "<FEN>" [--book FILE]: the book's record of a position, each move with
// its games, points and weight.
int run_book(const DevArguments& arguments);

// The evaluation tools' state: a Game to set positions up in, the tables of
// the last root preparation, a pawn hash table (allocated by the tool that
// wants one) and the root side and draw score the evaluations see.
struct DevEvalState {
  DevEvalState() { create_game(game); }
  Game game;
  RootTables tables;
  PawnHashTable pawn_hash;
  int32_t root_side = WHITE;
  int32_t draw_score = 0;
  // What an evaluation reads: with or without the pawn hash table.
  EvalContext context(bool with_table = true) {
    EvalContext c;
    c.tables = &tables;
    c.pawn_hash = with_table ? &pawn_hash : nullptr;
    c.draw_for_white = draw_score_for_white(draw_score, root_side);
    return c;
  }
};
DevEvalState& dev_eval_state();

// Sets the tools' Game up from FEN text and prepares its search position as
// a search root: keys, the root side and the evaluation's root preparation.
// Returns setup_from_fen's result, with the reason in refusal when given;
// side receives the side to move.
int32_t set_up_eval_root(const std::string& fen, int32_t& side, std::string* refusal = nullptr);

// config: the files the engine would use in the current directory (its
// configuration, opening book, tablebase directories and game log, and
// where each was found), the settings in effect and the problems found in
// them.
int run_config(const DevArguments& arguments);

// Sets the Game up from FEN text. When it cannot be, prints
// "trevask-dev COMMAND: cannot set up '<FEN>': <reason>" on standard error
// and returns false. With chess960 the Game plays Chess960 and the FEN is
// read in full (four to six fields, castling in X-FEN or Shredder-FEN).
bool set_up_fen(Game& game, const char* command, const std::string& fen, bool chess960 = false);
