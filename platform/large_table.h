// Memory for the large tables the search probes at random (the
// transposition and pawn hash tables). Each probe lands on a page of its
// own, so with ordinary small pages nearly every probe also misses the
// address translation cache; the memory is therefore aligned to, and
// offered to the system as, huge pages where the system has them. The
// contents are as malloc leaves them; free with large_table_free.
#pragma once

#include <cstddef>

// Returns nullptr when memory is short.
void* large_table_allocate(std::size_t bytes);
// Zeroed memory, as calloc.
void* large_table_allocate_zeroed(std::size_t bytes);
// Zeroed memory on a huge page of its own for a table smaller than one that
// is probed as often as the large ones (the evaluation cache): on small
// pages its probes would need more address translations than the cache
// of them holds. Most of the page stays unused.
void* hot_table_allocate_zeroed(std::size_t bytes);
void large_table_free(void* memory);
