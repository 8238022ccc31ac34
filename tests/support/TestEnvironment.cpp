#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace testing_support {

namespace {
std::function<bool()>& idleWaiter() {
    static std::function<bool()> waiter;
    return waiter;
}
} // namespace

TestEnvironment::TestEnvironment() : clock_(std::make_shared<platform::MockClock>()) {
    platform::RunLoop::installMain(clock_);
}

TestEnvironment::~TestEnvironment() { runUntilIdle(); }

void TestEnvironment::setIdleWaiter(std::function<bool()> waiter) { idleWaiter() = std::move(waiter); }

void TestEnvironment::runUntilIdle() {
    for (;;) {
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
        if (!next || *next > target) {
            break;
        }
        if (*next > clock_->now()) {
            clock_->set(*next);
        }
        runUntilIdle();
    }
    clock_->set(target);
    runUntilIdle();
}

TemporaryFolder::TemporaryFolder() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("scribora-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate.string();
            return;
        }
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string sourceDir() {
    const char* env = std::getenv("SCRIBORA_SOURCE_DIR");
    return env ? env : SCRIBORA_SOURCE_DIR;
}

std::string buildDir() {
    const char* env = std::getenv("SCRIBORA_BUILD_DIR");
    return env ? env : SCRIBORA_BUILD_DIR;
}

} // namespace testing_support
