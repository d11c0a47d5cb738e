#include <gtest/gtest.h>
#include <malloc.h>  // Required for: mallinfo2()

#include <cstdlib>
#include <cstring>

#include "platform/core/Heap.h"

#if defined(__SANITIZE_ADDRESS__)
#define DS_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DS_OWN_ALLOCATOR 1
#endif
#endif

namespace ds {
namespace {

#ifndef DS_OWN_ALLOCATOR
// Bytes the C library hands out as blocks with pages of their own while 64 blocks of `bytes`
// are held, less before. A block may still come from free room in the shared heap (its top, a
// block freed earlier), but only the first few can: 64 of them are more than that room.
size_t ownPagesWhileHolding(size_t bytes) {
  constexpr int kBlocks = 64;
  const size_t before = mallinfo2().hblkhd;
  void* blocks[kBlocks];
  for (void*& block : blocks) {
    block = std::malloc(bytes);
    std::memset(block, 1, bytes);  // written, so the allocation cannot be left out
  }
  const size_t during = mallinfo2().hblkhd;
  for (void* block : blocks) std::free(block);
  return during > before ? during - before : 0;
}
#endif

TEST(Heap, BlocksFromTheThresholdUpGetPagesOfTheirOwnAndSmallerOnesShareTheHeap) {
#ifdef DS_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator takes the place of the C library's";
#else
  settleHeap();
  struct Case {
    size_t bytes;
    bool ownPages;
  };
  // The software renderer's binning blocks are a little over 64 KB; the library's own default
  // would keep everything under 128 KB in the shared heap, and more after a large block is freed.
  const Case cases[] = {
      {16 * 1024, false},
      {kOwnPagesFrom - 4096, false},
      {kOwnPagesFrom + 16, true},
      {96 * 1024, true},
      {1u << 20, true},  // freed, it would raise the library's own threshold above the next ones
      {kOwnPagesFrom + 16, true},
  };
  for (const Case& c : cases) {
    const size_t own = ownPagesWhileHolding(c.bytes);
    if (c.ownPages) EXPECT_GE(own, 48 * c.bytes) << c.bytes << " bytes";
    else EXPECT_EQ(own, 0u) << c.bytes << " bytes";
  }
  // Freed blocks' pages go back at once: nothing of them is left counted.
  const size_t before = mallinfo2().hblkhd;
  ownPagesWhileHolding(256 * 1024);
  EXPECT_EQ(mallinfo2().hblkhd, before);
#endif
}

}  // namespace
}  // namespace ds
