#include "platform/foundation/HeapGrowthLimit.h"

#include <cstdio>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {

std::size_t residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return 0;
    }
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? std::size_t(resident) * std::size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

HeapGrowthLimit::HeapGrowthLimit(std::size_t allowedBytes) : allowed_(allowedBytes), base_(residentBytes()) {}

void HeapGrowthLimit::check() {
#ifdef __GLIBC__
    if (residentBytes() <= base_ + allowed_) {
        return;
    }
    malloc_trim(0);
    // More than allowed still resident is in use: the limit counts from
    // there, so that a run that needs more is not trimmed page after page.
    const std::size_t after = residentBytes();
    if (after > base_ + allowed_) {
        base_ = after;
    }
#endif
}

} // namespace platform
