#pragma once
// The secret store's work away from the main thread. A keyring can stall
// (a locked one asks for its password, a busy bus answers late), so the main
// thread hands its reads and writes to this queue's own thread and never
// waits for them; results come back by posting to the main run loop. Work
// runs one task at a time in the order queued. The thread lives as long as
// the process and is never joined, so neither a quit nor the dispatch pool
// waits on a stalled keyring.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

class SecretStoreQueue {
public:
    static SecretStoreQueue& shared();

    void async(std::function<void()> work);
    // Blocks until nothing is queued or running, at most `timeoutSeconds`;
    // true when that happened (tests).
    bool waitUntilIdle(double timeoutSeconds);

private:
    SecretStoreQueue() = default;
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    bool running_ = false;
    bool started_ = false;
};

} // namespace platform
