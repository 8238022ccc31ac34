#pragma once
// The keyring lane: the one way the application reaches the secret store. A
// keyring can stall for as long as its password prompt stays open, so every
// read, write and removal runs on this queue's own thread, one at a time in
// the order queued, and the interface thread never waits for one. A read's
// answer comes back on the main loop, or a "no answer" once its time-out has
// passed (a later answer is then dropped).
//
// Bound: at most kMaxWaiting calls wait; past that a read answers "no answer"
// at once and a write or removal is dropped with a log line (the caller keeps
// its value in memory for the run). At quit the lane is abandoned: its thread
// is never joined, and its answers reach the main loop only while one exists.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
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

    using Answer = std::function<void(std::optional<SecretValues> values)>;

    static SecretStoreQueue& shared();

    // Reads `keys` of `service`; `answered` runs once, on the main loop, with
    // what they hold, or with none when the keyring did not answer within
    // `timeout` seconds or too many calls wait. Main thread only.
    void read(std::string service, std::vector<std::string> keys, Answer answered,
              double timeout = kAnswerTimeout);
    // Queued behind every earlier call; a failure is logged, never the value.
    void write(std::string service, std::string key, std::string value);
    void remove(std::string service, std::string key);

    // Blocks until nothing is queued or running, at most `timeoutSeconds`;
    // true when that happened (tests).
    bool waitUntilIdle(double timeoutSeconds);

private:
    SecretStoreQueue() = default;
    // False, queuing nothing, when kMaxWaiting calls wait already.
    bool enqueue(std::function<void()> work);
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    bool running_ = false;
    bool started_ = false;
};

} // namespace platform
