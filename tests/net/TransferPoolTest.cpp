// A transfer pool whose job no thread would run: when the dispatch layer
// refuses a waiting thread and none of the pool's own runs, the job is
// refused, so its owner answers with a failure instead of waiting for ever.

#include "platform/net/TransferPool.h"

#include "platform/foundation/Dispatch.h"
#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>
#include <semaphore>

using namespace platform;

TEST(TransferPoolTest, AJobNoThreadWouldRunIsRefused) {
    testing_support::TestEnvironment env;
    std::counting_semaphore<> gate(0);
    const std::size_t taken = Dispatch::kMaxWaitingThreads + Dispatch::kMaxWaitingStarts;
    for (std::size_t i = 0; i < taken; ++i) {
        ASSERT_TRUE(Dispatch::startWaitingThread([&] { gate.acquire(); }));
    }
    net::TransferPool pool(2, 4);
    std::atomic<int> ran{0};
    EXPECT_FALSE(pool.submit([&] { ++ran; }));

    gate.release(static_cast<std::ptrdiff_t>(taken));
    env.runUntilIdle();
    EXPECT_TRUE(pool.submit([&] { ++ran; }));
    pool.waitUntilIdle();
    EXPECT_EQ(ran, 1) << "the refused job never ran";
}
