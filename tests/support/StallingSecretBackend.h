#pragma once
// A keyring that does not answer, as a locked one waits for its password.
// A call off the main thread waits until released (at most ten seconds), then
// keeps or answers what it was given (keep() puts items in beforehand). A call
// on the main thread is a fault: it waits kMainThreadStall, long enough to
// show in longestMainThreadWait(), and is counted, so a test fails instead
// of hanging.

#include "platform/security/SecretStore.h"
#include "platform/security/SecretStoreQueue.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class StallingSecretBackend final : public platform::SecretBackend {
public:
    static constexpr auto kMainThreadStall = std::chrono::milliseconds(500);

    explicit StallingSecretBackend(std::thread::id mainThread) : mainThread_(mainThread) {}

    platform::SecretStore::Backend kind() const override { return platform::SecretStore::Backend::Keyring; }
    std::optional<std::string> read(std::string_view service, std::string_view key) override {
        stall();
        std::lock_guard lock(mutex_);
        keysRead_.emplace_back(key);
        const auto found = items_.find(name(service, key));
        return found == items_.end() ? std::nullopt : std::optional(found->second);
    }
    bool write(std::string_view service, std::string_view key, std::string_view value) override {
        stall();
        ++writes;
        keep(service, key, value);
        return true;
    }
    bool remove(std::string_view service, std::string_view key) override {
        stall();
        std::lock_guard lock(mutex_);
        items_.erase(name(service, key));
        return true;
    }

    void keep(std::string_view service, std::string_view key, std::string_view value) {
        std::lock_guard lock(mutex_);
        items_[name(service, key)] = std::string(value);
    }
    // The keys reads asked the keyring for, in order.
    std::vector<std::string> keysRead() const {
        std::lock_guard lock(mutex_);
        return keysRead_;
    }

    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // True once a call off the main thread is waiting in the keyring.
    bool waitForACall() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return calls_ > 0; });
    }
    // Seconds of the longest call made on the main thread.
    double longestMainThreadWait() const {
        std::lock_guard lock(mutex_);
        return longestMainThreadWait_;
    }

    std::atomic<int> mainThreadCalls{0};
    std::atomic<int> writes{0};

private:
    static std::string name(std::string_view service, std::string_view key) {
        return std::string(service) + '\n' + std::string(key);
    }

    void stall() {
        std::unique_lock lock(mutex_);
        if (std::this_thread::get_id() == mainThread_) {
            ++mainThreadCalls;
            const auto start = std::chrono::steady_clock::now();
            changed_.wait_for(lock, kMainThreadStall, [this] { return released_; });
            const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
            longestMainThreadWait_ = std::max(longestMainThreadWait_, waited.count());
            return;
        }
        ++calls_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }

    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool released_ = false;
    double longestMainThreadWait_ = 0;
    std::map<std::string, std::string> items_;
    std::vector<std::string> keysRead_;
};

// A stalled keyring as the shared store for one test; the lane drains once
// it is released.
struct StalledKeyring {
    StallingSecretBackend* keyring;
    StalledKeyring() {
        auto owned = std::make_unique<StallingSecretBackend>(std::this_thread::get_id());
        keyring = owned.get();
        platform::SecretStore::useBackendForTests(std::move(owned));
        // runUntilIdle must not wait for the stalled lane.
        TestEnvironment::setIdleWaiter([] { return false; });
    }
    ~StalledKeyring() {
        keyring->release();
        EXPECT_TRUE(platform::SecretStoreQueue::shared().waitUntilIdle(5));
        TestEnvironment::setIdleWaiter(TestEnvironment::waitForBackgroundWork);
    }
};

} // namespace testing_support
