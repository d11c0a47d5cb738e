// How the process's heap is kept. A game window calls settleHeap() once, first thing, before the
// graphics driver and the sound device start.
#pragma once

#include <cstddef>

namespace ds {

// Blocks of this many bytes or more get pages of their own from the system, given back the moment
// they are freed; smaller ones come from the shared heap as before.
inline constexpr size_t kOwnPagesFrom = 64 * 1024;

// Applies the allocator settings above to the C library's allocator. Calling it again is harmless.
void settleHeap();

}  // namespace ds
