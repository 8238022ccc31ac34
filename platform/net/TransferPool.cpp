#include "platform/net/TransferPool.h"

namespace platform::net {

TransferPool::TransferPool(std::size_t threads) : maxThreads_(threads == 0 ? 1 : threads) {}

TransferPool::~TransferPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void TransferPool::submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Threads start on demand, so an idle client costs nothing.
        if (threads_.size() < maxThreads_ && threads_.size() < jobs_.size() + running_) {
            threads_.emplace_back([this] { work(); });
        }
    }
    wake_.notify_one();
}

void TransferPool::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

void TransferPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
        lock.unlock();
        job();
        lock.lock();
        --running_;
        if (jobs_.empty() && running_ == 0) {
            idle_.notify_all();
        }
    }
}

} // namespace platform::net
