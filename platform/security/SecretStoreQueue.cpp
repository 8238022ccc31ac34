#include "platform/security/SecretStoreQueue.h"

#include <chrono>
#include <thread>

namespace platform {

SecretStoreQueue& SecretStoreQueue::shared() {
    // Never destroyed: its thread may still be inside the keyring at exit.
    static auto* queue = new SecretStoreQueue();
    return *queue;
}

void SecretStoreQueue::async(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
    if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
    }
    changed_.notify_all();
}

void SecretStoreQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !work_.empty(); });
        auto work = std::move(work_.front());
        work_.pop_front();
        running_ = true;
        lock.unlock();
        work();
        work = nullptr;
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

bool SecretStoreQueue::waitUntilIdle(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [this] { return work_.empty() && !running_; });
}

} // namespace platform
