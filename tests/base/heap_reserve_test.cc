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

// Reserving the heap never changes what the blocks already taken from it hold.
TEST(ReserveHeap, KeepsWhatTheHeapHolds) {
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  for (size_t i = 0; i < 64; ++i) {
    const size_t size = 1000 + 997 * i;
    blocks.emplace_back(new unsigned char[size]);
    std::memset(blocks.back().get(), int(i + 1), size);
  }
  ReserveHeap(size_t{1} << 20);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t size = 1000 + 997 * i;
    for (size_t j = 0; j < size; j += 499) ASSERT_EQ(blocks[i][j], i + 1) << i << " " << j;
  }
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
