/*
 * Places a painting file in the Library folder by hard-linking a written snapshot, or copying it
 * when a link is refused, and then fsyncs the file and its folder on the storage queue. Names
 * whose flush failed collect in a set kept on that queue, which unflushedAmong reads there; the
 * caller's failure callback is sent to the main queue.
 */
#include "model/PaintingFile.h"

#include "model/FilesUtils.h"
#include "model/StorageQueue.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileFlush.h"
#include "platform/foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace scribora {

namespace {

// Lives on the storage queue.
LibraryNames& unflushed() {
    // A function-local static, built on first use and touched only from work on the storage queue,
    // so it has no lock.
    static LibraryNames names;
    return names;
}

bool flushFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // Opened read-only because fsync needs only a descriptor; the descriptor is closed whether or
    // not the flush succeeds.
    const bool flushed = ::fsync(fd) == 0;
    if (!flushed) {
        *error = "cannot flush " + path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return flushed;
}

} // namespace

bool placePainting(const std::string& snapshot, const std::string& painting, std::string* error) {
    if (::link(snapshot.c_str(), painting.c_str()) == 0) {
        return true;
    }
    // Another file system, or one without second names: copied instead.
    if (errno == EXDEV || errno == EPERM || errno == EMLINK) {
        return FilesUtils::copyItem(snapshot, painting, error);
    }
    *error = painting + ": " + std::strerror(errno);
    return false;
}

void flushPainting(const std::string& name, std::function<void()> failed) {
    const std::string library = FilesUtils::getLibraryFolder();
    storageQueue().async([name, library, failed = std::move(failed)]() mutable {
        std::string error;
        // The file's bytes go first, then the folder, so that the new directory entry is durable
        // too; the folder is flushed only if the file flush succeeded.
        if (flushFile(FilesUtils::joined(library, name), &error) && platform::flushFolder(library, &error)) {
            return;
        }
        platform::log("Error 71: " + error);
        unflushed().insert(name);
        platform::Dispatch::mainQueue().async(std::move(failed));
    });
}

LibraryNames unflushedAmong(const LibraryNames& names) {
    LibraryNames found;
    for (const auto& name : names) {
        if (unflushed().count(name)) {
            found.insert(name);
        }
    }
    return found;
}

} // namespace scribora
