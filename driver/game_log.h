// The game log: a text file that records every game of the run move by
// move, with the engine's score and principal variation beside its own
// moves. An xboard session keeps one, a UCI session none (a UCI interface
// keeps its own record, and starts the engine wherever it likes). It is
// "trevask.log" in the working directory (where the interface keeps the
// engine's book and configuration, and where a user looks for it, whatever
// path the engine was started by), emptied at each start and open for the
// whole run. The engine holds its log with an advisory lock for as long as it
// runs, so that a second engine in the same directory (one interface
// playing the engine against itself) neither writes into it nor empties it,
// but takes the next free name, trevask-2.log, trevask-3.log ... When no log
// can be created the engine plays without it, silently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/game.h"

class SearchWorker;

// Opens this log file for writing, held, created or emptied. Returns false,
// leaving the engine without a log, when it cannot be created or another
// live engine holds it (which leaves it as it was).
bool open_game_log(const std::string& file_name);
// Opens the first free log in the first of the directories that can take
// one ("" is the working directory): trevask.log, or when another engine
// holds that (or something else has the name) trevask-2.log, trevask-3.log
// and so on. A directory in which no file can be made passes the choice to
// the next one, which is created when missing. Returns the log's name,
// empty when the engine is left without a log.
std::string open_session_log(const std::vector<std::string>& directories);
// The name open_session_log would choose now, found without creating,
// emptying or holding anything; empty when there would be no log.
std::string expected_session_log(const std::vector<std::string>& directories);
// Flushes and closes the log; every later write is dropped.
void close_game_log();
void flush_game_log();

// Writes one move line: the move number and a marker (".  " with White to
// move, "..." with Black), the move in algebraic notation from the Game's
// list of moves, and a bracketed comment, which for the engine's own moves
// (engine_flag 1) holds the score and the principal variation when these
// changed since they were last logged (read from `search`, the main worker
// of the search that found the move). Call it before the move is applied.
void log_move(const Game& game, Move move, int32_t engine_flag, const SearchWorker* search = nullptr);
// The header line of a new game.
void log_game_header();

// The score's text in the log, always ending in one blank: " " for no
// score, "+INF " / "-INF ", "+MAT3 " for a mate in three, else pawns with
// two decimals and a sign ("+1.00 ").
std::string score_text(int32_t score);
