#pragma once
// Runs the blocking transfers of one client on threads of the dispatch layer
// (so Dispatch::waitUntilIdle, and with it a test's runUntilIdle, also waits
// for transfers). Jobs start in the order submitted, at most `maxRunning` at a
// time. Destroying the pool stops the running jobs (they see `stopping()`),
// drops the queued ones and waits for the running ones to return, so no job
// outlives its owner.

#include <atomic>
#include <functional>
#include <memory>

namespace platform::net {

class TransferPool {
public:
    using Job = std::function<void()>;

    explicit TransferPool(std::size_t maxRunning);
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    void submit(Job job);
    // Blocks until no job is queued or running.
    void waitUntilIdle();
    // True once the owner is going away; running jobs abort on it.
    const std::atomic<bool>& stopping() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform::net
