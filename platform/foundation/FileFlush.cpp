/*
 * Pushes written data to disk through POSIX calls: each path is opened read-only, flushed and
 * closed. flushFolderTree lists the tree first, then starts writeback for every file, then waits
 * on each file, then flushes the folders. flushFileSystemOf hands the whole file system to syncfs.
 * Each failure is reported through an optional error string.
 */
#include "platform/foundation/FileFlush.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Always returns false, so callers can write `return fail(...)` or use it after `||`. A null
// `error` just skips the message.
bool fail(std::string* error, const std::string& what, int code) {
    if (error) {
        *error = what + ": " + std::strerror(code);
    }
    return false;
}

enum class Flush { Start, Wait };

bool flushPath(const std::string& path, int openFlags, Flush flush, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | openFlags);
    if (fd < 0) {
        return fail(error, "cannot open " + path, errno);
    }
    bool done = true;
    // The range 0, 0 covers the whole file. Its result is ignored, so a Start never fails once the
    // open succeeds. On a Wait, EINVAL from a folder is not counted as a failure.
    if (flush == Flush::Start) {
        // Only a hint: the wait below is what counts.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    } else if (::fsync(fd) != 0 && !((openFlags & O_DIRECTORY) && errno == EINVAL)) {
        done = fail(error, "cannot flush " + path, errno);
    }
    ::close(fd);
    return done;
}

} // namespace

bool flushFolder(const std::string& folder, std::string* error) {
    return flushPath(folder.empty() ? "." : folder, O_DIRECTORY, Flush::Wait, error);
}

bool flushFolderTree(const std::string& folder, std::string* error) {
    std::vector<std::string> files;
    // The root has depth 0. Entries get it.depth() + 1, so the root's direct children have depth
    // 1.
    std::vector<std::pair<std::size_t, std::string>> folders{{0, folder}}; // depth, path
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // symlink_status does not follow links, so a link to a folder is neither descended into
        // nor flushed.
        const auto status = it->symlink_status(typeError);
        if (fs::is_directory(status)) {
            folders.emplace_back(std::size_t(it.depth()) + 1, it->path().string());
        } else if (fs::is_regular_file(status)) {
            files.push_back(it->path().string());
        }
    }
    if (ec) {
        return fail(error, "cannot list " + folder, ec.value());
    }
    for (const std::string& file : files) {
        if (!flushPath(file, 0, Flush::Start, error)) {
            return false;
        }
    }
    for (const std::string& file : files) {
        if (!flushPath(file, 0, Flush::Wait, error)) {
            return false;
        }
    }
    // Sorts by depth, deepest first, so children come before parents. For example, depths 0, 1, 2
    // become 2, 1, 0. The sort is stable, so equal depths keep their listing order and the root
    // stays last.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : folders) {
        if (!flushFolder(entry.second, error)) {
            return false;
        }
    }
    return true;
}

bool flushFileSystemOf(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(error, "cannot open " + path, errno);
    }
    // fail is called only when syncfs returns nonzero.
    const bool done = ::syncfs(fd) == 0 || fail(error, "cannot flush the file system of " + path, errno);
    ::close(fd);
    return done;
}

} // namespace platform
