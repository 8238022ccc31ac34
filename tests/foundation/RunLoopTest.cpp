/*
 * Tests for the run loop driven by TestEnvironment, whose advance moves a simulated clock and runs
 * every call whose deadline is reached, and whose runUntilIdle runs posted tasks. The tests cover
 * one-shot and repeating timers, cancellation, the time seen inside a call, tasks posted from
 * other threads, weakCall guarding a receiver, and posting after the main loop has been removed.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Dispatch.h"
#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using platform::RunLoop;
using testing_support::TestEnvironment;

TEST(RunLoopTest, DelayedCallsRunAtTheirDeadlineAndEqualDelaysInOrder) {
    TestEnvironment env;
    std::vector<int> order;
    // The 0.5 call runs first, and the three calls at 1.0 run in the order they were scheduled,
    // once the clock reaches 1.0.
    env.loop().callAfter(1.0, [&] { order.push_back(1); });
    env.loop().callAfter(0.5, [&] { order.push_back(0); });
    env.loop().callAfter(1.0, [&] { order.push_back(2); });
    env.loop().callAfter(1.0, [&] { order.push_back(3); });
    env.advance(0.999);
    EXPECT_EQ(order, (std::vector<int>{0}));
    env.advance(0.001);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(RunLoopTest, CancelledCallNeverRuns) {
    TestEnvironment env;
    bool ran = false;
    // The returned id names this call for isScheduled and cancel; the call is cancelled one second
    // before its deadline.
    auto id = env.loop().callAfter(420, [&] { ran = true; });
    EXPECT_TRUE(env.loop().isScheduled(id));
    env.advance(419);
    env.loop().cancel(id);
    env.advance(10);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(env.loop().isScheduled(id));
}

TEST(RunLoopTest, RepeatingTimerFiresEachIntervalAndCanCancelItself) {
    TestEnvironment env;
    int fired = 0;
    RunLoop::TimerId id = 0;
    // The lambda captures id by reference, so the cancel at the third firing sees the id assigned
    // here; advancing 420 * 5 would allow five more firings, but only two happen.
    id = env.loop().scheduleRepeating(420, [&] {
        if (++fired == 3) {
            env.loop().cancel(id);
        }
    });
    env.advance(419.9);
    EXPECT_EQ(fired, 0);
    env.advance(0.1);
    EXPECT_EQ(fired, 1);
    env.advance(420 * 5);
    EXPECT_EQ(fired, 3);
}

TEST(RunLoopTest, TimeSeenInsideACallIsItsDeadline) {
    TestEnvironment env;
    double start = env.now();
    double seen = 0;
    // Inside the call, now() reads its deadline of 0.5, even though this advance reaches 2.
    env.loop().callAfter(0.5, [&] { seen = env.loop().now(); });
    env.advance(2);
    EXPECT_DOUBLE_EQ(seen - start, 0.5);
    EXPECT_DOUBLE_EQ(env.now() - start, 2);
}

TEST(RunLoopTest, CallsScheduledFromACallRunWhenTheirTimeComesWithinOneAdvance) {
    TestEnvironment env;
    std::vector<double> times;
    double start = env.now();
    env.loop().callAfter(0.1, [&] {
        times.push_back(env.now() - start);
        // The nested call's deadline of 0.2 falls within the same advance(1), so it runs before
        // advance returns, at 0.2 rather than at 1.
        env.loop().callAfter(0.1, [&] { times.push_back(env.now() - start); });
    });
    env.advance(1);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1], 0.2, 1e-9);
}

TEST(RunLoopTest, TasksPostedFromOtherThreadsRunOnTheMainThreadInOrder) {
    TestEnvironment env;
    std::vector<int> seen;
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            // i is captured by value; nothing runs until the main thread runs the loop, and tasks
            // then run in the order they were posted.
            env.loop().post([&, i] {
                allOnMain = allOnMain && env.loop().isMainThread();
                seen.push_back(i);
            });
        }
    });
    worker.join();
    EXPECT_TRUE(seen.empty());
    env.runUntilIdle();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[i], i);
    }
    EXPECT_TRUE(allOnMain);
}

TEST(RunLoopTest, WeakCallSkipsADeadReceiver) {
    TestEnvironment env;
    struct Receiver {
        int calls = 0;
    };
    auto alive = std::make_shared<Receiver>();
    auto doomed = std::make_shared<Receiver>();
    int doomedCalls = 0;
    env.loop().callAfter(1,
                         platform::weakCall(std::weak_ptr<Receiver>(alive), [](Receiver& r) { ++r.calls; }));
    env.loop().callAfter(
        1, platform::weakCall(std::weak_ptr<Receiver>(doomed), [&](Receiver&) { ++doomedCalls; }));
    doomed.reset();
    env.advance(1);
    EXPECT_EQ(alive->calls, 1);
    EXPECT_EQ(doomedCalls, 0);
}

// A thread may outlive the main loop (at exit): what it posts then is
// dropped, not kept and not run, and a new main loop takes posts again.
TEST(RunLoopTest, PostsAfterTheMainLoopIsGoneAreDropped) {
    { TestEnvironment env; }
    // Ensures there is no main loop while the thread below posts.
    RunLoop::removeMain();
    std::atomic<int> ran{0};
    // The witness is captured by both tasks; a use count of 1 afterwards shows both dropped tasks
    // have released their captures.
    auto witness = std::make_shared<int>(0);
    std::thread([&ran, witness] {
        // postToMain returns false when there is no main loop; the Dispatch async call returns
        // nothing and is dropped as well.
        EXPECT_FALSE(RunLoop::postToMain([&ran, witness] { ++ran; }));
        platform::Dispatch::mainQueue().async([&ran, witness] { ++ran; });
    }).join();
    EXPECT_EQ(witness.use_count(), 1) << "a dropped task is let go";

    TestEnvironment again;
    // A new environment installs a main loop again; ran ends at 1, so neither earlier task ran
    // later.
    EXPECT_TRUE(RunLoop::postToMain([&ran] { ++ran; }));
    again.runUntilIdle();
    EXPECT_EQ(ran.load(), 1);
}
