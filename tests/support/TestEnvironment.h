#pragma once
// The test environment: a main run loop on a mock clock that the test moves
// forward, in the manner of a task environment. No test waits in real time.
//
// It also fixes what a test must not take from the machine: wall-clock "now"
// starts at kWallClockStart and moves with the mock clock, the time zone is
// UTC and the locale en_US; the home folder is a fresh temporary folder
// (unless the test chose one before); settings are empty; the main bundle is
// <build>/bundle. runUntilIdle() also waits for the dispatch queues and
// the secret store's queue.

#include "platform/foundation/MockClock.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <string>

namespace testing_support {

class TemporaryFolder;

class TestEnvironment {
public:
    // 14 December 2026 09:00:00 UTC, in seconds since 1970.
    static constexpr double kWallClockStart = 1797238800.0;

    // Installs a fresh main loop on a mock clock (the calling thread is main).
    TestEnvironment();
    ~TestEnvironment();

    platform::RunLoop& loop() { return platform::RunLoop::main(); }
    double now() const { return clock_->now(); }

    // Runs everything due, moving the clock timer by timer up to now + seconds.
    void advance(double seconds);
    // Runs posted tasks and due timers until nothing is left to run now; also
    // waits for background work registered through setIdleWaiter.
    void runUntilIdle();
    std::size_t pendingCount() { return loop().pendingCount(); }

    // Lets a layer (the dispatch queues) make runUntilIdle wait for its
    // background work; returns true when it waited for something.
    static void setIdleWaiter(std::function<bool()> waiter);
    // The waiter every environment starts with: the dispatch queues and the
    // keyring lane.
    static bool waitForBackgroundWork();

private:
    std::shared_ptr<platform::MockClock> clock_;
    std::unique_ptr<TemporaryFolder> home_; // set when this environment chose the home
};

// A fresh empty folder under the system's temporary folder, removed at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A folder that a threadsafe death test's child shares with its parent: the
// child runs the test again from the start and finds the parent's folder
// through the environment `variable`. The parent's own removes it.
class FolderSharedWithChild {
public:
    explicit FolderSharedWithChild(const char* variable);
    ~FolderSharedWithChild();
    FolderSharedWithChild(const FolderSharedWithChild&) = delete;
    FolderSharedWithChild& operator=(const FolderSharedWithChild&) = delete;
    const std::string& path() const { return path_; }

private:
    const char* variable_;
    std::unique_ptr<TemporaryFolder> owned_; // the parent's
    std::string path_;
};

std::string sourceDir();
std::string buildDir();

} // namespace testing_support
