/*
 * Tests that RunFolder::removeAbandoned deletes a prefixed folder under the temp folder only when
 * no process holds it. A helper forks a child that takes an exclusive flock on a folder and sleeps
 * until killed, acting as another live run. The test checks four things. An unheld folder goes.
 * The held folder and this run's own folder stay. Temp entries without the prefix stay. Once the
 * child dies, its folder goes on the next sweep.
 */
#include "model/RunFolder.h"

#include "model/FilesUtils.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using scribora::FilesUtils;
using scribora::RunFolder;

namespace {

// Creates the parent folders first, so a deep path such as Pages/Page 1.jpg can be written in one
// call.
void touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

// Another process that holds a run folder as a sharing run does, until
// killed (at the latest when this goes).
class RunInAnotherProcess {
public:
    explicit RunInAnotherProcess(const std::string& folder) : pid_(hold(folder)) {}
    ~RunInAnotherProcess() { kill(); }
    bool isRunning() const { return pid_ > 0; }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    static pid_t hold(const std::string& folder);
    pid_t pid_;
};

// Blocks until the child reports, by one byte on a pipe, that it has taken its lock, so no sweep
// can run before the lock exists. Returns -1 if the pipe can't be made, and also if fork fails.
pid_t RunInAnotherProcess::hold(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls after fork.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        const char byte = 1;
        (void)::write(ready[1], &byte, 1);
        // The child never returns into the test. It sleeps until SIGKILL, and the kernel drops its
        // flock when the process ends.
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    // Since the parent closed its write end, the read sees end of file if the child exits without
    // writing, instead of waiting forever.
    char byte = 0;
    (void)::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return child;
}

} // namespace

TEST(RunFolderTest, AStartRemovesOnlyTheFoldersOfRunsThatNoLongerRun) {
    testing_support::TestEnvironment env;
    const std::string temp = FilesUtils::getTempFolder();
    const std::string killed = temp + "/Sharing-1797238000.000000";
    touch(killed + "/Pages/Page 1.jpg");
    const std::string otherProcess = temp + "/Sharing-1797238100.000000";
    touch(otherProcess + "/Trip.pdf");
    touch(temp + "/Pack.zip.download");
    touch(temp + "/Pages/Page 1.jpg");
    RunInAnotherProcess other(otherProcess);
    ASSERT_TRUE(other.isRunning());
    auto live = RunFolder::create("Sharing-%f");
    ASSERT_TRUE(live);
    touch(live->path() + "/Pages/Page 1.jpg");

    // Only the killed run's folder counts. Pack.zip.download and Pages lack the prefix, the other
    // process holds its lock, and the live folder belongs to this run.
    EXPECT_EQ(RunFolder::removeAbandoned("Sharing-"), 1u);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(otherProcess + "/Trip.pdf")) << "its run still goes on in another process";
    EXPECT_TRUE(fs::exists(live->path() + "/Pages/Page 1.jpg"));
    EXPECT_TRUE(fs::exists(temp + "/Pack.zip.download"));
    EXPECT_TRUE(fs::exists(temp + "/Pages/Page 1.jpg"));

    // Killed: its lock went with it.
    other.kill();
    // The second folder is no longer held, so this sweep removes exactly it.
    EXPECT_EQ(RunFolder::removeAbandoned("Sharing-"), 1u);
    EXPECT_FALSE(fs::exists(otherProcess));

    const std::string path = live->path();
    // Destroying the RunFolder deletes its folder.
    live.reset();
    EXPECT_FALSE(fs::exists(path)) << "a run's end removes its folder";
}
