// The bytes a test's process holds from the allocator, for tests of how much
// memory a piece of work holds. Counted wherever the allocator took them:
// blocks mapped on their own and blocks in its heaps, where a large request
// may be served without a new mapping from room an earlier test freed.
#pragma once
#include <malloc.h>

#include <cstddef>

inline std::size_t heapBytesInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
