// Fresh heap memory faulted in ahead of a burst of small allocations.
//
//   ReserveHeap(1 << 20);  // 1 MiB free at the top of the heap, faulted in
//   ... many small allocations, carved from it ...
//
// Building many small values (jq's compile of its builtins, a reply's rows converted for jq)
// touches fresh heap one 4 KiB page after another, and each first touch is a page fault. On the
// virtual machines we measured a fault costs some 10 µs, a thousand of them 10 ms; faulting the
// same pages in with one call costs a tenth of that.
//
// A reserve is a block taken from the top of the heap and given back at once, so that the
// allocations that follow are carved from it, and faulted in without changing what it holds.
// The first reserve keeps the C library from handing long blocks out as mappings of their own
// and from giving the top of the heap back to the system, for the rest of the process. Where
// that cannot be done (a C library other than glibc, a sanitizer's allocator in its place, Linux
// before 5.14), nothing is reserved, and pages are faulted in as they are touched.
#pragma once

#include <cstddef>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TROVIK_HEAP_RESERVE 1
#else
#define TROVIK_HEAP_RESERVE 0
#endif

namespace trovik {

// Whether this build makes reserves at all (glibc's own allocator).
inline constexpr bool kHeapReserveAvailable = TROVIK_HEAP_RESERVE;

// The largest reserve: a longer request reserves this much.
inline constexpr size_t kMaxHeapReserve = size_t{16} << 20;

// glibc's cap on the mmap threshold (DEFAULT_MMAP_THRESHOLD_MAX of its malloc: 4 MiB times the
// size of a long, 32 MiB on 64-bit systems). The first reserve sets the threshold to twice the
// largest reserve, so that blocks that long still come from the heap. A glibc that enforces the
// cap (its manual documents it; older releases refuse a higher value, newer ones take any)
// would refuse that setting, and every reserve would then be silently off.
inline constexpr size_t kGlibcMmapThresholdCap = (size_t{4} << 20) * sizeof(long);
// Where long has 32 bits the cap is 512 KiB instead: such builds reserve only on a glibc that
// takes any threshold.
static_assert(sizeof(long) < 8 || 2 * kMaxHeapReserve <= kGlibcMmapThresholdCap,
              "kMaxHeapReserve above half glibc's cap on the mmap threshold turns reserves off");

// Leaves `bytes` of free memory at the top of the heap, faulted in.
void ReserveHeap(size_t bytes) noexcept;

}  // namespace trovik
