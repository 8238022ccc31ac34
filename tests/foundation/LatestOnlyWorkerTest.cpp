// A search on a LatestOnlyWorker at quit: the stop of the waiting threads
// cancels it, whether it was running then or starts after, so the exit never
// waits for a whole search, and nothing is delivered.

#include "platform/foundation/LatestOnlyWorker.h"

#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>
#include <vector>

using namespace platform;

TEST(LatestOnlyWorkerTest, TheQuitsStopCancelsASearch) {
    testing_support::TestEnvironment env;
    LatestOnlyWorker<int> runningAtTheStop;
    LatestOnlyWorker<int> startedAfter;
    std::vector<int> delivered;
    std::binary_semaphore running(0);
    std::atomic<int> sawTheStop{0};
    // A long search, bounded for the test: it checks its flag as it goes.
    const auto search = [&](const std::atomic<bool>& cancelled) {
        running.release();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cancelled.load() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawTheStop += cancelled.load();
        return 1;
    };
    const auto deliver = [&](int result) { delivered.push_back(result); };

    runningAtTheStop.start(search, deliver);
    running.acquire();
    Dispatch::setWaitingThreadsStopped(true);
    startedAfter.start(search, deliver);
    running.acquire();
    Dispatch::waitUntilIdle();
    Dispatch::setWaitingThreadsStopped(false);
    env.runUntilIdle();
    EXPECT_EQ(sawTheStop, 2);
    EXPECT_TRUE(delivered.empty());
}
