/*
 * Keeps the files and folders the process makes owner-only. It does this with the process creation
 * mask, while saving the user's own mask. The user's mask is saved once, in an atomic, and is
 * still applied to folders made outside the home. A home that is open to the group or others is
 * closed once: the settings file, the Documents and Library trees, and then the home itself are
 * changed entry by entry, never through a link.
 */
#include "platform/foundation/PrivateFiles.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr mode_t kPrivateMask = 077;
constexpr mode_t kOpenBits = S_IRWXG | S_IRWXO;

// -1 means the user's mask has not been saved yet.
std::atomic<int> gUserMask{-1};

// Owner-only, never through a link: a link's target may be anything.
bool makePrivate(const fs::path& path) {
    // Counts as true only when a change was made. A link, any other kind of entry, an entry
    // already closed to the group and others, and a failed chmod all give false. For example, 0755
    // becomes 0700, while setuid, setgid and sticky bits are kept.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode) ||
        !(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)) || (status.st_mode & kOpenBits) == 0) {
        return false;
    }
    return ::chmod(path.c_str(), status.st_mode & 07777 & ~kOpenBits) == 0;
}

} // namespace

void keepNewFilesPrivate() {
    const mode_t previous = ::umask(kPrivateMask);
    int expected = -1;
    // Only the first call stores its mask; a later call would see 077 and must not overwrite the
    // user's.
    gUserMask.compare_exchange_strong(expected, int(previous));
}

mode_t userCreationMask() {
    const int saved = gUserMask.load();
    if (saved >= 0) {
        return mode_t(saved);
    }
    // umask can only be read by setting it, so it is set and put straight back.
    const mode_t current = ::umask(kPrivateMask);
    ::umask(current);
    return current;
}

// Walks the path one component at a time. Each new folder is then chmodded because mkdir's 0777 is
// cut down by the process mask to 0700; with a user mask of 022 it ends as 0755.
bool createUserFolders(const std::string& path) {
    std::error_code error;
    fs::path partial;
    for (const auto& part : fs::path(path)) {
        partial /= part;
        if (fs::is_directory(partial, error)) {
            continue;
        }
        if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        ::chmod(partial.c_str(), 0777 & ~userCreationMask());
    }
    return fs::is_directory(path, error);
}

// Does nothing and returns 0 unless the home is a real folder, not a link, that the group or
// others can reach.
std::size_t makeHomePrivate(const std::string& home) {
    struct stat status {};
    if (::lstat(home.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        (status.st_mode & kOpenBits) == 0) {
        return 0;
    }
    std::size_t changed = 0;
    const fs::path root(home);
    changed += makePrivate(root / "settings.json");
    for (const char* name : {"Documents", "Library"}) {
        const fs::path folder = root / name;
        changed += makePrivate(folder);
        std::error_code error;
        struct stat folderStatus {};
        // lstat, so a link named Documents or Library is neither changed nor walked.
        if (::lstat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
            continue;
        }
        // The walk does not enter linked folders and stops at the first error it cannot skip.
        for (fs::recursive_directory_iterator
                 it(folder, fs::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error)) {
            changed += makePrivate(it->path());
        }
    }
    // The home last: while it is still open, a start cut short here runs this again.
    changed += makePrivate(root);
    log(stringWithFormat("Made the home folder private: %zu files and folders were open to other users",
                         changed));
    return changed;
}

bool isReadableByOthers(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

} // namespace platform
