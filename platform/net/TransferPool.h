#pragma once
// Runs the blocking transfers of one client on waiting threads of the
// dispatch layer (so Dispatch::waitUntilIdle, and with it a test's
// runUntilIdle, also waits for transfers). Jobs start in the order submitted,
// at most `maxRunning` at a time; at most `maxWaiting` more wait for their
// turn, and a job past that is refused: submit() answers false and the job
// never runs, so the owner can tell its caller. So is a job that no runner
// would take because the dispatch layer refused a waiting thread. Destroying the pool stops the
// running jobs (they see `stopping()`), drops the queued ones and waits for
// the running ones to return, so no job outlives its owner.

#include <atomic>
#include <functional>
#include <memory>

namespace platform::net {

class TransferPool {
public:
    using Job = std::function<void()>;

    TransferPool(std::size_t maxRunning, std::size_t maxWaiting);
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    // False when `maxWaiting` jobs already wait, or no thread would run it:
    // the job is dropped unrun.
    [[nodiscard]] bool submit(Job job);
    // Blocks until no job is queued or running.
    void waitUntilIdle();
    // True once the owner is going away; running jobs abort on it.
    const std::atomic<bool>& stopping() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform::net
