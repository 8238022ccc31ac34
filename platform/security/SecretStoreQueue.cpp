/*
 * Runs every secret-store call on one detached worker thread fed from a bounded deque guarded by
 * mutex_. A read becomes a closure that gathers its keys' values and posts them to the main loop,
 * where a PendingRead delivers whichever comes first: the keyring's answer or the time-out. Writes
 * and removals are queued as SecretChange entries, which run() batches into one apply() call. The
 * same mutex guards the running and closed flags, so finishForQuit can drop pending reads, wait
 * for changes and close the lane, after which tellUnlessClosed stops a late worker from posting or
 * logging.
 */
#include "platform/security/SecretStoreQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/security/SecretStore.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace platform {

namespace {

// A read's answer, given once: by the keyring, by the time-out, or at once
// when the lane is full. The keyring's answer after the time-out goes to the
// late taker, if any. Touched on the main thread only.
struct PendingRead {
    SecretStoreQueue::Answer answered;
    SecretStoreQueue::Answer late;
    RunLoop::TimerId timer = RunLoop::kNoTimer;

    // An empty answered callback means the answer was already given, so a second give does
    // nothing. The callback is moved out and cleared before it runs.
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

    void keyringAnswered(SecretValues values) {
        if (answered) {
            give(std::move(values));
        } else if (late) {
            // After the time-out the values go to the late taker once; exchange clears it, so any
            // later call finds nothing to call.
            std::exchange(late, nullptr)(std::move(values));
        }
    }
};

} // namespace

SecretStoreQueue& SecretStoreQueue::shared() {
    // Never destroyed: its thread may still be inside the keyring at exit.
    static auto* queue = new SecretStoreQueue();
    return *queue;
}

void SecretStoreQueue::read(std::string service, std::vector<std::string> keys, Answer answered,
                            double timeout, Answer late) {
    auto pending = std::make_shared<PendingRead>();
    pending->answered = std::move(answered);
    pending->late = std::move(late);
    // The timer sets this flag when nobody will take the answer. The worker checks it between
    // keys, and giveUp finds the queued call by this pointer.
    auto givenUp = std::make_shared<std::atomic<bool>>(false);
    auto call = [this, pending, givenUp, service = std::move(service), keys = std::move(keys)] {
        auto values = std::make_shared<SecretValues>();
        auto& store = SecretStore::shared();
        for (const auto& key : keys) {
            if (*givenUp) {
                return;
            }
            // A key with no value is left out of the map instead of being mapped to an empty
            // string.
            if (auto value = store.read(service, key)) {
                (*values)[key] = std::move(*value);
            }
        }
        // Posting happens under the lane's lock, so nothing reaches the main loop once
        // finishForQuit has closed the lane.
        tellUnlessClosed([&] {
            RunLoop::postToMain([pending, values] { pending->keyringAnswered(std::move(*values)); });
        });
    };
    const Queued queued = enqueue({std::move(call), givenUp, {}});
    if (queued != Queued::Yes) {
        log(queued == Queued::Full
                ? "Secret store: too many calls wait for the keyring; a read is answered without it"
                : "Secret store: the lane is closed for the quit; a read is answered without it");
        // The answer is posted rather than called, so answered never runs inside read() itself.
        RunLoop::main().post([pending] { pending->give(std::nullopt); });
        return;
    }
    // With a 10-second timeout and a keyring prompt open for 15 seconds, answered gets none at 10
    // seconds and late, if given, gets the values at about 15 seconds.
    pending->timer = RunLoop::main().callAfter(timeout, [this, pending, givenUp] {
        pending->give(std::nullopt);
        if (!pending->late) {
            giveUp(givenUp);
        }
    });
}

void SecretStoreQueue::giveUp(const GivenUp& read) {
    *read = true;
    std::lock_guard lock(mutex_);
    // The match is on the flag's identity, so only this read's call is removed. If the read is
    // already running, the flag set above stops it before its next key.
    std::erase_if(work_, [&](const Call& call) { return call.givenUp == read; });
    changed_.notify_all();
}

void SecretStoreQueue::write(std::string service, std::string key, std::string value) {
    queueChange({std::move(service), std::move(key), std::move(value)});
}

void SecretStoreQueue::remove(std::string service, std::string key) {
    queueChange({std::move(service), std::move(key), std::nullopt});
}

void SecretStoreQueue::queueChange(SecretChange change) {
    // The key and the kind of change are copied for the log lines before the change is moved into
    // the queue; the value is never logged.
    const std::string what = change.key;
    const bool removal = !change.value;
    const Queued queued = enqueue({nullptr, nullptr, std::move(change)});
    if (queued == Queued::Full) {
        log("Secret store: too many calls wait for the keyring; " + what +
            (removal ? " is not removed" : " is kept for this run only"));
    } else if (queued == Queued::Closed) {
        log("Secret store: the lane is closed for the quit; " + what +
            (removal ? " is not removed" : " is not stored"));
    }
}

SecretStoreQueue::Queued SecretStoreQueue::enqueue(Call call) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return Queued::Closed;
    }
    // Reads and changes count together: with 64 waiting, the 65th call is refused whatever its
    // kind.
    if (work_.size() >= kMaxWaiting) {
        return Queued::Full;
    }
    work_.push_back(std::move(call));
    // The worker thread starts on the first queued call, is detached, and is never joined.
    if (!started_) {
        started_ = true;
        std::thread([this] { run(); }).detach();
    }
    changed_.notify_all();
    return Queued::Yes;
}

void SecretStoreQueue::tellUnlessClosed(const std::function<void()>& tell) {
    std::lock_guard lock(mutex_);
    if (!closed_) {
        tell();
    }
}

void SecretStoreQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !work_.empty(); });
        // A read alone, or every change up to the next read.
        auto read = std::move(work_.front().read);
        std::vector<SecretChange> changes;
        if (read) {
            work_.pop_front();
        } else {
            while (!work_.empty() && !work_.front().read) {
                changes.push_back(std::move(work_.front().change));
                work_.pop_front();
            }
        }
        // These flags are set before unlocking, so the waiters see a call taken off the queue as
        // still in progress.
        running_ = true;
        changesRunning_ = !read;
        // The lock is free during store calls, so other threads can queue calls and give up reads
        // while the keyring blocks.
        lock.unlock();
        if (read) {
            read();
            read = nullptr;
        } else {
            // apply returns positions into changes, so each failure is logged by its key and kind,
            // never by its value.
            for (const std::size_t failed : SecretStore::shared().apply(changes)) {
                const SecretChange& change = changes[failed];
                tellUnlessClosed([&] {
                    log("Secret store: could not " + std::string(change.value ? "store " : "remove ") +
                        change.key);
                });
            }
        }
        lock.lock();
        running_ = false;
        changesRunning_ = false;
        changed_.notify_all();
    }
}

bool SecretStoreQueue::waitUntilIdle(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    // Idle needs an empty queue and no call in progress, because run() takes work off the queue
    // before running it.
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [this] { return work_.empty() && !running_; });
}

bool SecretStoreQueue::finishForQuit(double seconds) {
    std::unique_lock lock(mutex_);
    // Waiting reads are dropped, and a running read is ignored through changesRunning_, so the
    // wait covers changes only.
    std::erase_if(work_, [](const Call& call) { return call.read != nullptr; });
    const bool stored = changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                          [this] { return work_.empty() && !changesRunning_; });
    // The lane closes even after a timed-out wait, so enqueue refuses new calls and
    // tellUnlessClosed silences a stalled worker.
    closed_ = true;
    if (!stored) {
        log("Secret store: the keyring did not answer in time at the quit; changes left waiting: " +
            std::to_string(work_.size()));
        // Clearing the queue keeps the worker from applying leftover changes after the quit if its
        // stalled call ever returns.
        work_.clear();
    }
    return stored;
}

void SecretStoreQueue::reopenForTests() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

} // namespace platform
