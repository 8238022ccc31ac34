/*
 * Stands in for fsync, fdatasync and syncfs in the test binary: each wrapper looks up the C
 * library's version once through dlsym(RTLD_NEXT), records the call under one global mutex, then
 * forwards it unless a failure pattern matches. All live SyncRecorders share this state. A count
 * of live recorders decides whether anything is recorded, each constructor empties the list, and
 * the last destructor drops the pattern. One atomic counter orders the syncs together with disk
 * events that tests number themselves.
 */
#include "tests/support/SyncRecorder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace testing_support {

namespace {

std::mutex gMutex;
int gRecorders = 0;
std::vector<RecordedSync> gSyncs;
std::string gFailFlushesOf;
std::atomic<std::uint64_t> gOrder{0};

// False when the flush is to fail.
bool record(const char* call, int fd) {
    // Read before the lock is taken, so the mutex is held only for the bookkeeping.
    const std::string path = pathOfDescriptor(fd);
    std::lock_guard lock(gMutex);
    // With no live recorder the call passes straight through: nothing is stored and nothing is
    // failed.
    if (gRecorders == 0) {
        return true;
    }
    gSyncs.push_back({call, path, std::this_thread::get_id(), nextDiskEventOrder()});
    // A substring match: the pattern "notes" fails a flush of "/tmp/h/notes/1.db", and an empty
    // pattern fails none.
    return gFailFlushesOf.empty() || path.find(gFailFlushesOf) == std::string::npos;
}

// A flush told to fail does not reach the C library.
template <typename Call> int flush(const char* call, Call real, int fd) {
    if (!record(call, fd)) {
        // Reported the way the C library reports a failed flush: -1 with errno set.
        errno = EIO;
        return -1;
    }
    return real(fd);
}

template <typename Call> Call real(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// Pre-increment, so the first number is 1 and 0 stays RecordedSync's default.
std::uint64_t nextDiskEventOrder() {
    return ++gOrder;
}

std::string pathOfDescriptor(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink does not terminate its text, so the returned length bounds the string; 0 or -1
    // gives "?".
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
}

SyncRecorder::SyncRecorder() {
    std::lock_guard lock(gMutex);
    ++gRecorders;
    gSyncs.clear();
}

SyncRecorder::~SyncRecorder() {
    std::lock_guard lock(gMutex);
    // The pattern lasts while any recorder remains and is cleared with the last one.
    if (--gRecorders == 0) {
        gFailFlushesOf.clear();
    }
}

std::vector<RecordedSync> SyncRecorder::syncs() const {
    std::lock_guard lock(gMutex);
    return gSyncs;
}

std::vector<std::string> SyncRecorder::paths() const {
    std::vector<std::string> paths;
    for (const RecordedSync& sync : syncs()) {
        paths.push_back(sync.call == "syncfs" ? "file system of " + sync.path : sync.path);
    }
    return paths;
}

std::vector<std::string> SyncRecorder::pathsOnRecordingThread() const {
    std::vector<std::string> paths;
    for (const RecordedSync& sync : syncs()) {
        if (sync.thread == recordingThread_) {
            paths.push_back(sync.path);
        }
    }
    return paths;
}

void SyncRecorder::clear() {
    std::lock_guard lock(gMutex);
    gSyncs.clear();
}

void SyncRecorder::failFlushesOf(const std::string& text) {
    std::lock_guard lock(gMutex);
    gFailFlushesOf = text;
}

} // namespace testing_support

extern "C" int fsync(int fd) {
    static const auto call = testing_support::real<int (*)(int)>("fsync");
    return testing_support::flush("fsync", call, fd);
}

extern "C" int fdatasync(int fd) {
    static const auto call = testing_support::real<int (*)(int)>("fdatasync");
    return testing_support::flush("fdatasync", call, fd);
}

extern "C" int syncfs(int fd) {
    static const auto call = testing_support::real<int (*)(int)>("syncfs");
    return testing_support::flush("syncfs", call, fd);
}
