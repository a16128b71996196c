#include "base/heap_reserve.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
// Long blocks come from the heap (up to twice the largest reserve, within glibc's cap on the
// threshold: kGlibcMmapThresholdCap), and free memory at its top stays there: otherwise a
// reserve would be a mapping of its own, gone once given back.
bool KeepTopOfHeap() {
  static const bool kept = [] {
    return mallopt(M_MMAP_THRESHOLD, int(2 * kMaxHeapReserve)) == 1 &&
           mallopt(M_TRIM_THRESHOLD, int(4 * kMaxHeapReserve)) == 1;
  }();
  return kept;
}
#endif

}  // namespace

void ReserveHeap(size_t bytes) noexcept {
#if TROVIK_HEAP_RESERVE
  if (bytes == 0 || !KeepTopOfHeap()) return;
  bytes = std::min(bytes, kMaxHeapReserve);
  void* block = std::malloc(bytes);
  if (block == nullptr) return;
  static const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t begin = (start + page - 1) & ~(page - 1);  // its whole pages
  const uintptr_t end = (start + bytes) & ~(page - 1);
  std::free(block);
  // A kernel without MADV_POPULATE_WRITE refuses it: the pages are then faulted in as touched.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)bytes;
#endif
}

}  // namespace trovik
