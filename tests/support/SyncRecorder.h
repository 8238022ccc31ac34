#pragma once
// The test binary's own fsync, fdatasync and syncfs stand in front of the C
// library's and pass every call on. While a SyncRecorder lives, each call is
// recorded: which, the path its descriptor names, the calling thread, and
// its place among the disk events a test records itself (nextDiskEventOrder).
// A test executable that uses it must not define these calls itself.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct RecordedSync {
    std::string call; // "fsync", "fdatasync" or "syncfs"
    std::string path; // "?" when it cannot be read
    std::thread::id thread;
    std::uint64_t order = 0;
};

// Numbers disk events in the order they happen, for a test that records
// other calls (a rename, a removal) beside the recorder's syncs.
std::uint64_t nextDiskEventOrder();

class SyncRecorder {
public:
    // Starts afresh: what an earlier recorder saw is gone.
    SyncRecorder();
    ~SyncRecorder();
    SyncRecorder(const SyncRecorder&) = delete;
    SyncRecorder& operator=(const SyncRecorder&) = delete;

    std::vector<RecordedSync> syncs() const;
    // The paths flushed, in call order; a syncfs as "file system of <path>".
    std::vector<std::string> paths() const;
    // The paths flushed on the thread that made the recorder (the test's own,
    // standing for the interface thread).
    std::vector<std::string> pathsOnRecordingThread() const;
    void clear();
    // While set, a flush of a path holding `text` fails (EIO); empty for none.
    void failFlushesOf(const std::string& text);

private:
    std::thread::id recordingThread_ = std::this_thread::get_id();
};

// The path an open descriptor names; "?" when it cannot be read.
std::string pathOfDescriptor(int fd);

} // namespace testing_support
