/*
 * Holds the file-writing helpers used when unpacking, and the text for libzip error codes.
 * writeStreamAtomically pulls pieces from a ChunkSource into a mkstemp file beside the target,
 * then closes it and renames it over the target. writeFileAtomically does the same with a source
 * that hands out one in-memory buffer piece by piece. Any failure removes the temporary file.
 */
#include "platform/archive/ZipSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace platform::zip_support {

namespace {

// Loops because write may take only part of the buffer. An interrupted call is retried, and a
// return of 0 counts as failure so the loop cannot spin.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool writeFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error) {
    std::size_t given = 0;
    return writeStreamAtomically(
        path,
        [&](std::uint8_t* buffer, std::size_t capacity, std::string&) -> std::int64_t {
            const std::size_t n = std::min(capacity, size - given);
            std::memcpy(buffer, data + given, n);
            given += n;
            return static_cast<std::int64_t>(n);
        },
        error);
}

bool writeStreamAtomically(const std::string& path, const ChunkSource& next, std::string& error) {
    std::filesystem::path target(path);
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system. "XXXXXX" is the pattern that mkstemp fills in.
    std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    auto abandon = [&] {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const std::int64_t n = next(buffer, sizeof buffer, error);
        if (n < 0) {
            return abandon();
        }
        if (n == 0) {
            break;
        }
        if (!writeAll(fd, buffer, static_cast<std::size_t>(n))) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return abandon();
        }
    }
    if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace platform::zip_support
