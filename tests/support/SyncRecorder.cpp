#include "tests/support/SyncRecorder.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace testing_support {

namespace {

std::mutex gMutex;
int gRecorders = 0;
std::vector<RecordedSync> gSyncs;

void record(const char* call, int fd) {
    std::lock_guard lock(gMutex);
    if (gRecorders > 0) {
        gSyncs.push_back({call, pathOfDescriptor(fd), std::this_thread::get_id()});
    }
}

template <typename Call> Call real(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

std::string pathOfDescriptor(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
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
    --gRecorders;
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

} // namespace testing_support

extern "C" int fsync(int fd) {
    testing_support::record("fsync", fd);
    static const auto call = testing_support::real<int (*)(int)>("fsync");
    return call(fd);
}

extern "C" int fdatasync(int fd) {
    testing_support::record("fdatasync", fd);
    static const auto call = testing_support::real<int (*)(int)>("fdatasync");
    return call(fd);
}

extern "C" int syncfs(int fd) {
    testing_support::record("syncfs", fd);
    static const auto call = testing_support::real<int (*)(int)>("syncfs");
    return call(fd);
}
