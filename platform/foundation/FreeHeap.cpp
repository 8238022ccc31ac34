/*
 * Trims glibc's heap with malloc_trim unless fewer than atLeast bytes are free; a zero atLeast
 * always trims.
 */
#include "platform/foundation/FreeHeap.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void giveFreeHeapBack(std::size_t atLeast) {
#ifdef __GLIBC__
    if (atLeast > 0 && mallinfo2().fordblks < atLeast)
        return;
    malloc_trim(0);
#else
    (void)atLeast;
#endif
}

} // namespace platform
