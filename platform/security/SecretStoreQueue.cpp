#include "platform/security/SecretStoreQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/security/SecretStore.h"

#include <chrono>
#include <memory>
#include <thread>

namespace platform {

namespace {

// A read's answer, given once: by the keyring, by the time-out, or at once
// when the lane is full. Touched on the main thread only.
struct PendingRead {
    SecretStoreQueue::Answer answered;
    RunLoop::TimerId timer = RunLoop::kNoTimer;

    void give(std::optional<SecretValues> values) {
        if (!answered) {
            return;
        }
        auto answer = std::move(answered);
        answered = nullptr;
        if (timer != RunLoop::kNoTimer && RunLoop::hasMain()) {
            RunLoop::main().cancel(timer);
        }
        answer(std::move(values));
    }
};

} // namespace

SecretStoreQueue& SecretStoreQueue::shared() {
    // Never destroyed: its thread may still be inside the keyring at exit.
    static auto* queue = new SecretStoreQueue();
    return *queue;
}

void SecretStoreQueue::read(std::string service, std::vector<std::string> keys, Answer answered,
                            double timeout) {
    auto pending = std::make_shared<PendingRead>();
    pending->answered = std::move(answered);
    const bool queued = enqueue([pending, service = std::move(service), keys = std::move(keys)] {
        auto values = std::make_shared<SecretValues>();
        auto& store = SecretStore::shared();
        for (const auto& key : keys) {
            if (auto value = store.read(service, key)) {
                (*values)[key] = std::move(*value);
            }
        }
        RunLoop::postToMain([pending, values] { pending->give(std::move(*values)); });
    });
    if (!queued) {
        log("Secret store: too many calls wait for the keyring; a read is answered without it");
        RunLoop::main().post([pending] { pending->give(std::nullopt); });
        return;
    }
    pending->timer = RunLoop::main().callAfter(timeout, [pending] { pending->give(std::nullopt); });
}

void SecretStoreQueue::write(std::string service, std::string key, std::string value) {
    const std::string what = key;
    if (!enqueue([service = std::move(service), key = std::move(key), value = std::move(value)] {
            if (!SecretStore::shared().write(service, key, value)) {
                log("Secret store: could not store " + key);
            }
        })) {
        log("Secret store: too many calls wait for the keyring; " + what + " is kept for this run only");
    }
}

void SecretStoreQueue::remove(std::string service, std::string key) {
    const std::string what = key;
    if (!enqueue([service = std::move(service), key = std::move(key)] {
            SecretStore::shared().remove(service, key);
        })) {
        log("Secret store: too many calls wait for the keyring; " + what + " is not removed");
    }
}

bool SecretStoreQueue::enqueue(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (work_.size() >= kMaxWaiting) {
        return false;
    }
    work_.push_back(std::move(work));
    if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
    }
    changed_.notify_all();
    return true;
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
