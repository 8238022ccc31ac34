#pragma once
// The path an open descriptor names, for tests that stand their own fsync or
// syncfs in front of the C library's and record what was flushed.

#include <cstdio>
#include <string>
#include <unistd.h>

namespace testing_support {

// "?" when it cannot be read.
inline std::string pathOfDescriptor(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
}

} // namespace testing_support
