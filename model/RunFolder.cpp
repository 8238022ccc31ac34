/*
 * Makes a uniquely named folder in the temp folder and holds a non-blocking exclusive flock on it
 * for as long as the object lives, then removes the folder on destruction. removeAbandoned scans
 * Caches/Temp for folders with a prefix and deletes only those whose lock it can take, which
 * leaves folders held by live runs alone.
 */
#include "model/RunFolder.h"

#include "model/FilesUtils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace scribora {

namespace {

// A descriptor of the folder holding an exclusive lock, or -1 when another
// run holds it (or the folder cannot be opened).
int lockFolder(const std::string& path) {
    // O_NOFOLLOW together with O_DIRECTORY refuses a symbolic link in the folder's place, so the
    // lock is always taken on the folder itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::unique_ptr<RunFolder> RunFolder::create(const char* format) {
    const std::string temp = FilesUtils::getTempFolder();
    const std::string path = (fs::path(temp) / FilesUtils::uniqueTimeName(format, temp)).string();
    std::error_code error;
    if (!fs::create_directory(path, error)) {
        platform::log("Can't create directory: " + path);
        return nullptr;
    }
    const int lock = lockFolder(path);
    // A folder that was just made but cannot be locked is removed at once, so no unlocked run
    // folder is left behind.
    if (lock < 0) {
        fs::remove_all(path, error);
        return nullptr;
    }
    return std::unique_ptr<RunFolder>(new RunFolder(path, lock));
}

RunFolder::~RunFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    ::close(lock_);
}

std::size_t RunFolder::removeAbandoned(const std::string& prefix) {
    const std::string temp = fs::path(FilesUtils::getCachesFolder()) / "Temp";
    std::vector<fs::path> candidates;
    std::error_code error;
    // Listing stops at the first error, so an unreadable Temp folder simply yields no candidates.
    for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->path().filename().string().rfind(prefix, 0) == 0 && !it->is_symlink(typeError) &&
            it->is_directory(typeError)) {
            candidates.push_back(it->path());
        }
    }
    std::size_t removed = 0;
    for (const auto& path : candidates) {
        // Held while it is removed, so no run can take it up meanwhile.
        const int lock = lockFolder(path.string());
        if (lock < 0) {
            continue;
        }
        std::error_code removeError;
        // remove_all counts every entry it removes, so any count above zero stands for one folder;
        // the lock is closed only after removal.
        removed += fs::remove_all(path, removeError) > 0 ? 1 : 0;
        ::close(lock);
    }
    if (removed > 0) {
        platform::log(platform::stringWithFormat("Removed %zu folders of runs that ended without cleaning up",
                                                 removed));
    }
    return removed;
}

} // namespace scribora
