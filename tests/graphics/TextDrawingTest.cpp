/*
 * Tests text layout, measurement and drawing: linesOfText splits text by width, height, line limit
 * and break mode, sizeWithFont measures whole points, and BitmapContext::drawText places ink by
 * alignment, scale, colour, context alpha and shadow. The drawing tests render into small bitmaps
 * and check ink bounds or single pixel colours with tolerances, never whole images, so they do not
 * depend on exact glyph shapes.
 */
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/BitmapContext.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace platform;

namespace {

const Font kHelvetica12("Helvetica", 12);
// The UTF-8 ellipsis; a tail-truncated line must end with it.
const std::string kEllipsis = "\u2026";

// The bounding box of the pixels that are not transparent, in pixels.
QRect inkBounds(const Image& image) {
    // A default QRect is null, and uniting a null rect with another gives the other, so the first
    // inked pixel seeds the box and an image without ink stays empty.
    QRect bounds;
    const QImage& q = image.qimage();
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x)
            if (qAlpha(q.pixel(x, y)) > 64)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

TEST(TextDrawingTest, LinesBreakAtWordsWithinTheWidthAndHeight) {
    // One point wider than "alpha beta", so exactly that pair fits on a line and any third word
    // wraps; most cases below rely on this.
    const double width = sizeWithFont("alpha beta", kHelvetica12).width + 1;
    struct Case {
        const char* what;
        std::string text;
        Size within;
        LineBreakMode mode;
        int numberOfLines;
        std::vector<std::string> lines;
    };
    // A height of 20 holds one 12-point line but not two; a height of 2 still yields one line;
    // Clip with a limit of 1 keeps the whole first paragraph, wider than the box, up to its
    // newline.
    const Case cases[] = {
        {"fits on one line", "alpha beta", {width, 100}, LineBreakMode::WordWrap, 0, {"alpha beta"}},
        {"wraps at words",
         "alpha beta alpha beta",
         {width, 100},
         LineBreakMode::WordWrap,
         0,
         {"alpha beta", "alpha beta"}},
        {"keeps paragraph breaks",
         "alpha\nbeta\r\ngamma",
         {500, 100},
         LineBreakMode::WordWrap,
         0,
         {"alpha", "beta", "gamma"}},
        {"stops at the line limit",
         "alpha beta gamma delta",
         {width, 100},
         LineBreakMode::WordWrap,
         1,
         {"alpha beta"}},
        {"stops at the height",
         "alpha beta gamma delta",
         {width, 20},
         LineBreakMode::WordWrap,
         0,
         {"alpha beta"}},
        {"always lays one line", "alpha beta", {width, 2}, LineBreakMode::WordWrap, 0, {"alpha beta"}},
        {"truncates the last line",
         "alpha beta gamma delta",
         {width, 100},
         LineBreakMode::TailTruncation,
         1,
         {"alpha be" + kEllipsis}},
        {"keeps the last line when it fits",
         "alpha beta gamma",
         {width, 100},
         LineBreakMode::TailTruncation,
         2,
         {"alpha beta", "gamma"}},
        {"clips the last line to its paragraph",
         "alpha beta gamma\nnext",
         {width, 100},
         LineBreakMode::Clip,
         1,
         {"alpha beta gamma"}},
        {"empty text has no lines", "", {width, 100}, LineBreakMode::WordWrap, 0, {}},
    };
    for (const auto& c : cases) {
        const auto lines = linesOfText(c.text, kHelvetica12, c.within, c.mode, c.numberOfLines);
        // Only single-line truncations are checked loosely; the two-line truncation case must
        // match exactly.
        if (c.mode == LineBreakMode::TailTruncation && c.lines.size() == 1) {
            // Where the cut falls depends on glyph widths; what matters is the mark and the fit.
            ASSERT_EQ(lines.size(), 1u) << c.what;
            EXPECT_TRUE(lines[0].ends_with(kEllipsis)) << c.what << ": " << lines[0];
            EXPECT_TRUE(lines[0].starts_with("alpha")) << c.what;
            EXPECT_LE(sizeWithFont(lines[0], kHelvetica12).width, c.within.width) << c.what;
            continue;
        }
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(TextDrawingTest, MeasuredSizesAreWholePointsOfWidestLineAndLineCount) {
    const Size one = sizeWithFont("alpha", kHelvetica12);
    // Height is the line height times the line count, rounded up, and width is rounded up too, so
    // both are whole points.
    EXPECT_EQ(one.height, std::ceil(kHelvetica12.lineHeight()));
    EXPECT_EQ(one.width, std::ceil(one.width));
    EXPECT_GT(one.width, 20);
    const Size two = sizeWithFont("alpha\nalphabet", kHelvetica12);
    EXPECT_EQ(two.height, std::ceil(2 * kHelvetica12.lineHeight()));
    EXPECT_GT(two.width, one.width);
    // Empty text measures zero in both directions, not one line's height.
    EXPECT_EQ(sizeWithFont("", kHelvetica12), (Size{0, 0}));

    // A paper title has two lines when it measures more than 22 high within 192 × 50.
    EXPECT_LE(sizeWithFont("Squared", kHelvetica12, {192, 50}).height, 22);
    // The long title cannot fit 192 points, so it wraps and its height passes the bound the
    // one-line title stays within.
    EXPECT_GT(
        sizeWithFont("A very long paper title that cannot fit one line", kHelvetica12, {192, 50}).height, 22);
}

TEST(TextDrawingTest, AlignmentPlacesEachLineInTheRectangle) {
    struct Case {
        TextAlignment alignment;
        int expectedCentre; // of the ink, in points
    };
    const Font font("Helvetica-Bold", 20);
    const double inkWidth = sizeWithFont("II", font).width;
    // Left puts the ink centre at half its width, Center at the middle of the 200-wide rectangle,
    // Right at 200 less half the width; the 4-pixel tolerance absorbs side bearings.
    for (const Case c : {Case{TextAlignment::Left, int(inkWidth / 2)}, Case{TextAlignment::Center, 100},
                         Case{TextAlignment::Right, int(200 - inkWidth / 2)}}) {
        BitmapContext context({200, 40});
        TextStyle style;
        style.font = font;
        style.alignment = c.alignment;
        context.drawText("II", Rect(0, 0, 200, 40), style);
        const QRect ink = inkBounds(context.image());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), c.expectedCentre, 4) << int(c.alignment);
        // Well above the middle of the 40-high rectangle, showing the text is not centred
        // vertically.
        EXPECT_LT(ink.bottom(), 25); // laid from the top
    }
}

TEST(TextDrawingTest, TextIsSizedInPointsAtAnyScale) {
    auto inkHeight = [](double scale) {
        BitmapContext context({100, 40}, scale);
        context.drawText("H", Point{10, 5}, Font("Helvetica", 20), Color::black());
        // Dividing by the scale turns pixels into points, so equal results at scales 1 and 2 show
        // the font is sized in points.
        return inkBounds(context.image()).height() / scale;
    };
    const double single = inkHeight(1);
    // 20 × 0.72 = 14.4 points, within 2.
    EXPECT_NEAR(single, 20 * 0.72, 2); // the capital height of a Helvetica-metric face
    EXPECT_NEAR(inkHeight(2), single, 1);
}

TEST(TextDrawingTest, TextTakesItsColourAndTheContextsAlpha) {
    // Opaque and filled white, so half-alpha red blends to red 255 and green about 0.5 × 255 ≈
    // 128.
    BitmapContext context({60, 30}, 1.0, Opacity::Opaque);
    context.fillRect({0, 0, 60, 30}, Color::white());
    context.setAlpha(0.5);
    TextStyle style;
    style.font = Font("Helvetica-Bold", 28);
    style.color = Color::fromRGBA(1, 0, 0);
    context.drawText("\u25A0", Rect(0, 0, 60, 30), style); // a filled square
    const QImage& q = context.qimage();
    // Ink here is any non-white pixel, since the opaque background leaves alpha uninformative.
    const QRect ink = [&] {
        QRect r;
        for (int y = 0; y < q.height(); ++y)
            for (int x = 0; x < q.width(); ++x)
                if (q.pixelColor(x, y) != QColor(Qt::white))
                    r |= QRect(x, y, 1, 1);
        return r;
    }();
    ASSERT_FALSE(ink.isEmpty());
    // The middle of the square is fully covered, away from blended edges.
    const QColor middle = q.pixelColor(ink.center());
    EXPECT_EQ(middle.red(), 255);
    EXPECT_NEAR(middle.green(), 128, 3);
}

TEST(TextDrawingTest, AShadowLiesUnderTheTextAtItsOffset) {
    BitmapContext context({60, 40});
    TextStyle style;
    style.font = Font("Helvetica-Bold", 28);
    style.color = Color::fromRGBA(1, 0, 0);
    style.shadowColor = Color::fromRGBA(0, 0, 1);
    style.shadowOffset = {3, 2};
    context.drawText("\u25A0", Rect(0, 0, 60, 40), style);
    const Image image = context.image();
    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    // The shadow shows below and right of the text, which covers it elsewhere.
    EXPECT_EQ(image.qimage().pixelColor(ink.center()), QColor(Qt::red));
    // With the shadow moved (3, 2), the inset bottom-right corner of the ink is shadow alone,
    // while the top-left inset lies under the text.
    EXPECT_EQ(image.qimage().pixelColor(ink.bottomRight() - QPoint(1, 1)), QColor(Qt::blue));
    EXPECT_EQ(image.qimage().pixelColor(ink.topLeft() + QPoint(2, 2)), QColor(Qt::red));
}
