// The search benchmark: fixed positions, each searched to a fixed depth as
// the engine's first search after start-up; the node total is the signature
// of the search's behaviour. The developer tool's bench runs it, and so does
// the engine itself (trevask bench), for the testing frameworks that read a
// bench line from the engine binary.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"
#include "search/search_reporter.h"

class Engine;

// Thirty-two positions: openings, middlegames with and without castling
// rights, positions in check, promotions and endgames of several kinds.
extern const char* const SEARCH_BENCH_POSITIONS[];
extern const int32_t SEARCH_BENCH_POSITION_COUNT;

constexpr int32_t DEFAULT_BENCH_DEPTH = 8;

struct FirstSearchOutcome {
  Move best = 0;  // 0: the position has no legal move
  int32_t score = 0;
  int32_t depth = 0;
  uint64_t nodes = 0;
  double seconds = 0;  // the search alone, without the set-up
};

// A whole decimal number from low to high that is the whole of text, as the
// bench's and the developer tool's arguments are read.
bool parse_whole_number(std::string_view text, long low, long high, long& value);

// The bench's own arguments, `[depth] [--threads n]` in either order, read
// into depth (1 to 30; left as given when absent) and threads (1 to 64).
// False when an argument is neither.
bool parse_depth_and_threads(const std::vector<std::string_view>& arguments, long& depth, long& threads);

// The engine's first search after start-up of a FEN position (board and side
// to move, castling from the men's squares): a table of the default size,
// freshly cleared; ordering tables zero; draw score 0; `threads` search
// threads; the depth limit and the target and maximum times (tenths of a
// second) given. A position without a legal move is not searched: the
// outcome is the score of being mated or of the stalemate, no move, no nodes.
// Returns false, with the reason, when the position cannot be set up or the
// table cannot be allocated. With chess960 the Game plays Chess960 and the
// FEN is read in full, castling in either form; otherwise the Game plays
// standard chess.
bool first_search(Engine& engine, const std::string& fen, int32_t depth_limit, int32_t target_ticks,
                  int32_t max_ticks, int32_t threads, SearchReporter& reporter, FirstSearchOutcome& outcome,
                  std::string& refusal, bool chess960 = false);

// bench [depth 1-30] [--threads 1-64]: every position to that depth, one line
// each to `out`, then the middlegame and the total nodes and speeds
// ("bench nodes <N> nps <R>"); with frameworks_line, last "<N> nodes <R>
// nps". A bad argument prints the usage, with `program` for the program's
// name, to standard error. Returns the exit status (0, or 2 for a bad
// argument or a failed search).
int run_search_bench(Engine& engine, const std::vector<std::string_view>& arguments, std::FILE* out,
                     const char* program, bool frameworks_line);
