// Heap memory reserved and faulted in ahead of many small allocations.
#include "base/heap_reserve.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace trovik {
namespace {

// Whether this kernel can fault pages in ahead (Linux 5.14 on); before, a reserve does nothing.
bool KernelPopulates() {
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  void* map = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return false;
  const bool ok = ::madvise(map, page, MADV_POPULATE_WRITE) == 0;
  ::munmap(map, page);
  return ok;
}

// The byte a test writes at offset j of a block: never zero, and unlike its neighbours.
unsigned char PatternByte(size_t j) { return static_cast<unsigned char>(j % 251 + 1); }

// Reserving the heap never changes what the blocks already taken from it hold, nor what the
// memory it covers holds: on another thread, code may have been handed that memory between the
// reserve's taking it and faulting it in.
TEST(ReserveHeap, KeepsWhatTheHeapHolds) {
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  for (size_t i = 0; i < 64; ++i) {
    const size_t size = 1000 + 997 * i;
    blocks.emplace_back(new unsigned char[size]);
    std::memset(blocks.back().get(), int(i + 1), size);
  }
  const size_t reserve = size_t{1} << 20;
  ReserveHeap(reserve);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t size = 1000 + 997 * i;
    for (size_t j = 0; j < size; j += 499) ASSERT_EQ(blocks[i][j], i + 1) << i << " " << j;
  }

  if (!kHeapReserveAvailable) return;  // no reserve is made: it covers nothing
  // The block the next reserve takes (the heap hands the same one out again), filled first. Its
  // first bytes are left out: the C library keeps its free list there while it is free.
  constexpr size_t kFreeListBytes = 32;
  auto* covered = static_cast<unsigned char*>(std::malloc(reserve));
  ASSERT_NE(covered, nullptr);
  for (size_t j = 0; j < reserve; ++j) covered[j] = PatternByte(j);
  std::free(covered);
  ReserveHeap(reserve);
  auto* again = static_cast<unsigned char*>(std::malloc(reserve));
  ASSERT_EQ(again, covered) << "the heap handed another block out";
  // What the heap holds there is read as it is, not assumed.
  asm volatile("" : : "r"(again) : "memory");
  size_t changed = 0;
  for (size_t j = kFreeListBytes; j < reserve; ++j) changed += again[j] != PatternByte(j);
  EXPECT_EQ(changed, 0u) << "of " << reserve - kFreeListBytes << " bytes";
  std::free(again);
}

// The heap handed out after a reserve is already in memory: no page of it is first faulted
// in by the writes that follow.
TEST(ReserveHeap, TheMemoryHandedOutNextIsResident) {
  if (!kHeapReserveAvailable) GTEST_SKIP() << "reserves need glibc's own allocator";
  if (!KernelPopulates()) GTEST_SKIP() << "this kernel cannot fault pages in ahead";
  // Longer than any heap the tests before it may have left: most of it is fresh.
  ReserveHeap(kMaxHeapReserve);
  const size_t size = kMaxHeapReserve / 4 * 3;
  void* block = std::malloc(size);
  ASSERT_NE(block, nullptr);
  const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
  std::vector<unsigned char> resident((end - begin) / page);
  ASSERT_EQ(::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()), 0);
  size_t missing = 0;
  for (unsigned char r : resident) missing += (r & 1) == 0;
  EXPECT_EQ(missing, 0u) << "of " << resident.size() << " pages";
  std::free(block);
}

}  // namespace
}  // namespace trovik
