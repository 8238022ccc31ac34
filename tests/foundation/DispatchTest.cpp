#include "platform/foundation/Dispatch.h"
#include "platform/foundation/LatestOnlyWorker.h"
#include "platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>
#include <vector>

using platform::Dispatch;
using platform::LimitedQueue;
using platform::QueuePriority;
using platform::SerialQueue;
using testing_support::TemporaryFolder;
using testing_support::TestEnvironment;

TEST(DispatchTest, GlobalQueuesRunOffTheMainThreadAndReplyOnIt) {
    TestEnvironment env;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> workers;
    std::vector<std::thread::id> replies;
    for (auto priority : {QueuePriority::High, QueuePriority::Default, QueuePriority::Background}) {
        Dispatch::globalQueue(priority).async([&] {
            const auto worker = std::this_thread::get_id();
            Dispatch::mainQueue().async([&, worker] {
                workers.push_back(worker);
                replies.push_back(std::this_thread::get_id());
            });
        });
    }
    env.runUntilIdle();
    ASSERT_EQ(replies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(workers[i], mainThread);
        EXPECT_EQ(replies[i], mainThread);
    }
    EXPECT_EQ(Dispatch::pendingCount(), 0u);
}

TEST(DispatchTest, QueuedTasksThatWaitForEachOtherAllRunAtOnce) {
    // The pool starts its threads as work asks for them; tasks queued in one
    // burst, each waiting until all have started, must still all get a
    // thread (the pool has at least four).
    TestEnvironment env;
    constexpr int kTasks = 4;
    std::mutex mutex;
    std::condition_variable allStarted;
    int started = 0;
    std::atomic<int> sawAll{0};
    for (int i = 0; i < kTasks; ++i) {
        Dispatch::globalQueue(QueuePriority::Default).async([&] {
            std::unique_lock lock(mutex);
            ++started;
            allStarted.notify_all();
            if (allStarted.wait_for(lock, std::chrono::seconds(5), [&] { return started == kTasks; })) {
                ++sawAll;
            }
        });
    }
    env.runUntilIdle();
    EXPECT_EQ(sawAll.load(), kTasks);
}

namespace {

// The most tasks seen running at the same time.
struct AtOnce {
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    void enter() {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    }
    void leave() { --running; }
};

} // namespace

TEST(DispatchTest, SerialQueueRunsOneTaskAtATimeInOrder) {
    TestEnvironment env;
    SerialQueue queue("thumbnails and archive");
    AtOnce atOnce;
    std::mutex orderMutex;
    std::vector<int> order;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            atOnce.enter();
            {
                std::lock_guard lock(orderMutex);
                order.push_back(i);
            }
            atOnce.leave();
        });
        // Global work in between must not break the serial order.
        Dispatch::globalQueue(QueuePriority::High).async([] {});
    }
    env.runUntilIdle();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_EQ(atOnce.most.load(), 1);
}

TEST(DispatchTest, ALimitedQueueRunsEachTaskOnceAndAtMostItsWidthAtOnce) {
    TestEnvironment env;
    constexpr int kWidth = 3;
    LimitedQueue queue("encoders", kWidth);
    AtOnce atOnce;
    std::mutex orderMutex;
    std::vector<int> started;
    for (int i = 0; i < 300; ++i) {
        queue.async([&, i] {
            atOnce.enter();
            {
                std::lock_guard lock(orderMutex);
                started.push_back(i);
            }
            // The first ones wait until the queue is as wide as it may be
            // (no hang when it never is).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (i < kWidth && atOnce.most.load() < kWidth && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
            atOnce.leave();
        });
        Dispatch::globalQueue(QueuePriority::High).async([] {});
    }
    env.runUntilIdle();
    // Each once, none lost when one drain finds the last task taken by another.
    std::sort(started.begin(), started.end());
    ASSERT_EQ(started.size(), 300u);
    EXPECT_EQ(std::adjacent_find(started.begin(), started.end()), started.end());
    EXPECT_EQ(atOnce.most.load(), kWidth);
}

TEST(DispatchTest, WorkQueuedOnASerialQueueRunsAfterTheQueueIsGone) {
    TestEnvironment env;
    std::atomic<int> ran{0};
    {
        SerialQueue queue("short-lived", QueuePriority::Background);
        for (int i = 0; i < 10; ++i) {
            queue.async([&] { ++ran; });
        }
    }
    env.runUntilIdle();
    EXPECT_EQ(ran.load(), 10);
}

TEST(DispatchTest, RunUntilIdleWaitsForChainsOfBackgroundWorkAndReplies) {
    TestEnvironment env;
    std::vector<std::string> steps;
    Dispatch::globalQueue(QueuePriority::High).async([&] {
        Dispatch::mainQueue().async([&] {
            steps.push_back("saved");
            // The reply queues more background work, which replies again.
            Dispatch::globalQueue(QueuePriority::Background).async([&] {
                Dispatch::mainQueue().async([&] { steps.push_back("cleaned"); });
            });
        });
    });
    ASSERT_TRUE(Dispatch::startWaitingThread(
        [&] { Dispatch::mainQueue().async([&] { steps.push_back("thread"); }); }));
    env.runUntilIdle();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "saved"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "cleaned"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "thread"), 1);
    EXPECT_FALSE(Dispatch::waitUntilIdle());
}

// Quitting waits for its own writes on the queues, not for a thread of its
// own such as a transfer held by a stalled server.
TEST(DispatchTest, WaitingForTheQueuesLeavesThreadsOfTheirOwnRunning) {
    TestEnvironment env;
    std::atomic<bool> release{false};
    std::atomic<bool> written{false};
    ASSERT_TRUE(Dispatch::startWaitingThread([&] {
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }));
    SerialQueue queue("writes", QueuePriority::High);
    queue.async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.async([&] { written = true; });
    });
    Dispatch::waitUntilQueuesIdle();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(Dispatch::pendingCount(), 1u) << "the thread of its own still runs";
    release = true;
    env.runUntilIdle();
    EXPECT_EQ(Dispatch::pendingCount(), 0u);
}

// Waiting threads are bounded: past the bound a start waits, in order, for a
// running one to end, while its caller goes on; past the starts' bound it is
// refused (a search then answers empty). At quit they are stopped: a thread
// pausing for the user (not counted by the idle wait) ends at once.
TEST(DispatchTest, WaitingThreadsPastTheBoundWaitTheirTurnAndTheStopEndsTheirPauses) {
    TestEnvironment env;
    const auto waitUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    std::counting_semaphore<> gate(0);
    std::atomic<std::size_t> blocked{0};
    for (std::size_t i = 0; i < Dispatch::kMaxWaitingThreads; ++i) {
        ASSERT_TRUE(Dispatch::startWaitingThread([&] {
            ++blocked;
            gate.acquire();
        }));
    }
    std::mutex mutex;
    std::vector<int> late;
    const int waiting = static_cast<int>(Dispatch::kMaxWaitingStarts);
    for (int i = 0; i < waiting; ++i) {
        ASSERT_TRUE(Dispatch::startWaitingThread([&, i] {
            std::lock_guard lock(mutex);
            late.push_back(i);
        }));
    }
    {
        platform::LogCapture logs;
        std::atomic<bool> refusedRan{false};
        EXPECT_FALSE(Dispatch::startWaitingThread([&] { refusedRan = true; }));
        EXPECT_TRUE(logs.contains("one is refused"));
        platform::LatestOnlyWorker<std::vector<int>> search;
        std::vector<std::vector<int>> found;
        search.start([](const std::atomic<bool>&) { return std::vector<int>{1}; },
                     [&](std::vector<int> result) { found.push_back(std::move(result)); });
        env.loop().runDue();
        EXPECT_EQ(found, std::vector<std::vector<int>>(1)) << "an empty result";
        EXPECT_FALSE(refusedRan.load());
    }
    ASSERT_TRUE(waitUntil([&] { return blocked.load() == Dispatch::kMaxWaitingThreads; }));
    EXPECT_EQ(Dispatch::pendingCount(), Dispatch::kMaxWaitingThreads + Dispatch::kMaxWaitingStarts);
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(late.empty()) << "a start past the bound ran at once";
    }
    gate.release(1);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return late.size() == Dispatch::kMaxWaitingStarts;
    }));
    for (int i = 0; i < waiting; ++i) {
        EXPECT_EQ(late[static_cast<std::size_t>(i)], i) << "in the order started";
    }
    gate.release(Dispatch::kMaxWaitingThreads - 1);
    env.runUntilIdle();
    EXPECT_EQ(Dispatch::pendingCount(), 0u);

    std::atomic<bool> pausing{false};
    std::atomic<bool> sawTheStop{false};
    ASSERT_TRUE(Dispatch::startWaitingThread(
        [&] {
            pausing = true;
            sawTheStop = !Dispatch::pauseWaitingThread(3600);
        },
        platform::IdleWait::NotWaited));
    ASSERT_TRUE(waitUntil([&] { return pausing.load(); }));
    EXPECT_FALSE(Dispatch::waitUntilIdle()) << "not waited for";
    Dispatch::setWaitingThreadsStopped(true);
    const bool ended = waitUntil([] { return Dispatch::pendingCount() == 0; });
    Dispatch::setWaitingThreadsStopped(false);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sawTheStop.load());
}

TEST(DispatchTest, AFailingTaskIsLoggedAndLaterWorkStillRuns) {
    TestEnvironment env;
    platform::LogCapture capture;
    SerialQueue queue("failing");
    bool after = false;
    queue.async([] { throw std::runtime_error("disk full"); });
    queue.async([&] { Dispatch::mainQueue().async([&] { after = true; }); });
    env.runUntilIdle();
    EXPECT_TRUE(after);
    EXPECT_TRUE(capture.contains("disk full"));
}

namespace {
std::atomic<bool> gExitGateOpen{false};
} // namespace

// The pool finishes queued work when the process exits, so a queued file write
// is not lost. Runs in a fresh child process (threadsafe death-test style).
TEST(DispatchDeathTest, QueuedWorkStillRunsAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start; it writes where the parent looks.
    const testing_support::FolderSharedWithChild folder("SCRIBORA_EXIT_TEST_FOLDER");
    const std::string path = folder.path() + "/written";
    EXPECT_EXIT(
        {
            SerialQueue queue("exit");
            // The gate opens only once exit has begun: every write below is still queued then.
            queue.async([] {
                while (!gExitGateOpen) {
                    std::this_thread::yield();
                }
            });
            std::atexit([] { gExitGateOpen = true; });
            for (int i = 0; i < 50; ++i) {
                queue.async([path, i] { std::ofstream(path, std::ios::app) << i << "\n"; });
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream written(path);
    int lines = 0;
    for (std::string line; std::getline(written, line);) {
        EXPECT_EQ(line, std::to_string(lines));
        ++lines;
    }
    EXPECT_EQ(lines, 50);
}
