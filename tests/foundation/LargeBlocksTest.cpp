/*
 * Tests that LargeBlocks keeps blocks handed back by their destructors and reuses them only for
 * takes of the same size, without clearing them. It also checks that the kept total stays within
 * kKeptBytes, that reserve tops up only what is missing, and that moving blocks to other threads
 * returns each one exactly once.
 */
#include "platform/foundation/LargeBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

using platform::LargeBlocks;

namespace {
// 3 << 20 is 3,145,728 bytes.
constexpr std::size_t kPage = 3 << 20; // about a page image of scale 1, in whole pages
} // namespace

TEST(LargeBlocksTest, AGivenBackBlockServesTheNextOfItsSizeOnly) {
    LargeBlocks pool;
    std::uint8_t* first = nullptr;
    {
        // The block returns to the pool when it goes out of scope at the closing brace below.
        auto block = pool.take(kPage);
        ASSERT_TRUE(block);
        EXPECT_GE(block.size(), kPage);
        std::memset(block.data(), 0xab, kPage); // writable throughout
        first = block.data();
    }
    EXPECT_GE(pool.keptBytes(), kPage);
    {
        auto other = pool.take(kPage / 2);
        EXPECT_NE(other.data(), first) << "a block of another size is mapped anew";
    }
    auto again = pool.take(kPage);
    EXPECT_EQ(again.data(), first);
    // Checks the last byte written before the block was handed back.
    EXPECT_EQ(again.data()[kPage - 1], 0xab) << "reused, not cleared";
}

TEST(LargeBlocksTest, KeepsNoMoreThanItsBoundAndReleasesAllAtTheEndOfARun) {
    LargeBlocks pool;
    {
        std::vector<LargeBlocks::Block> live;
        // About three times the bound is taken and held live at once, so when they all come back
        // together the pool must drop the excess.
        for (std::size_t taken = 0; taken < 3 * LargeBlocks::kKeptBytes; taken += kPage) {
            live.push_back(pool.take(kPage));
        }
    }
    EXPECT_LE(pool.keptBytes(), LargeBlocks::kKeptBytes);
    // Blocks are kept whole, so the kept total may fall up to two pages short of the bound.
    EXPECT_GT(pool.keptBytes(), LargeBlocks::kKeptBytes - 2 * kPage);
    { auto huge = pool.take(LargeBlocks::kKeptBytes + 1); }
    EXPECT_LE(pool.keptBytes(), LargeBlocks::kKeptBytes) << "a block beyond the bound is not kept";
    pool.releaseKept();
    EXPECT_EQ(pool.keptBytes(), 0u);
}

TEST(LargeBlocksTest, AReservationMapsOnlyWhatIsMissingAndServesTheTakesThatFollow) {
    LargeBlocks pool;
    std::uint8_t* held = nullptr;
    {
        auto block = pool.take(kPage);
        held = block.data();
    }
    // One block is already kept, so reaching three needs only two more.
    pool.reserve(kPage, 3);
    EXPECT_EQ(pool.keptBytes(), 3 * kPage);
    std::vector<LargeBlocks::Block> taken;
    for (int i = 0; i < 3; ++i) {
        taken.push_back(pool.take(kPage));
    }
    EXPECT_EQ(pool.keptBytes(), 0u) << "all three came from the reservation";
    EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [&](const auto& b) { return b.data() == held; }))
        << "the block kept before was one of them";
    taken.clear();
    pool.reserve(kPage, 2);
    // A smaller reservation does not shrink what is kept.
    EXPECT_EQ(pool.keptBytes(), 3 * kPage) << "enough kept already";
    pool.reserve(kPage, 1000);
    EXPECT_LE(pool.keptBytes(), LargeBlocks::kKeptBytes);
    EXPECT_GT(pool.keptBytes(), LargeBlocks::kKeptBytes - kPage) << "up to the bound";
}

TEST(LargeBlocksTest, AMovedBlockIsGivenBackOnceFromAnyThread) {
    LargeBlocks pool;
    std::vector<LargeBlocks::Block> blocks;
    for (int i = 0; i < 4; ++i) {
        blocks.push_back(pool.take(kPage));
    }
    std::vector<std::thread> threads;
    for (auto& block : blocks) {
        LargeBlocks::Block moved = std::move(block);
        // The moved-from block must be empty, or it would be handed back a second time here.
        EXPECT_FALSE(block);
        // Assigning an empty block inside the thread hands the held block back from that thread.
        threads.emplace_back([held = std::move(moved)]() mutable { held = LargeBlocks::Block(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(pool.keptBytes(), 4 * kPage) << "four blocks kept, none twice";
}
