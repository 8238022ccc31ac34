// Bands of main-thread pixel work shared with idle pool threads.

#include "editor/ParallelBands.h"
#include "platform/foundation/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

using namespace scribora;

TEST(ParallelBandsTest, EveryBandRunsOnceWhateverHelpsAndABusyPoolOnlySlowsIt) {
    for (std::size_t helpers : {0u, 3u, 40u}) {
        SCOPED_TRACE(helpers);
        std::vector<std::atomic<int>> runs(100);
        runParallelBands(runs.size(), helpers, [&](std::size_t band) { runs[band] += 1; });
        for (std::size_t band = 0; band < runs.size(); ++band) {
            EXPECT_EQ(runs[band].load(), 1) << "band " << band;
        }
    }
    runParallelBands(0, 3, [](std::size_t) { ADD_FAILURE() << "no band to run"; });

    // Every pool thread held up: the caller does all the bands itself and
    // does not wait for helpers that cannot start.
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    for (int i = 0; i < 64; ++i) {
        platform::Dispatch::globalQueue(platform::QueuePriority::High).async([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return open; });
        });
    }
    std::atomic<int> done{0};
    auto finished =
        std::async(std::launch::async, [&] { runParallelBands(20, 3, [&](std::size_t) { ++done; }); });
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    released.notify_all();
    finished.wait();
    EXPECT_EQ(done.load(), 20);
    platform::Dispatch::waitUntilIdle();
}
