#include "base/heap_reserve.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#if TROVIK_HEAP_RESERVE
#include <malloc.h>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace trovik {

namespace {

#if TROVIK_HEAP_RESERVE
// Long blocks come from the heap (up to twice the largest reserve), and free memory at its top
// stays there: otherwise a reserve would be a mapping of its own, gone once given back.
bool KeepTopOfHeap() {
  static const bool kept = [] {
    return mallopt(M_MMAP_THRESHOLD, int(2 * HeapReserve::kMaxBytes)) == 1 &&
           mallopt(M_TRIM_THRESHOLD, int(4 * HeapReserve::kMaxBytes)) == 1;
  }();
  return kept;
}
#endif

}  // namespace

HeapReserve::HeapReserve(size_t bytes) noexcept {
#if TROVIK_HEAP_RESERVE
  if (bytes == 0 || !KeepTopOfHeap()) return;
  bytes = std::min(bytes, kMaxBytes);
  void* block = std::malloc(bytes);
  if (block == nullptr) return;
  static const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(block);
  begin_ = (start + page - 1) & ~(page - 1);
  end_ = std::max(begin_, (start + bytes) & ~(page - 1));
  std::free(block);
#else
  (void)bytes;
#endif
}

void HeapReserve::Populate() const noexcept {
  // A kernel without MADV_POPULATE_WRITE refuses it: the pages are then faulted in as touched.
  if (end_ > begin_) ::madvise(reinterpret_cast<void*>(begin_), end_ - begin_, MADV_POPULATE_WRITE);
}

}  // namespace trovik
