#include "platform/tablebase.h"

int32_t tb_counts[2 * TB_COUNTS_PER_SIDE] = {};
int32_t tb_squares[2][TB_SQUARES_PER_SIDE] = {};

// No probing library is linked in this build: every probe has no answer.
int32_t tb_probe(int32_t, int32_t) { return TB_UNKNOWN; }
int32_t tb_init_paths(const char*) { return 0; }
void tb_init_cache(size_t) {}
void tb_release() {}
