#include "platform/core/Heap.h"

#include <malloc.h>  // Required for: mallopt()

namespace ds {

// A software renderer bins every frame's triangles in blocks of a little over 64 KB and writes
// only part of each. Taken from the shared heap, a block's pages stay resident once any frame has
// written them, and a block freed between long-lived allocations (the shaders built during play)
// cannot be given back; with pages of their own only the written pages are resident and a freed
// block goes back at once. About 3 MB less at 1280 x 720, for a few dozen small system calls a
// frame. Setting the threshold also keeps the C library from raising it on its own after a large
// block is freed, which would send the blocks back to the shared heap.
void settleHeap() {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnPagesFrom));
#endif
}

}  // namespace ds
