// Fresh heap memory faulted in ahead of a burst of small allocations.
//
//   HeapReserve(1 << 20).Populate();  // 1 MiB free at the top of the heap, faulted in
//   ... many small allocations, carved from it ...
//
// Building many small values (jq's compile of its builtins, a reply's rows converted for jq)
// touches fresh heap one 4 KiB page after another, and each first touch is a page fault. On the
// virtual machines we measured a fault costs some 10 µs, a thousand of them 10 ms; faulting the
// same pages in with one call costs a tenth of that.
//
// A reserve is a block taken from the top of the heap and given back at once: the allocations
// that follow are carved from it, and Populate faults it in without changing what it holds, so
// it may also run on another thread while they are made. The first reserve keeps the C library
// from handing long blocks out as mappings of their own and from giving the top of the heap back
// to the system, for the rest of the process. Where that cannot be done (a C library other than
// glibc, a sanitizer's allocator in its place, Linux before 5.14), nothing is reserved or
// populated, and pages are faulted in as they are touched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trovik {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TROVIK_HEAP_RESERVE 1
#else
#define TROVIK_HEAP_RESERVE 0
#endif

class HeapReserve {
 public:
  // Whether this build makes reserves at all (glibc's own allocator).
  static constexpr bool kAvailable = TROVIK_HEAP_RESERVE;
  // The largest reserve: a longer request reserves this much.
  static constexpr size_t kMaxBytes = size_t{16} << 20;

  explicit HeapReserve(size_t bytes) noexcept;

  // Faults the reserve in, without changing what it holds; safe to call from any thread while
  // the heap is in use.
  void Populate() const noexcept;

 private:
  uintptr_t begin_ = 0;  // whole pages of the reserve
  uintptr_t end_ = 0;
};

}  // namespace trovik
