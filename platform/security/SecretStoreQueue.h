#pragma once
// The keyring lane: the one way the application reaches the secret store. A
// keyring can stall for as long as its password prompt stays open, so every
// read, write and removal runs on this queue's own thread, in the order
// queued, and the interface thread never waits for one. Changes waiting one
// behind the other reach the store together (the file store then writes its
// file once for them all, not once each). A read's answer comes back on the
// main loop, or a "no answer" once its time-out has passed. Past its time-out
// a read goes to its late taker when it has one; without one it lets the
// lane go (taken off the queue, or stopped before its next key).
//
// Bound: at most kMaxWaiting calls wait; past that a read answers "no answer"
// at once and a write or removal is dropped with a log line (the caller keeps
// its value in memory for the run). At quit, finishForQuit() gives the writes
// and removals still waiting a bounded time to reach the store (a read alone
// holds nothing), then closes the lane. Its thread is never joined: a call left inside a stalled keyring
// uses only the store, which is never destroyed, and tells nothing once the
// lane is closed.

#include "platform/security/SecretStore.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The items a read found, by key; a key that holds nothing is absent.
using SecretValues = std::map<std::string, std::string>;

class SecretStoreQueue {
public:
    static constexpr std::size_t kMaxWaiting = 64;
    // Seconds on the main loop's clock a read waits for the keyring.
    static constexpr double kAnswerTimeout = 10;
    // Seconds of real time the quit gives the changes waiting to reach it.
    static constexpr double kQuitWait = 5;

    using Answer = std::function<void(std::optional<SecretValues> values)>;

    static SecretStoreQueue& shared();

    // Reads `keys` of `service`; `answered` runs once, on the main loop, with
    // what they hold, or with none when the keyring did not answer within
    // `timeout` seconds or too many calls wait. The keyring's answer after
    // the time-out goes to `late` (on the main loop); without it the read is
    // given up at its time-out. Main thread only.
    void read(std::string service, std::vector<std::string> keys, Answer answered,
              double timeout = kAnswerTimeout, Answer late = nullptr);
    // Queued behind every earlier call; a failure is logged, never the value.
    void write(std::string service, std::string key, std::string value);
    void remove(std::string service, std::string key);

    // Blocks until nothing is queued or running, at most `timeoutSeconds`;
    // true when that happened (tests).
    bool waitUntilIdle(double timeoutSeconds);

    // At quit, once nothing more is written: waits, at most `seconds` of real
    // time, for the writes and removals queued to reach the store (the reads
    // waiting are dropped and a read running is not waited for: nothing would
    // take their answers), then closes the
    // lane: what is still waiting is dropped with a log line, later calls are
    // refused, and a call still running answers nothing. True when every
    // change was stored. Main thread.
    bool finishForQuit(double seconds);
    // Opens a closed lane again (tests).
    void reopenForTests();

private:
    // Set once a read's caller gave up on it.
    using GivenUp = std::shared_ptr<std::atomic<bool>>;
    // A read, or (without one) a change.
    struct Call {
        std::function<void()> read;
        GivenUp givenUp;
        SecretChange change;
    };
    enum class Queued { Yes, Full, Closed };

    SecretStoreQueue() = default;
    // Queues nothing when kMaxWaiting calls wait already or the lane is closed.
    Queued enqueue(Call call);
    void queueChange(SecretChange change);
    // Runs `tell` (an answer or a log line) unless the lane is closed; under
    // the lane's lock, so nothing is told once finishForQuit has returned.
    void tellUnlessClosed(const std::function<void()>& tell);
    // Takes a read whose caller gave up off the queue; one running stops
    // before its next key.
    void giveUp(const GivenUp& read);
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Call> work_;
    bool running_ = false;
    // What runs is a batch of changes (the quit waits for those only).
    bool changesRunning_ = false;
    bool started_ = false;
    bool closed_ = false;
};

} // namespace platform
