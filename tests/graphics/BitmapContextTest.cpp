/*
 * Exercises the software drawing context. The cases cover its point-to-pixel scale, its starting
 * fill by opacity, snapshot images, transform, alpha and clip state saved and restored, shapes,
 * and drawing images, including stretchable images with cap insets, plus a context of zero area.
 * Pixels are read from the image's QImage in pixel coordinates, so a probe for point p in a
 * context of scale s sits at p × s.
 */
#include "platform/graphics/BitmapContext.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace platform;

namespace {

const Color kRed = Color::fromRGBA(1, 0, 0);
const Color kGreen = Color::fromRGBA(0, 1, 0);
const Color kBlue = Color::fromRGBA(0, 0, 1);

// x and y are pixel coordinates of the backing QImage, not points.
QColor pixelAt(const Image& image, int x, int y) {
    return image.qimage().pixelColor(x, y);
}

// A 12 × 12 point image (at the given scale) whose 4-point border corners are
// red, border edges green and centre blue, stretchable by its 4-point caps.
Image ninePatch(double scale) {
    // At scale 2 the bitmap is 24 × 24 pixels but still 12 × 12 points. Green is drawn first, blue
    // over the centre, and then red over the four corners.
    BitmapContext context({12, 12}, scale);
    context.fillRect({0, 0, 12, 12}, kGreen);
    context.fillRect({4, 4, 4, 4}, kBlue);
    for (auto [x, y] : {std::pair{0, 0}, {8, 0}, {0, 8}, {8, 8}})
        context.fillRect({double(x), double(y), 4, 4}, kRed);
    return context.image().resizableImageWithCapInsets({4, 4, 4, 4});
}

} // namespace

// A 5 × 3 point rectangle at scale 2 covers pixels 0–9 by 0–5, so (9, 5) is red and the pixels one
// step to the right or below are clear.
TEST(BitmapContextTest, PointsMapToPixelsByTheScale) {
    BitmapContext context({10, 6}, 2.0);
    context.fillRect({0, 0, 5, 3}, kRed);
    const Image image = context.image();
    EXPECT_EQ(image.scale(), 2.0);
    EXPECT_EQ(image.size(), (Size{10, 6}));
    ASSERT_EQ(image.pixelWidth(), 20);
    ASSERT_EQ(image.pixelHeight(), 12);
    EXPECT_EQ(pixelAt(image, 9, 5), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 10, 5).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 9, 6).alpha(), 0);
}

TEST(BitmapContextTest, StartsClearOrBlackAndSnapshotsDoNotChangeLater) {
    BitmapContext clear({4, 4});
    BitmapContext opaque({4, 4}, 1.0, Opacity::Opaque);
    EXPECT_EQ(pixelAt(clear.image(), 1, 1).alpha(), 0);
    EXPECT_EQ(pixelAt(opaque.image(), 1, 1), QColor(Qt::black));
    EXPECT_TRUE(opaque.isOpaque());

    // This snapshot is taken before the fill and must keep its clear pixels after the context is
    // drawn on.
    const Image before = clear.image();
    clear.fillRect({0, 0, 4, 4}, kBlue);
    EXPECT_EQ(pixelAt(before, 1, 1).alpha(), 0);
    EXPECT_EQ(pixelAt(clear.image(), 1, 1), QColor(Qt::blue));

    // Clearing points 0–1 across empties pixel column 1 and leaves column 3 blue.
    clear.clearRect({0, 0, 2, 4});
    EXPECT_EQ(pixelAt(clear.image(), 1, 1).alpha(), 0);
    EXPECT_EQ(pixelAt(clear.image(), 3, 1), QColor(Qt::blue));
}

// Translating and then scaling maps a point (x, y) to (2x + 10, 2y). The rectangle therefore
// covers points 10–20 by 0–10, which at scale 2 is pixels 20–39 by 0–19. The probes at x 19 and 40
// and at y 20 sit just outside it.
TEST(BitmapContextTest, TransformsConcatenateInThePlatformsOrder) {
    BitmapContext context({40, 20}, 2.0);
    context.translate(10, 0);
    context.scale(2, 2);
    // (0, 0, 5, 5) lands on points (10, 0)–(20, 10): scaled first, then moved.
    EXPECT_EQ(context.transform(), (AffineTransform{2, 0, 0, 2, 10, 0}));
    context.fillRect({0, 0, 5, 5}, kRed);
    const Image image = context.image();
    EXPECT_EQ(pixelAt(image, 19, 10).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 20, 0), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 39, 19), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 40, 10).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 25, 20).alpha(), 0);

    // restore brings the transform back exactly as it was at save, dropping the rotation.
    context.save();
    context.rotate(1.0);
    context.restore();
    EXPECT_EQ(context.transform(), (AffineTransform{2, 0, 0, 2, 10, 0}));
}

TEST(BitmapContextTest, AlphaMultipliesAndIsRestored) {
    BitmapContext context({4, 1}, 1.0, Opacity::Opaque);
    context.fillRect({0, 0, 4, 1}, Color::white());
    context.save();
    context.setAlpha(0.5);
    // Black at alpha 0.5 over white gives about 128 on pixel 0.
    context.fillRect({0, 0, 2, 1}, Color::black());
    // setAlpha multiplies with the current alpha, so 0.5 after 0.5 gives 0.25. Pixel 2 then gets
    // black at a quarter strength: 255 × 0.75 ≈ 191.
    context.setAlpha(0.5);
    EXPECT_DOUBLE_EQ(context.alpha(), 0.25);
    context.fillRect({2, 0, 1, 1}, Color::black());
    context.restore();
    EXPECT_DOUBLE_EQ(context.alpha(), 1.0);
    const Image image = context.image();
    EXPECT_NEAR(pixelAt(image, 0, 0).red(), 128, 2);
    // Half over the half-grey pixel's neighbour: white × (1 − 0.25).
    EXPECT_NEAR(pixelAt(image, 2, 0).red(), 191, 2);
    EXPECT_EQ(pixelAt(image, 3, 0), QColor(Qt::white));
}

// The two clips intersect to points 4–6 on both axes, so only pixels 4 and 5 are painted. After
// restore the clip is gone and the green pixel at (9, 0) is drawn.
TEST(BitmapContextTest, ClipsIntersectAndAreRestored) {
    BitmapContext context({10, 10});
    context.save();
    context.clipTo({0, 0, 6, 6});
    context.clipTo({4, 4, 6, 6});
    context.fillRect({0, 0, 10, 10}, kRed);
    context.restore();
    context.fillRect({9, 0, 1, 1}, kGreen);
    const Image image = context.image();
    EXPECT_EQ(pixelAt(image, 4, 4), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 5, 5), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 3, 4).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 6, 6).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 9, 0), QColor(Qt::green));
}

TEST(BitmapContextTest, ShapesFillAndStrokeWhereExpected) {
    BitmapContext context({40, 20});
    context.fillEllipse({0, 0, 20, 20}, kRed);
    context.fillRoundedRect({20, 0, 20, 20}, 8, kBlue);
    context.strokeLine({0, 19.5}, {40, 19.5}, kGreen, 1);
    const Image image = context.image();
    EXPECT_EQ(pixelAt(image, 10, 10), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 1, 1).alpha(), 0); // outside the circle
    EXPECT_EQ(pixelAt(image, 30, 10), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(image, 20, 0).alpha(), 0); // a rounded-off corner
    EXPECT_EQ(pixelAt(image, 10, 19), QColor(Qt::green));
}

// The image measures 10 × 10 points at scale 2. Drawn at a point, it fills pixels 0–9 of this
// scale-1 context; drawn into a rect, it is stretched to 20 × 20.
TEST(BitmapContextTest, ImagesDrawAtTheirSizeInPointsOrScaledIntoARect) {
    BitmapContext source({10, 10}, 2.0);
    source.fillRect({0, 0, 10, 10}, kRed);
    const Image doubled = source.image(); // 20 × 20 pixels, 10 × 10 points

    BitmapContext context({40, 20});
    context.drawImage(doubled, Point{0, 0});
    context.drawImage(doubled, Rect(20, 0, 20, 20));
    const Image image = context.image();
    EXPECT_EQ(pixelAt(image, 9, 9), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 10, 10).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 20, 0), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 39, 19), QColor(Qt::red));
}

TEST(BitmapContextTest, ImagesFollowAFlippedOrMirroredContext) {
    // Red in the top or left half, blue in the other, 8 × 8 pixels.
    auto halves = [](bool across) {
        BitmapContext source({8, 8}, 1.0, Opacity::Opaque);
        source.fillRect(across ? Rect(0, 0, 4, 8) : Rect(0, 0, 8, 4), kRed);
        source.fillRect(across ? Rect(4, 0, 4, 8) : Rect(0, 4, 8, 4), kBlue);
        return source.image();
    };
    struct Case {
        const char* what;
        double sx, sy;
        bool across;
        QPoint probe; // shows the blue half once the image is turned over
    };
    for (const Case c : {Case{"flipped", 1, -1, false, {2, 1}}, Case{"mirrored", -1, 1, true, {1, 2}}}) {
        SCOPED_TRACE(c.what);
        BitmapContext context({8, 8});
        // Translating by 8 before scaling by −1 maps 0–8 onto 8–0 along the reversed axis. A flip
        // therefore puts the red top half at the bottom, and a mirror puts the red left half on
        // the right, so both probes land on blue.
        context.translate(c.sx < 0 ? 8 : 0, c.sy < 0 ? 8 : 0);
        context.scale(c.sx, c.sy);
        context.drawImage(halves(c.across), Rect(0, 0, 8, 8));
        EXPECT_EQ(pixelAt(context.image(), c.probe.x(), c.probe.y()), QColor(Qt::blue));
    }
}

TEST(BitmapContextTest, StretchableImagesKeepTheirCornersAndStretchTheRest) {
    struct Case {
        double imageScale;
        double contextScale;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{2, 1}, Case{1, 2}}) {
        SCOPED_TRACE(std::to_string(c.imageScale) + " into " + std::to_string(c.contextScale));
        BitmapContext context({60, 30}, c.contextScale);
        context.drawImage(ninePatch(c.imageScale), Rect(0, 0, 60, 30));
        const Image image = context.image();
        const double s = c.contextScale;
        // Converts a point to the pixel of this context's scale, so the same probe points work for
        // every case.
        auto at = [&](double x, double y) { return pixelAt(image, int(x * s), int(y * s)); };
        // Corners stay 4 points square.
        for (auto [x, y] : {std::pair{0.5, 0.5}, {3.5, 3.5}, {56.5, 0.5}, {59.5, 29.5}, {0.5, 26.5}})
            EXPECT_EQ(at(x, y), QColor(Qt::red)) << x << "," << y;
        // Edges stretch along their side only; the centre fills the rest.
        for (auto [x, y] : {std::pair{4.5, 0.5}, {55.5, 3.5}, {0.5, 4.5}, {59.5, 25.5}, {30, 28}})
            EXPECT_EQ(at(x, y), QColor(Qt::green)) << x << "," << y;
        for (auto [x, y] : {std::pair{4.5, 4.5}, {30, 15}, {55.5, 25.5}})
            EXPECT_EQ(at(x, y), QColor(Qt::blue)) << x << "," << y;
    }
}

TEST(BitmapContextTest, AStretchableImageOnAFractionalRectangleHasNoSeams) {
    BitmapContext context({60, 40});
    // The rectangle runs from x 0.5 to 50.5 and from y 4.5 to 35, so each cap boundary falls
    // partway through a pixel.
    context.drawImage(ninePatch(1), Rect(0.5, 4.5, 50, 30.5));
    const Image image = context.image();
    // Where the caps meet the middle (x 4.5 and 46.5, y 8.5 and 31) every pixel stays opaque.
    for (int y = 5; y < 35; ++y)
        EXPECT_EQ(pixelAt(image, 25, y).alpha(), 255) << y;
    for (int x = 1; x < 50; ++x)
        EXPECT_EQ(pixelAt(image, x, 20).alpha(), 255) << x;
}

TEST(BitmapContextTest, StretchableImageSmallerThanItsCapsShrinksTheCaps) {
    BitmapContext context({4, 4});
    // The target of 4 × 4 points is smaller than the two 4-point caps together, so the corners
    // shrink and each corner pixel is red.
    context.drawImage(ninePatch(1), Rect(0, 0, 4, 4));
    const Image image = context.image();
    for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}})
        EXPECT_EQ(pixelAt(image, x, y), QColor(Qt::red)) << x << "," << y;
}

// The width is zero, so the context has no pixels. It still accepts fill and text calls, and its
// image is null.
TEST(BitmapContextTest, AContextOfNoAreaTakesDrawingAndHasNoImage) {
    BitmapContext context({0, 10}, 2.0);
    context.fillRect({0, 0, 10, 10}, kRed);
    context.drawText("text", Rect(0, 0, 10, 10), TextStyle{});
    EXPECT_TRUE(context.image().isNull());
}
