/*
 * Checks Framebuffer on the live context that the GLTest fixture makes current. The tests cover
 * premultiplied clears, whole and partial uploads and reads of bottom-up RGBA rows with no
 * padding, refusals (each with a log line) of wrong lengths, out-of-range rectangles, a context
 * that is not current and unsupported sizes, and drawing that stays in its own framebuffer.
 * randomRGBA gives the same bytes for the same seed, so pixels can be compared byte for byte.
 * PagePixels snapshots a framebuffer and reads single pixels with y counted from the top.
 */
#include "platform/gl/Framebuffer.h"
#include "platform/foundation/Log.h"
#include "tests/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace platform;
using gl_testing::GLTest;
using gl_testing::PagePixels;
using gl_testing::Rgba;

namespace {

// A fixed seed makes each call repeatable, and two seeds give two different pictures. Each byte is
// the low 8 bits of one mt19937 draw, so every channel, alpha included, takes values across 0 to
// 255.
std::vector<std::uint8_t> randomRGBA(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    // Both sizes are widened before multiplying, so the product is computed in size_t.
    std::vector<std::uint8_t> data(std::size_t(width) * std::size_t(height) * 4);
    for (auto& byte : data) {
        byte = std::uint8_t(random());
    }
    return data;
}

} // namespace

using FramebufferTest = GLTest;

TEST_F(FramebufferTest, ClearStoresTheColourPremultiplied) {
    auto framebuffer = Framebuffer::create(*context, 5, 3);
    ASSERT_TRUE(framebuffer);
    EXPECT_EQ(PagePixels::of(*framebuffer).at(2, 1), (Rgba{0, 0, 0, 0})) << "a new drawable is transparent";

    struct Case {
        Color color;
        Rgba stored;
    };
    // Stored bytes are the colour times alpha, then times 255. For example (0.2, 0.4, 1, 0.25)
    // gives 0.05, 0.1, 0.25, 0.25, which scale to 12.75, 25.5, 63.75, 63.75 and round to 13, 26,
    // 64, 64. Half-transparent white gives 127.5, stored as 128.
    const Case cases[] = {
        {Color::fromRGBA(1, 0, 0, 1), {255, 0, 0, 255}},
        {Color::fromRGBA(1, 1, 1, 0.5), {128, 128, 128, 128}},
        {Color::fromRGBA(0.2, 0.4, 1, 0.25), {13, 26, 64, 64}},
        {Color::clear(), {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        framebuffer->clear(c.color);
        const auto pixels = framebuffer->readPixels();
        ASSERT_EQ(pixels.size(), 5u * 3u * 4u);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The tolerance of 1 accepts either rounding of halves such as 127.5. c.stored[i % 4]
            // picks the channel of byte i.
            EXPECT_NEAR(pixels[i], c.stored[i % 4], 1) << "byte " << i;
        }
    }
}

TEST_F(FramebufferTest, UploadedBottomUpDataReadsBackIdentical) {
    // Odd sizes: no row padding may creep in either way.
    const int width = 37;
    const int height = 23;
    // At 37 pixels a row is 148 bytes, which is not a multiple of 8. Any row padding on upload or
    // read would therefore shift each later row and break the byte-for-byte match.
    auto framebuffer = Framebuffer::create(*context, width, height);
    ASSERT_TRUE(framebuffer);
    const auto data = randomRGBA(width, height, 7);
    ASSERT_TRUE(framebuffer->upload(data));
    EXPECT_EQ(framebuffer->readPixels(), data);

    // A part: rows counted from the bottom, each exactly w × 4 bytes.
    const int x = 5, y = 3, w = 11, h = 9;
    // A rectangle reads back as w × h × 4 bytes, with rows packed and bottom row first.
    const auto part = framebuffer->readPixels(x, y, w, h);
    ASSERT_EQ(part.size(), std::size_t(w * h * 4));
    for (int row = 0; row < h; ++row) {
        // Row 0 of the part is data row y at column x. For x 5 and y 3 it starts at byte (3 × 37 +
        // 5) × 4 = 464 of the whole picture.
        const auto* expected = data.data() + (std::size_t(y + row) * width + x) * 4;
        EXPECT_TRUE(std::equal(expected, expected + w * 4, part.data() + std::size_t(row) * w * 4))
            << "row " << row;
    }

    // Into memory of the caller's.
    std::vector<std::uint8_t> whole(data.size());
    // The caller's buffer is exactly width × height × 4 bytes here. A buffer one byte short is
    // refused further down.
    ASSERT_TRUE(framebuffer->readPixels(0, 0, width, height, whole.data(), whole.size()));
    EXPECT_EQ(whole, data);
}

TEST_F(FramebufferTest, AnUploadedAreaReplacesOnlyItsRectangle) {
    const int width = 37, height = 23;
    auto framebuffer = Framebuffer::create(*context, width, height);
    ASSERT_TRUE(framebuffer);
    const auto before = randomRGBA(width, height, 5);
    const auto after = randomRGBA(width, height, 6);
    struct Area {
        int x, y, w, h;
    };
    // Inside, along the edges, whole rows (no stride) and one pixel.
    for (const Area& a : {Area{5, 3, 11, 9}, Area{0, 0, 37, 4}, Area{26, 12, 11, 11}, Area{36, 22, 1, 1}}) {
        // Each area starts from the same whole picture. The area's pixels come from the full-size
        // after buffer at the same x, y, as the inside check below compares seen[i] with after[i].
        SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.w) + "x" +
                     std::to_string(a.h));
        ASSERT_TRUE(framebuffer->upload(before));
        ASSERT_TRUE(framebuffer->uploadArea(a.x, a.y, a.w, a.h, after.data(), after.size()));
        const auto seen = framebuffer->readPixels();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Right and top edges are exclusive. Area 36,22 1x1 changes only the last pixel of
                // the last row.
                const bool inside = x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
                const std::size_t i = (std::size_t(y) * width + std::size_t(x)) * 4;
                ASSERT_TRUE(std::equal(&seen[i], &seen[i] + 4, &(inside ? after : before)[i]))
                    << x << "," << y;
            }
        }
    }
    // Whole uploads after one take their rows as they come again.
    ASSERT_TRUE(framebuffer->upload(after));
    // A whole upload after the area uploads must again take rows back to back. This shows the area
    // uploads left no setting behind that changes how whole rows are read.
    EXPECT_EQ(framebuffer->readPixels(), after);
}

TEST_F(FramebufferTest, RefusesWhatDoesNotFit) {
    auto framebuffer = Framebuffer::create(*context, 16, 8);
    ASSERT_TRUE(framebuffer);
    const auto data = randomRGBA(16, 8, 3);
    ASSERT_TRUE(framebuffer->upload(data));

    struct Upload {
        const char* what;
        std::size_t length;
    };
    // The framebuffer is 16 × 8, so it needs 512 bytes. One row long adds 16 × 4 = 64 bytes. The
    // other-scale snapshot is 24 × 12 × 4 = 1152 bytes.
    for (const Upload& u :
         {Upload{"one byte short", data.size() - 1}, Upload{"one row long", data.size() + 64},
          Upload{"a snapshot of another scale", std::size_t(24 * 12 * 4)}}) {
        SCOPED_TRACE(u.what);
        std::vector<std::uint8_t> wrong(u.length, 0xAB);
        LogCapture capture;
        EXPECT_FALSE(framebuffer->upload(wrong));
        EXPECT_TRUE(capture.contains("Framebuffer: upload of"));
    }
    for (const Upload& u : {Upload{"an area out of too little data", data.size() - 4},
                            Upload{"an area out of too much", data.size() + 4}}) {
        SCOPED_TRACE(u.what);
        std::vector<std::uint8_t> wrong(u.length, 0xAB);
        LogCapture capture;
        // An area upload takes a buffer the size of the whole picture even for a 2×2 rectangle.
        // 508 and 516 bytes are both refused.
        EXPECT_FALSE(framebuffer->uploadArea(0, 0, 2, 2, wrong.data(), wrong.size()));
        EXPECT_TRUE(capture.contains("Framebuffer: upload of"));
    }
    const std::vector<std::uint8_t> other(data.size(), 0xCD);
    // The rectangles fail in these ways: x below zero, 13 + 4 past width 16, 5 + 4 past height 8,
    // and zero width. The buffer has the right length, so only the rectangle is at fault.
    for (const auto& [x, y, w, h] : {std::array{-1, 0, 4, 4}, std::array{13, 0, 4, 4},
                                     std::array{0, 5, 16, 4}, std::array{2, 2, 0, 3}}) {
        LogCapture capture;
        EXPECT_FALSE(framebuffer->uploadArea(x, y, w, h, other.data(), other.size()))
            << x << "," << y << " " << w << "x" << h;
        EXPECT_TRUE(capture.contains("Framebuffer: upload of"));
    }
    EXPECT_EQ(framebuffer->readPixels(), data) << "a refused upload leaves the drawing as it was";

    struct Read {
        int x, y, w, h;
    };
    for (const Read& r :
         {Read{-1, 0, 4, 4}, Read{0, 0, 17, 8}, Read{10, 4, 7, 4}, Read{0, 0, 0, 8}, Read{3, 7, 2, 2}}) {
        LogCapture capture;
        EXPECT_TRUE(framebuffer->readPixels(r.x, r.y, r.w, r.h).empty())
            << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_TRUE(capture.contains("Framebuffer: read of"));
    }
    std::vector<std::uint8_t> small(15);
    // A 2×2 read needs 16 bytes, so 15 is one byte short and the read is refused.
    EXPECT_FALSE(framebuffer->readPixels(0, 0, 2, 2, small.data(), small.size()));

    context->releaseCurrent();
    {
        LogCapture capture;
        EXPECT_TRUE(framebuffer->readPixels().empty());
        EXPECT_FALSE(framebuffer->upload(data));
        // Both calls fail while no context is current. A count of exactly 2 shows each one logs
        // once.
        EXPECT_EQ(capture.count("Framebuffer: its context is not current on this thread"), 2u);
    }
    // The context is made current again, so the size checks below run as the fixture set them up.
    ASSERT_TRUE(context->makeCurrent());

    const int tooLarge = context->limits().maxTextureSize + 1;
    struct Size {
        int w, h;
    };
    // Widths and heights of zero, negative values, and one past the context's maxTextureSize are
    // each refused.
    for (const Size& s : {Size{0, 10}, Size{10, -1}, Size{tooLarge, 4}}) {
        LogCapture capture;
        EXPECT_FALSE(Framebuffer::create(*context, s.w, s.h)) << s.w << "x" << s.h;
        EXPECT_TRUE(capture.contains("Framebuffer: unsupported size"));
    }
}

TEST_F(FramebufferTest, DrawingStaysUntilCleared) {
    // The drawable is retained: drawing into another one leaves it untouched.
    auto page = Framebuffer::create(*context, 6, 6);
    // Each framebuffer is cleared whole, so any one pixel stands for all of it. The page must
    // still be blue after the other is bound and cleared green.
    auto other = Framebuffer::create(*context, 6, 6);
    ASSERT_TRUE(page && other);
    page->clear(Color::fromRGBA(0, 0, 1, 1));
    other->bind();
    other->clear(Color::fromRGBA(0, 1, 0, 1));
    page->bind();
    EXPECT_EQ(PagePixels::of(*page).at(5, 5), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(PagePixels::of(*other).at(0, 0), (Rgba{0, 255, 0, 255}));
}
