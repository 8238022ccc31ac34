#include "platform/foundation/FreeHeap.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void giveFreeHeapBack() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace platform
