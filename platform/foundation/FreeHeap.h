#pragma once
// Hands the heap's free memory back to the system. The heap keeps what was
// freed for reuse (see keepPageImagesInTheHeap); work whose big buffers come
// from elsewhere (LargeBlocks) calls this when it starts, so that the free
// memory left by what came before does not stay resident beside them. Only
// worth its cost (every free range is given back, and faulted in again when
// reused) when at least `atLeast` bytes are free.

#include <cstddef>

namespace platform {

void giveFreeHeapBack(std::size_t atLeast = 0);

} // namespace platform
