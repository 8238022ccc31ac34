#pragma once
// Work on a waiting thread that a newer request cancels: each start()
// cancels the running work (its flag, which the work checks as it goes) and
// moves the generation on, so a result already on its way to the main loop is
// dropped there. Only the latest work's result is delivered, on the main
// thread, and never after the worker is gone. The quit's stop of the waiting
// threads raises the flag too, so the exit never waits for a whole search. A
// start refused for want of a waiting thread delivers an empty result.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

template <typename Result> class LatestOnlyWorker {
public:
    using Work = std::function<Result(const std::atomic<bool>& cancelled)>;
    using Deliver = std::function<void(Result)>;

    LatestOnlyWorker() = default;
    ~LatestOnlyWorker() { cancel(); }
    LatestOnlyWorker(const LatestOnlyWorker&) = delete;
    LatestOnlyWorker& operator=(const LatestOnlyWorker&) = delete;

    // On the main thread. `work` runs on a waiting thread; `deliver` on the main
    // thread with its result, unless cancelled or overtaken meanwhile.
    void start(Work work, Deliver deliver) {
        cancel();
        auto cancelled = Dispatch::makeCancelFlag();
        state_->running = cancelled;
        const std::uint64_t generation = state_->generation;
        std::weak_ptr<State> weak = state_;
        auto post = [deliver, cancelled, generation, weak](std::shared_ptr<Result> result) {
            RunLoop::postToMain([deliver, result, cancelled, generation, weak] {
                auto state = weak.lock();
                if (!state || cancelled->load() || state->generation != generation) {
                    return;
                }
                state->running.reset();
                deliver(std::move(*result));
            });
        };
        const bool started = Dispatch::startWaitingThread([work = std::move(work), post, cancelled] {
            auto result = std::make_shared<Result>(work(*cancelled));
            if (!cancelled->load()) {
                post(std::move(result));
            }
        });
        if (!started) {
            post(std::make_shared<Result>());
        }
    }

    // On the main thread: the running work stops at its next check and its
    // result is never delivered.
    void cancel() {
        if (state_->running) {
            state_->running->store(true);
            state_->running.reset();
        }
        ++state_->generation;
    }

    // YES from start() until the result is delivered or cancelled.
    bool isRunning() const { return state_->running != nullptr; }

private:
    // Main thread only; the posted deliveries hold it weakly.
    struct State {
        std::uint64_t generation = 0;
        std::shared_ptr<std::atomic<bool>> running; // the running work's cancel flag
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace platform
