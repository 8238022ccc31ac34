/*
 * Checks textures by drawing them as the painting surface does, as a textured quad through the
 * surface shaders with over blending, and then reading the page back. The cases cover the
 * orientation of bottom-up data and of images, exact reproduction at 1:1, the effect of filtering,
 * and the refusal of data whose length does not match the size. Refusals are recognised by the
 * "Texture: " log lines that LogCapture records.
 */
#include "platform/gl/Texture.h"
#include "platform/foundation/Log.h"
#include "platform/gl/BlendFunction.h"
#include "tests/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace platform;
using gl_testing::GLTest;
using gl_testing::PagePixels;
using gl_testing::Rgba;
using gl_testing::SimpleProgram;

namespace {

class TextureTest : public GLTest {
protected:
    // The base SetUp makes the context current, and building the shaders needs that context, so
    // the base call must come first.
    void SetUp() override {
        GLTest::SetUp();
        shaders = SimpleProgram::build(*context);
    }

    // A textured quad as the painting surface draws one.
    void drawTexturedQuad(Framebuffer& target, const Texture& texture, double x, double y, double w,
                          double h) {
        // Order of steps: projection for this target, over blending, quad flags, texture on unit
        // 0, then the quad. The same flags (1, 0, 0) are used in PaintShadersTest for a stroke
        // bitmap.
        shaders.prepare(target);
        BlendFunction::over().apply();
        shaders.setFlags(1, 0, 0);
        texture.bind(0);
        gl_testing::drawQuad(x, y, w, h);
    }

    SimpleProgram shaders;
};

// Rows of one colour each, listed from the bottom up.
std::vector<std::uint8_t> rowsFromBottom(int width, const std::vector<Rgba>& rows) {
    // Each colour fills one row of width × 4 bytes, and the rows are appended in list order, so
    // the first colour becomes the texture's first (bottom) row.
    std::vector<std::uint8_t> data;
    for (const auto& color : rows) {
        for (int x = 0; x < width; ++x) {
            data.insert(data.end(), color.begin(), color.end());
        }
    }
    return data;
}

} // namespace

TEST_F(TextureTest, AQuadFromBottomUpDataIsUprightOnThePage) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
    // First row red: the page's bottom.
    const auto data = rowsFromBottom(4, {red, green, blue});
    auto texture = Texture::fromRGBA(*context, data, 4, 3);
    ASSERT_TRUE(texture);

    auto page = Framebuffer::create(*context, 20, 30);
    ASSERT_TRUE(page);
    // Nearest filtering makes each third of the quad show exactly one row, with no blending across
    // the row boundaries.
    texture->setParameters({TextureFilter::nearest, TextureFilter::nearest});
    // The quad covers rows 6 to 17, which is 12 page rows for 3 texture rows, so 4 page rows each:
    // blue on rows 6–9, green on rows 10–13, red on rows 14–17. It covers columns 4 to 11, so
    // columns 2 and 14 fall outside it.
    drawTexturedQuad(*page, *texture, 4, 6, 8, 12); // rows 6..17 from the top, in thirds of 4
    const auto seen = PagePixels::of(*page);
    struct Probe {
        int x, y;
        Rgba color;
    };
    for (const Probe& p : {Probe{6, 7, blue}, Probe{6, 11, green}, Probe{6, 16, red}, Probe{6, 4, clear},
                           Probe{6, 20, clear}, Probe{2, 11, clear}, Probe{14, 11, clear}}) {
        EXPECT_EQ(seen.at(p.x, p.y), p.color) << p.x << "," << p.y;
    }
}

TEST_F(TextureTest, AQuadOverTheWholeDrawableReproducesItsDataExactly) {
    // A stored painting redrawn 1:1 must come back byte for byte, or every
    // undo would alter the page a little.
    struct Size {
        int width, height;
    };
    for (const Size& size : {Size{33, 17}, Size{768, 960}}) {
        const int width = size.width, height = size.height;
        std::vector<std::uint8_t> data(std::size_t(width) * std::size_t(height) * 4);
        for (std::size_t i = 0; i < data.size(); i += 4) {
            // Alpha runs over varied values: byte 4 gives 28, byte 40 gives 24. Each colour
            // channel is at most alpha (alpha × 0, 1 or 2 halved, and alpha / 3), so the data is
            // valid premultiplied RGBA.
            const auto alpha = std::uint8_t(i * 7 % 256);
            data[i] = std::uint8_t(alpha * (i % 3) / 2);
            data[i + 1] = std::uint8_t(alpha / 3);
            data[i + 2] = alpha;
            data[i + 3] = alpha;
        }
        auto texture = Texture::fromRGBA(*context, data, width, height);
        auto page = Framebuffer::create(*context, width, height);
        ASSERT_TRUE(texture && page);
        drawTexturedQuad(*page, *texture, 0, 0, width, height);
        // Compared byte for byte with the uploaded buffer in the same row order. This holds only
        // if the quad puts the texture's first row on the page's bottom edge.
        const auto seen = page->readPixels();
        ASSERT_EQ(seen.size(), data.size());
        int reported = 0;
        // At most five mismatching bytes are reported per size, so a wrong image gives a short
        // message.
        for (std::size_t i = 0; i < data.size() && reported < 5; ++i) {
            if (seen[i] != data[i]) {
                ADD_FAILURE() << width << "x" << height << " byte " << i << ": " << int(seen[i])
                              << " != " << int(data[i]);
                ++reported;
            }
        }
    }
}

TEST_F(TextureTest, AnImageIsUploadedUprightAndPremultiplied) {
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));          // top left
    picture.setPixelColor(1, 0, QColor(0, 255, 0));          // top right
    picture.setPixelColor(0, 1, QColor(0, 0, 255));          // bottom left
    // Half-transparent white, premultiplied on upload, should read back as 128 in every channel.
    picture.setPixelColor(1, 1, QColor(255, 255, 255, 128)); // bottom right, half transparent
    const TextureParameters nearest{TextureFilter::nearest, TextureFilter::nearest};
    auto texture = Texture::fromImage(*context, Image(picture), nearest);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);

    auto page = Framebuffer::create(*context, 8, 8);
    ASSERT_TRUE(page);
    drawTexturedQuad(*page, *texture, 0, 0, 8, 8);
    const auto seen = PagePixels::of(*page);
    // The 2 × 2 texture is stretched over 8 × 8 pixels, so each texel covers a 4 × 4 block. Probes
    // at 1 and 6 fall inside different blocks and away from their borders.
    EXPECT_EQ(seen.at(1, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(seen.at(6, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(seen.at(1, 6), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(seen.at(6, 6), (Rgba{128, 128, 128, 128}));

    LogCapture capture;
    // A null image is refused, and a log line names the reason.
    EXPECT_FALSE(Texture::fromImage(*context, Image()));
    EXPECT_TRUE(capture.contains("Texture: no image to upload"));
}

TEST_F(TextureTest, FilteringDecidesHowAStretchedTextureLooks) {
    const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
    std::vector<std::uint8_t> data;
    data.insert(data.end(), black.begin(), black.end());
    data.insert(data.end(), white.begin(), white.end());
    struct Case {
        TextureFilter filter;
        std::vector<int> reds; // across 8 pixels
    };
    // Texel centres lie at u 0.25 and 0.75, and pixel x samples u = (x + 0.5) / 8. For x 2, u is
    // 0.3125, a weight of 0.125 towards white, giving 32. For x 3, the weight is 0.375, giving 96.
    // For x 0 and 1, u is below 0.25, so the value clamps to black.
    const Case cases[] = {
        {TextureFilter::nearest, {0, 0, 0, 0, 255, 255, 255, 255}},
        // Clamped at the ends, a ramp between the two texel centres.
        {TextureFilter::linear, {0, 0, 32, 96, 159, 223, 255, 255}},
    };
    for (const auto& c : cases) {
        auto texture = Texture::fromRGBA(*context, data, 2, 1, {c.filter, c.filter});
        auto page = Framebuffer::create(*context, 8, 1);
        ASSERT_TRUE(texture && page);
        drawTexturedQuad(*page, *texture, 0, 0, 8, 1);
        const auto seen = PagePixels::of(*page);
        for (int x = 0; x < 8; ++x) {
            // The one-unit tolerance allows for the filter's rounding.
            EXPECT_NEAR(seen.at(x, 0)[0], c.reds[std::size_t(x)], 1) << "x " << x;
        }
    }
}

TEST_F(TextureTest, DataOfTheWrongLengthIsRefused) {
    struct Case {
        const char* what;
        std::size_t length;
        int width, height;
    };
    // A 4 × 4 texture needs 64 bytes. The cases give 60 (one texel short), 65, none, and no size
    // at all.
    const Case cases[] = {
        {"short", 4 * 4 * 4 - 4, 4, 4},
        {"long", 4 * 4 * 4 + 1, 4, 4},
        {"empty", 0, 4, 4},
        {"no size", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> data(c.length, 1);
        LogCapture capture;
        // The pointer-and-length overload, with the length taken from the vector.
        EXPECT_FALSE(Texture::fromRGBA(*context, data.data(), data.size(), c.width, c.height));
        EXPECT_TRUE(capture.contains("Texture: "));
    }
    auto texture = Texture::fromRGBA(*context, gl_testing::solidRGBA(4, 4, {1, 2, 3, 4}), 4, 4);
    ASSERT_TRUE(texture);
    // Sixty bytes for a texture created at 4 × 4, which needs 64, so update is refused and nothing
    // is uploaded.
    std::vector<std::uint8_t> wrong(60);
    LogCapture capture;
    EXPECT_FALSE(texture->update(wrong.data(), wrong.size()));
    EXPECT_TRUE(capture.contains("Texture: update of 60 bytes refused"));
}
