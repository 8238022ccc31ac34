// The first frame's warm-up at quit: the quit waits for it no longer than
// its bound, and a warm-up asked to stop skips the steps it has not begun.

#include "shell/LibraryWarmUp.h"

#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>

using namespace scribora;

TEST(LibraryWarmUpTest, TheQuitWaitsForAStalledStepNoLongerThanItsBoundAndTheStepsLeftAreSkipped) {
    testing_support::TestEnvironment env;
    std::binary_semaphore entered(0);
    std::binary_semaphore released(0);
    std::atomic<int> laterSteps{0};
    LibraryWarmUp warmUp({[&] {
                              entered.release();
                              // A font database filling on a cold cache, bounded for the test.
                              (void)released.try_acquire_for(std::chrono::seconds(10));
                          },
                          [&] { ++laterSteps; }});
    warmUp.start();
    entered.acquire();

    EXPECT_FALSE(warmUp.finish(0.05)) << "the quit goes on to its saves";
    released.release();
    EXPECT_TRUE(warmUp.finish(LibraryWarmUp::kExitWait));
    EXPECT_EQ(laterSteps, 0);
    EXPECT_TRUE(warmUp.finish(0));
}
