// The painting surface's shader pair drawing what the surface draws: brush
// points of every size, tinted and blended per tool, erase rectangles and
// textured quads laid over a drawing, checked pixel by pixel.

#include "platform/gl/BlendFunction.h"
#include "tests/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform;
using gl_testing::GLTest;
using gl_testing::PagePixels;
using gl_testing::Rgba;
using gl_testing::SimpleProgram;

namespace {

constexpr int kDot = 64;

// A soft round brush: white, premultiplied, alpha falling off to the rim.
std::vector<std::uint8_t> softDot() {
    std::vector<std::uint8_t> data(kDot * kDot * 4);
    for (int row = 0; row < kDot; ++row) {
        for (int column = 0; column < kDot; ++column) {
            const double dx = column + 0.5 - kDot / 2.0, dy = row + 0.5 - kDot / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy) / (kDot / 2.0);
            const auto alpha = std::uint8_t(std::lround(255 * std::clamp(1 - r * r, 0.0, 1.0)));
            std::fill_n(data.begin() + (row * kDot + column) * 4, 4, alpha);
        }
    }
    return data;
}

double factor(BlendFactor f, const std::array<double, 4>& source, std::size_t channel) {
    switch (f) {
    case BlendFactor::zero:
        return 0;
    case BlendFactor::one:
        return 1;
    case BlendFactor::sourceColor:
        return source[channel];
    case BlendFactor::oneMinusSourceAlpha:
        return 1 - source[3];
    default:
        ADD_FAILURE() << "factor not modelled";
        return 0;
    }
}

class PaintShadersTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        shaders = SimpleProgram::build(*context);
    }

    std::unique_ptr<Texture> texture(const std::vector<std::uint8_t>& data, int width, int height,
                                     TextureParameters parameters = {}) {
        auto made = Texture::fromRGBA(*context, data, width, height, parameters);
        EXPECT_TRUE(made);
        return made;
    }

    SimpleProgram shaders;
};

} // namespace

TEST_F(PaintShadersTest, PointSizesFrom1To255StampSquaresOfThatSize) {
    auto page = Framebuffer::create(*context, 300, 300);
    auto white = texture({255, 255, 255, 255}, 1, 1);
    ASSERT_TRUE(page && white);
    shaders.prepare(*page);
    shaders.setFlags(0, 1, 0);
    BlendFunction::over().apply();
    white->bind(0);
    for (int size : {1, 2, 3, 16, 33, 64, 128, 200, 254, 255}) {
        SCOPED_TRACE(size);
        page->clear();
        shaders.prepare(*page);
        // Odd sizes centred on a pixel, even ones on a pixel corner, so the
        // square covers whole pixels.
        const float centre = 150 + (size % 2 ? 0.5f : 0.0f);
        gl_testing::drawPoints({{centre, centre}}, float(size), {1, 1, 1, 1}, 1);
        const auto seen = PagePixels::of(*page);
        const int first = 150 - size / 2;
        for (int i = 0; i < 300; ++i) {
            const bool inside = i >= first && i < first + size;
            ASSERT_EQ(seen.at(i, 150)[3], inside ? 255 : 0) << "column " << i;
            ASSERT_EQ(seen.at(150, i)[3], inside ? 255 : 0) << "row " << i;
        }
    }
}

TEST_F(PaintShadersTest, ABrushIsStampedUprightAroundItsPoint) {
    // Only the brush's bottom-left texel is opaque (first row = bottom).
    const std::vector<std::uint8_t> corner = {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto brush = texture(corner, 2, 2, {TextureFilter::nearest, TextureFilter::nearest});
    auto page = Framebuffer::create(*context, 100, 80);
    ASSERT_TRUE(page && brush);
    shaders.prepare(*page);
    shaders.setFlags(0, 1, 0);
    BlendFunction::over().apply();
    brush->bind(0);
    gl_testing::drawPoints({{50, 40}}, 32, {1, 1, 1, 1}, 1);

    // The stamp spans x 34..65 and y 24..55 (from the top); its lower-left
    // quarter on the page is the opaque texel.
    const auto seen = PagePixels::of(*page);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool opaque = x >= 34 && x < 50 && y >= 40 && y < 56;
            ASSERT_EQ(seen.at(x, y), (opaque ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0})) << x << "," << y;
        }
    }
}

TEST_F(PaintShadersTest, EachToolsBlendGivesTheExpectedPremultipliedColour) {
    struct Tool {
        const char* name;
        BlendFunction blend;
        std::array<float, 4> color;
        float alpha;
    };
    // Factors per tool; pen and marker colours from their palettes.
    const Tool tools[] = {
        {"pen", {BlendFactor::one, BlendFactor::oneMinusSourceAlpha}, {0, 15 / 255.f, 85 / 255.f, 1}, 1.0f},
        {"marker", {BlendFactor::sourceColor, BlendFactor::one}, {0, 144 / 255.f, 1, 1}, 0.3f},
        {"eraser", {BlendFactor::zero, BlendFactor::oneMinusSourceAlpha}, {1, 1, 1, 1}, 1.0f},
    };
    const auto dot = softDot();
    auto brush = texture(dot, kDot, kDot);
    auto page = Framebuffer::create(*context, 80, 80);
    ASSERT_TRUE(page && brush);
    const Color background = Color::fromRGBA(1, 0.5, 0, 0.8);

    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.name);
        page->clear(background);
        const auto before = PagePixels::of(*page);
        shaders.prepare(*page);
        shaders.setFlags(0, 1, 0);
        tool.blend.apply();
        EXPECT_EQ(BlendFunction::current(), tool.blend);
        brush->bind(0);
        // Size 64 on a pixel corner: every pixel samples one texel's centre.
        gl_testing::drawPoints({{40, 40}}, kDot, tool.color, tool.alpha);
        BlendFunction::over().apply();
        const auto seen = PagePixels::of(*page);

        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                const int u = x - 8, v = y - 8; // within the stamp, v from its top
                double coverage = 0;
                if (u >= 0 && u < kDot && v >= 0 && v < kDot) {
                    coverage = dot[std::size_t(((kDot - 1 - v) * kDot + u) * 4 + 3)] / 255.0;
                }
                const double a = coverage * tool.color[3] * tool.alpha;
                const std::array<double, 4> source = {tool.color[0] * a, tool.color[1] * a, tool.color[2] * a,
                                                      a};
                const Rgba was = before.at(x, y);
                const Rgba now = seen.at(x, y);
                for (std::size_t c = 0; c < 4; ++c) {
                    const double destination = was[c] / 255.0;
                    const double expected =
                        std::clamp(source[c] * factor(tool.blend.source, source, c) +
                                       destination * factor(tool.blend.destination, source, c),
                                   0.0, 1.0);
                    ASSERT_NEAR(now[c], expected * 255, 1.5) << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

TEST_F(PaintShadersTest, AnEraseRectangleClearsItWhateverTheEarlierFlags) {
    auto page = Framebuffer::create(*context, 60, 60);
    // The bound texture is transparent: erasing must not depend on it.
    auto transparent = texture(gl_testing::solidRGBA(4, 4, {0, 0, 0, 0}), 4, 4);
    ASSERT_TRUE(page && transparent);
    struct Earlier {
        const char* what;
        int sprite, mix;
    };
    for (const Earlier& earlier : {Earlier{"after a quad", 1, 0}, Earlier{"after brush points", 0, 1}}) {
        SCOPED_TRACE(earlier.what);
        page->clear(Color::fromRGBA(0.2, 0.4, 0.6, 1));
        shaders.prepare(*page);
        transparent->bind(0);
        shaders.setFlags(earlier.sprite, earlier.mix, 1);
        BlendFunction{BlendFactor::zero, BlendFactor::oneMinusSourceAlpha}.apply();
        glVertexAttrib4f(gl_testing::Slot::sourceColor, 1, 1, 1, 1);
        glVertexAttrib1f(gl_testing::Slot::sourceAlpha, 1);
        gl_testing::drawQuad(10, 20, 25, 30);
        BlendFunction::over().apply();

        const auto seen = PagePixels::of(*page);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                const bool erased = x >= 10 && x < 35 && y >= 20 && y < 50;
                ASSERT_EQ(seen.at(x, y), (erased ? Rgba{0, 0, 0, 0} : Rgba{51, 102, 153, 255}))
                    << x << "," << y;
            }
        }
    }
}

TEST_F(PaintShadersTest, ATexturedQuadIsLaidOverTheDrawing) {
    // A stroke bitmap handed over: half-transparent red, premultiplied.
    auto stroke = texture(gl_testing::solidRGBA(8, 8, {128, 0, 0, 128}), 8, 8);
    auto page = Framebuffer::create(*context, 16, 16);
    ASSERT_TRUE(page && stroke);
    page->clear(Color::fromRGBA(0, 0, 1, 1));
    shaders.prepare(*page);
    shaders.setFlags(1, 0, 0);
    BlendFunction::over().apply();
    stroke->bind(0);
    gl_testing::drawQuad(4, 4, 8, 8);
    const auto seen = PagePixels::of(*page);
    EXPECT_EQ(seen.at(8, 8), (Rgba{128, 0, 127, 255}));
    EXPECT_EQ(seen.at(2, 8), (Rgba{0, 0, 255, 255}));
}
