// Snapshots waiting to be written are bounded: the oldest waiting one gives
// way, letting its pixels go at once and answering "not written" in its turn.

#include "editor/SnapshotWriter.h"
#include "platform/foundation/Dispatch.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

using namespace scribora;
using testing_support::TemporaryFolder;
using testing_support::TestEnvironment;

TEST(SnapshotWriterTest, PastTheWaitingBoundTheOldestWaitingSnapshotGivesWay) {
    TestEnvironment env;
    TemporaryFolder folder;
    SnapshotWriter writer;
    // Every pool thread held (the writer's queue runs behind them), so the
    // snapshots below all wait.
    const std::size_t blockers = std::max(64u, 2 * std::thread::hardware_concurrency());
    std::counting_semaphore<> gate(0);
    for (std::size_t i = 0; i < blockers; ++i) {
        platform::Dispatch::globalQueue(platform::QueuePriority::High).async([&gate] { gate.acquire(); });
    }
    const std::size_t count = SnapshotWriter::kMaxWaiting + 3;
    std::vector<SnapshotPixels> pixels;
    std::vector<bool> written;
    for (std::size_t i = 0; i < count; ++i) {
        pixels.push_back(std::make_shared<const std::vector<std::uint8_t>>(16, std::uint8_t(i)));
        writer.write(pixels.back(), folder.path() + "/" + std::to_string(i),
                     [&written](bool ok) { written.push_back(ok); });
    }
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(pixels[i].use_count(), i < 3 ? 1 : 2) << "snapshot " << i;
    }
    gate.release(static_cast<std::ptrdiff_t>(blockers));
    env.runUntilIdle();
    std::vector<bool> expected(count, true);
    std::fill(expected.begin(), expected.begin() + 3, false);
    EXPECT_EQ(written, expected) << "in the order queued";
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::filesystem::exists(folder.path() + "/" + std::to_string(i)), i >= 3) << i;
    }
}
