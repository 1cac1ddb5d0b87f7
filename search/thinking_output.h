// The lines a search shows the interface: a thinking line whenever the root
// search has something to report, and the stat01 status line.
#pragma once

#include <atomic>
#include <cstdint>

// Thinking output on (POST) or off (NOPOST).
extern std::atomic<int32_t> post_enabled;

// Prints, when post_enabled is set, "%d %3d %5u %7u " with the depth, the
// score in centipawns, the seconds (at least 1) in centiseconds and the nodes
// since start_nodes, then the display variation.
void print_thinking_line(int32_t depth, int32_t score, uint32_t start_nodes, uint32_t seconds);
// Prints the stat01 line, whatever post_enabled says.
void print_stat01();
