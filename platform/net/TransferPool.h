#pragma once
// Worker threads for blocking transfers, owned by one client. Jobs run in the
// order submitted, at most `threads` at a time. Destroying the pool stops the
// running jobs (they see `stopping()`), drops the queued ones and joins every
// thread, so no job outlives its owner.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::net {

class TransferPool {
public:
    using Job = std::function<void()>;

    explicit TransferPool(std::size_t threads);
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    void submit(Job job);
    // Blocks until no job is queued or running.
    void waitUntilIdle();
    // True once the owner is going away; running jobs abort on it.
    const std::atomic<bool>& stopping() const { return stopping_; }

private:
    void work();

    std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::size_t running_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

} // namespace platform::net
