#include "platform/large_table.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The huge page size of x86-64 Linux; elsewhere the alignment is harmless.
constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

void* huge_page_allocate(std::size_t bytes) {
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (bytes + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
  void* memory = std::aligned_alloc(HUGE_PAGE_BYTES, rounded);
  if (memory == nullptr) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Advice only: without huge pages the table works the same, slower.
  madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return memory;
}

void* zeroed(void* memory, std::size_t bytes) {
  if (memory != nullptr) std::memset(memory, 0, bytes);
  return memory;
}

}  // namespace

void* large_table_allocate(std::size_t bytes) {
  if (bytes < HUGE_PAGE_BYTES) return std::malloc(bytes);
  return huge_page_allocate(bytes);
}

void* large_table_allocate_zeroed(std::size_t bytes) { return zeroed(large_table_allocate(bytes), bytes); }

void* hot_table_allocate_zeroed(std::size_t bytes) { return zeroed(huge_page_allocate(bytes), bytes); }

void large_table_free(void* memory) { std::free(memory); }
