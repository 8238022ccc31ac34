/*
 * Gives each test a mock clock and fixed process-wide state, and drives the main run loop without
 * real waiting. The constructor installs the main loop on a shared MockClock, makes wall-clock
 * time follow that clock, fixes the time zone and locale, and makes a temporary home unless one
 * was already set. The destructor drains outstanding work and restores the defaults. runUntilIdle
 * alternates between a process-wide waiter for background work and the loop's due tasks; advance
 * moves the clock from deadline to deadline and drains at each step.
 */
#include "tests/support/TestEnvironment.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/SecretStore.h"
#include "platform/security/SecretStoreQueue.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace testing_support {

namespace {
std::function<bool()>& idleWaiter() {
    // A single waiter for the whole process that outlives each environment.
    static std::function<bool()> waiter;
    return waiter;
}
} // namespace

TestEnvironment::TestEnvironment() : clock_(std::make_shared<platform::MockClock>()) {
    platform::RunLoop::installMain(clock_);
    // A waiter a layer set earlier is kept, not replaced.
    if (!idleWaiter()) {
        setIdleWaiter(waitForBackgroundWork);
    }
    const double clockStart = clock_->now();
    // Held weakly, so the provider does not keep the clock alive. Created at clock 10 and asked at
    // clock 25, it gives kWallClockStart + 15; once the clock is gone it gives kWallClockStart.
    std::weak_ptr<platform::MockClock> clock = clock_;
    platform::DateEnvironment::setNowProvider([clock, clockStart] {
        auto strong = clock.lock();
        return kWallClockStart + (strong ? strong->now() - clockStart : 0.0);
    });
    platform::DateEnvironment::setTimeZone(QTimeZone::utc());
    platform::DateEnvironment::setLocale("en_US");
    if (!platform::Folders::isHomeSet()) {
        home_ = std::make_unique<TemporaryFolder>();
        platform::Folders::setHome(home_->path());
        platform::Folders::createAll();
    }
    platform::Settings::shared().setValues({});
    // No test reaches the desktop's keyring: secrets stay in this test's home.
    platform::SecretStore::useFileBackendForTests(platform::SecretStore::defaultFileFolder());
    platform::Bundle::setMainBundlePath(buildDir() + "/bundle");
}

TestEnvironment::~TestEnvironment() {
    runUntilIdle();
    // Written before the home it goes to is removed.
    platform::UserDefaults::standardUserDefaults().waitUntilWritten();
    platform::DateEnvironment::resetToSystem();
    // The next test starts from the default again (and so gets a fresh home).
    platform::Folders::resetHome();
}

bool TestEnvironment::waitForBackgroundWork() {
    // The keyring lane too; a test that stalls it on purpose does not wait
    // here for longer than a few seconds.
    auto& secrets = platform::SecretStoreQueue::shared();
    const bool drained = !secrets.waitUntilIdle(0) && secrets.waitUntilIdle(5);
    return platform::Dispatch::waitUntilIdle() || drained;
}

void TestEnvironment::setIdleWaiter(std::function<bool()> waiter) {
    idleWaiter() = std::move(waiter);
}

void TestEnvironment::runUntilIdle() {
    for (;;) {
        // Waiting and running take turns because each can make work for the other. The loop ends
        // only after a pass in which neither waited nor ran anything.
        bool waited = idleWaiter() ? idleWaiter()() : false;
        std::size_t ran = loop().runDue();
        if (ran == 0 && !waited) {
            return;
        }
    }
}

void TestEnvironment::advance(double seconds) {
    const double target = clock_->now() + seconds;
    runUntilIdle();
    for (;;) {
        auto next = loop().nextDeadline();
        // Deadlines past the target wait for a later advance: advance(10) from 0 with timers at 3
        // and 12 runs the one at 3, then stops the clock at 10.
        if (!next || *next > target) {
            break;
        }
        // An overdue deadline leaves the clock where it is, so the clock never moves backwards.
        if (*next > clock_->now()) {
            clock_->set(*next);
        }
        runUntilIdle();
    }
    // The target is reached even with no timer there, so now() ends exactly `seconds` later.
    clock_->set(target);
    runUntilIdle();
}

TemporaryFolder::TemporaryFolder() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // Retries with a new random name until creation succeeds, so an existing folder is never
    // reused.
    for (;;) {
        auto candidate = base / ("scribora-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate.string();
            return;
        }
    }
}

FolderSharedWithChild::FolderSharedWithChild(const char* variable) : variable_(variable) {
    // A child finds the variable its parent set and uses that folder without owning it.
    if (const char* inherited = std::getenv(variable)) {
        path_ = inherited;
        return;
    }
    owned_ = std::make_unique<TemporaryFolder>();
    path_ = owned_->path();
    setenv(variable, path_.c_str(), 1);
}

FolderSharedWithChild::~FolderSharedWithChild() {
    // Only the process that made the folder unsets the variable; the folder itself goes with
    // owned_.
    if (owned_) {
        unsetenv(variable_);
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    // The error_code overload reports failure instead of throwing from a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string sourceDir() {
    const char* env = std::getenv("SCRIBORA_SOURCE_DIR");
    // The environment variable takes precedence over the path built in at compile time.
    return env ? env : SCRIBORA_SOURCE_DIR;
}

std::string buildDir() {
    const char* env = std::getenv("SCRIBORA_BUILD_DIR");
    return env ? env : SCRIBORA_BUILD_DIR;
}

} // namespace testing_support
