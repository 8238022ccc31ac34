#pragma once
// A keyring that does not answer, as a locked one waits for its password.
// A call off the main thread waits until released (at most ten seconds). A call
// on the main thread is a fault: it waits kMainThreadStall, long enough to
// show in longestMainThreadWait(), and is counted, so a test fails instead
// of hanging.

#include "platform/security/SecretStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing_support {

class StallingSecretBackend final : public platform::SecretBackend {
public:
    static constexpr auto kMainThreadStall = std::chrono::milliseconds(500);

    explicit StallingSecretBackend(std::thread::id mainThread) : mainThread_(mainThread) {}

    platform::SecretStore::Backend kind() const override { return platform::SecretStore::Backend::Keyring; }
    std::optional<std::string> read(std::string_view, std::string_view) override {
        stall();
        return std::nullopt;
    }
    bool write(std::string_view, std::string_view, std::string_view) override {
        stall();
        ++writes;
        return true;
    }
    bool remove(std::string_view, std::string_view) override {
        stall();
        return true;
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
};

} // namespace testing_support
