#pragma once
// Hands the heap's free memory back to the system. The heap keeps what was
// freed for reuse (see keepPageImagesInTheHeap); work whose big buffers come
// from elsewhere (LargeBlocks) calls this when it starts, so that the free
// memory left by what came before does not stay resident beside them.

namespace platform {

void giveFreeHeapBack();

} // namespace platform
