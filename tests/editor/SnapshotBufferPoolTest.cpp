// Read-back buffers are recycled only once nobody holds them.

#include "editor/SnapshotBufferPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace scribora;

namespace {

auto filledWith(std::uint8_t value) {
    return [value](std::uint8_t* data, std::size_t length) {
        std::memset(data, value, length);
        return true;
    };
}

} // namespace

TEST(SnapshotBufferPoolTest, ABufferComesBackOnlyWhenItsLastHolderLetsGo) {
    SnapshotBufferPool pool(16, 2);
    auto first = pool.acquire(filledWith(1));
    auto second = pool.acquire(filledWith(2));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->data(), second->data());
    EXPECT_EQ(first->at(15), 1); // not overwritten by the second fill
    EXPECT_EQ(second->size(), 16u);

    const auto* firstMemory = first->data();
    auto holder = first;
    first.reset();
    EXPECT_EQ(pool.idleCount(), 0u);
    // Released on another thread, as the background writer does.
    std::thread([held = std::move(holder)]() mutable { held.reset(); }).join();
    EXPECT_EQ(pool.idleCount(), 1u);
    auto reused = pool.acquire(filledWith(3));
    EXPECT_EQ(reused->data(), firstMemory);
    EXPECT_EQ(reused->at(0), 3);
}

TEST(SnapshotBufferPoolTest, AFailedFillGivesNothingAndTheBufferOutlivesThePool) {
    auto pool = std::make_unique<SnapshotBufferPool>(8, 1);
    EXPECT_FALSE(pool->acquire([](std::uint8_t*, std::size_t) { return false; }));
    auto kept = pool->acquire(filledWith(7));
    pool.reset();
    EXPECT_EQ(kept->at(7), 7);
    kept.reset(); // no pool to return to
}

TEST(SnapshotBufferPoolTest, SurfacesOfOneSizeShareAPoolWhileOneHoldsIt) {
    auto outgoing = SnapshotBufferPool::forSize(24);
    auto incoming = SnapshotBufferPool::forSize(24);
    EXPECT_EQ(outgoing, incoming);
    EXPECT_NE(SnapshotBufferPool::forSize(48), outgoing);

    // The page turned out lets go of its buffer; the page turned in takes it.
    auto kept = outgoing->acquire(filledWith(1));
    const auto* memory = kept->data();
    kept.reset();
    outgoing.reset();
    EXPECT_EQ(incoming->acquire(filledWith(2))->data(), memory);

    incoming.reset(); // nobody holds the pool: its buffers go with it
    EXPECT_EQ(SnapshotBufferPool::forSize(24)->idleCount(), 0u);
}
