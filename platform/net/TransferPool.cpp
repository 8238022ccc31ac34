#include "platform/net/TransferPool.h"

#include "platform/foundation/Dispatch.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::net {

struct TransferPool::State {
    std::size_t maxRunning;
    std::size_t maxWaiting;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::size_t runners = 0; // threads that are taking jobs
    std::size_t busy = 0;    // of those, the ones inside a job
    std::atomic<bool> stopping{false};

    // One thread's life: takes jobs until none is left.
    static void run(const std::shared_ptr<State>& state) {
        std::unique_lock lock(state->mutex);
        while (!state->stopping && !state->jobs.empty()) {
            Job job = std::move(state->jobs.front());
            state->jobs.pop_front();
            ++state->busy;
            lock.unlock();
            job();
            job = nullptr; // its captures go before the owner may
            lock.lock();
            --state->busy;
        }
        --state->runners;
        state->changed.notify_all();
    }
};

TransferPool::TransferPool(std::size_t maxRunning, std::size_t maxWaiting)
    : state_(std::make_shared<State>()) {
    state_->maxRunning = maxRunning == 0 ? 1 : maxRunning;
    state_->maxWaiting = maxWaiting;
}

TransferPool::~TransferPool() {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->jobs.clear();
    state_->changed.wait(lock, [this] { return state_->runners == 0; });
}

bool TransferPool::submit(Job job) {
    std::lock_guard lock(state_->mutex);
    // Queued jobs that a free runner takes at once are not waiting.
    if (state_->jobs.size() >= state_->maxWaiting + (state_->maxRunning - state_->busy)) {
        return false;
    }
    state_->jobs.push_back(std::move(job));
    if (state_->runners < state_->maxRunning && state_->runners < state_->busy + state_->jobs.size()) {
        ++state_->runners;
        if (!Dispatch::startWaitingThread([state = state_] { State::run(state); })) {
            --state_->runners;
            // A runner already going takes it in its turn; with none, it is refused.
            if (state_->runners == 0) {
                state_->jobs.pop_back();
                return false;
            }
        }
    }
    return true;
}

void TransferPool::waitUntilIdle() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->runners == 0; });
}

const std::atomic<bool>& TransferPool::stopping() const {
    return state_->stopping;
}

} // namespace platform::net
