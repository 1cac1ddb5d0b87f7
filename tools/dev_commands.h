// Subcommands of the developer tool. Each takes the arguments after its own
// name and returns the process exit status.
#pragma once

#include <string_view>
#include <vector>

using DevArguments = std::vector<std::string_view>;

// perft "<FEN>" <depth>: the leaf count, as "nodes <N>".
int run_perft(const DevArguments& arguments);
// divide "<FEN>" <depth>: "<move> <N>" per legal root move, then "nodes <N>".
int run_divide(const DevArguments& arguments);
// bench-perft: deep counts of the standard positions and the leaf nodes per
// second of the start position at depth 6.
int run_bench_perft(const DevArguments& arguments);
