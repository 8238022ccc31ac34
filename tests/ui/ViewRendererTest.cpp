/*
 * Renders view trees into bitmap and PDF contexts and reads chosen pixels. The pixels check
 * transforms, alpha, clipping, rounded corners, borders, hidden views, bounds scrolling, and the
 * difference between presentation and model values. sampleTree builds one shared scene and
 * expectSamplePixels probes it, so the same expectations serve bitmaps at scale 1 and 2 and a
 * rasterised PDF page. Probes allow 2 per channel for rounding in blending and rasterisation.
 */
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/PdfTools.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;

namespace {

const Color kRed = Color::fromRGBA(1, 0, 0);
const Color kBlue = Color::fromRGBA(0, 0, 1);
const Color kGreen = Color::fromRGBA(0, 1, 0);

// The colour of the pixel under a point (scaled into pixels), as 0..255 RGBA.
QColor pixelAt(const QImage& image, Point p, double scale = 1) {
    // Truncation after scaling maps point (12,12) at scale 2 to pixel (24,24), inside that point's
    // 2 × 2 pixel block.
    return image.pixelColor(int(p.x * scale), int(p.y * scale));
}

std::string describe(const QColor& c) {
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + "," +
           std::to_string(c.alpha());
}

std::shared_ptr<View> coloured(const Rect& frame, const Color& color) {
    auto v = View::create(frame);
    v->setBackgroundColor(color);
    return v;
}

// A 100 × 100 white root with: a blue square scaled 2× about its centre,
// a half-transparent red square, a clipping green box whose child reaches
// past it, and a rounded box with a border.
std::shared_ptr<View> sampleTree() {
    auto root = coloured(Rect(0, 0, 100, 100), Color::white());
    // The transform applies about the centre (20,20), so the half-width of 5 becomes 10.
    auto scaled = coloured(Rect(15, 15, 10, 10), kBlue); // shows 10..30
    scaled->setTransform(AffineTransform::scale(2, 2));
    root->addSubview(scaled);
    auto faded = coloured(Rect(60, 10, 30, 30), kRed);
    faded->setAlpha(0.5);
    root->addSubview(faded);
    auto clipper = coloured(Rect(10, 60, 30, 30), kGreen);
    clipper->setClipsToBounds(true);
    clipper->addSubview(coloured(Rect(20, 20, 40, 40), kBlue)); // 30..70 in the root, clipped at 40
    root->addSubview(clipper);
    auto rounded = coloured(Rect(60, 60, 30, 30), kBlue);
    rounded->setCornerRadius(10);
    rounded->setBorderWidth(4);
    rounded->setBorderColor(kRed);
    // The green band lies at y 70..80 in the root; the 4-point border is drawn over it, so x 61 on
    // that band stays red.
    rounded->addSubview(coloured(Rect(0, 10, 30, 10), kGreen)); // under the border
    root->addSubview(rounded);
    return root;
}

void expectSamplePixels(const QImage& image, double scale) {
    struct Probe {
        const char* what;
        Point at;
        QColor expected;
    };
    // Half red over white: red stays 255, green and blue are 255 × 0.5, about 127. The rounded
    // corner at (61,61) is cut away by the radius of 10, so white shows. The clipping box ends at
    // x 40, so 35 is its blue child and 45 is white.
    const Probe probes[] = {
        {"inside the scaled square", {12, 12}, QColor(0, 0, 255)},
        {"beyond the unscaled square", {28, 28}, QColor(0, 0, 255)},
        {"outside the scaled square", {8, 8}, QColor(255, 255, 255)},
        {"half red over white", {75, 25}, QColor(255, 127, 127)},
        {"inside the clipping box", {35, 85}, QColor(0, 0, 255)},
        {"clipped away", {45, 85}, QColor(255, 255, 255)},
        {"rounded corner", {61, 61}, QColor(255, 255, 255)},
        {"rounded fill", {75, 65}, QColor(0, 0, 255)},
        {"border above the subview", {61, 75}, QColor(255, 0, 0)},
        {"subview inside the border", {75, 75}, QColor(0, 255, 0)},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        QColor got = pixelAt(image, p.at, scale);
        // Only RGB is compared; describe prints the full pixel, alpha included, on failure.
        EXPECT_NEAR(got.red(), p.expected.red(), 2) << describe(got);
        EXPECT_NEAR(got.green(), p.expected.green(), 2) << describe(got);
        EXPECT_NEAR(got.blue(), p.expected.blue(), 2) << describe(got);
    }
}

} // namespace

TEST(ViewRendererTest, PaintsTransformsAlphaClippingCornersAndBordersAtEveryScale) {
    TestEnvironment env;
    auto root = sampleTree();
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The same 100 × 100 point size at scale 2 gives twice the pixels each way; pixelAt scales
        // the probe points to match.
        BitmapContext context(Size{100, 100}, scale);
        root->renderInContext(context);
        expectSamplePixels(context.qimage(), scale);
    }
}

TEST(ViewRendererTest, HiddenAndTransparentViewsAreSkippedAndABoundsOriginScrolls) {
    TestEnvironment env;
    auto root = coloured(Rect(0, 0, 40, 40), Color::white());
    auto hidden = coloured(Rect(0, 0, 20, 20), kRed);
    hidden->setHidden(true);
    auto invisible = coloured(Rect(20, 0, 20, 20), kRed);
    invisible->setAlpha(0);
    auto scroller = View::create(Rect(0, 20, 40, 20));
    // A bounds origin of (0,100) scrolls the content, so a subview at y 100 shows at the
    // scroller's top, y 20 in the root.
    scroller->setBounds(Rect(0, 100, 40, 20));
    scroller->addSubview(coloured(Rect(0, 100, 10, 10), kBlue)); // at the scroller's visible top
    root->addSubview(hidden);
    root->addSubview(invisible);
    root->addSubview(scroller);
    BitmapContext context(Size{40, 40});
    root->renderInContext(context);
    EXPECT_EQ(pixelAt(context.qimage(), {5, 5}), QColor(255, 255, 255));
    EXPECT_EQ(pixelAt(context.qimage(), {25, 5}), QColor(255, 255, 255));
    // (5,25) falls in the 10 × 10 blue square. (15,25) is right of it, where the scroller has no
    // background and the root's white shows.
    EXPECT_EQ(pixelAt(context.qimage(), {5, 25}), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(context.qimage(), {15, 25}), QColor(255, 255, 255));
}

TEST(ViewRendererTest, AClippingViewClipsItsOwnContentAsWell) {
    TestEnvironment env;
    BitmapContext source(Size{40, 20});
    // The 40 × 20 source is twice as wide as tall, so aspect fill scales it to 40 × 20 around the
    // 20 × 20 view.
    source.fillRect({0, 0, 40, 20}, kBlue);
    struct Case {
        const char* what;
        double cornerRadius;
        Point outside; // white once the image is clipped
        Point inside;
    };
    // Square: x 15 is 5 points left of the view, where the unclipped fill would spill. Rounded: a
    // radius of 8 cuts away the corner at (21,11).
    for (const Case c : {Case{"square", 0, {15, 20}, {25, 20}}, Case{"rounded", 8, {21, 11}, {30, 20}}}) {
        SCOPED_TRACE(c.what);
        auto root = coloured(Rect(0, 0, 60, 40), Color::white());
        // A wide image filling a 20 × 20 view spills 10 points each side unless clipped.
        auto image = View::create<ImageView>(Rect(20, 10, 20, 20));
        image->setImage(source.image());
        image->setContentMode(ContentMode::ScaleAspectFill);
        image->setCornerRadius(c.cornerRadius);
        image->setClipsToBounds(true);
        root->addSubview(image);
        BitmapContext context(Size{60, 40});
        root->renderInContext(context);
        EXPECT_EQ(pixelAt(context.qimage(), c.outside), QColor(255, 255, 255));
        EXPECT_EQ(pixelAt(context.qimage(), c.inside), QColor(0, 0, 255));
    }
}

TEST(ViewRendererTest, TheWindowShowsPresentationValuesAndRenderInContextShowsModelValues) {
    TestEnvironment env;
    auto window = Window::create(Rect(0, 0, 40, 40));
    window->setBackgroundColor(Color::white());
    auto box = coloured(Rect(0, 0, 10, 10), kBlue);
    window->addSubview(box);
    View::animate(1.0, 0, {.curve = AnimationCurve::Linear}, [&] { box->setFrame(Rect(30, 30, 10, 10)); });
    env.advance(0.5); // halfway: 15..25

    BitmapContext screen(Size{40, 40});
    // renderFrame draws presentation values, so the box is at 15..25.
    window->renderFrame(screen);
    EXPECT_EQ(pixelAt(screen.qimage(), {20, 20}), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(screen.qimage(), {35, 35}), QColor(255, 255, 255));

    BitmapContext model(Size{40, 40});
    // renderInContext draws model values, so the box is already at 30..40.
    window->renderInContext(model);
    EXPECT_EQ(pixelAt(model.qimage(), {20, 20}), QColor(255, 255, 255));
    EXPECT_EQ(pixelAt(model.qimage(), {35, 35}), QColor(0, 0, 255));
}

TEST(ViewRendererTest, RendersAViewTreeAsAPdfPage) {
    TestEnvironment env;
    testing_support::TemporaryFolder folder;
    const std::string pdfPath = folder.path() + "/page.pdf";
    {
        PdfContext pdf(pdfPath, Size{100, 100});
        ASSERT_TRUE(pdf.isValid());
        pdf.beginPage();
        sampleTree()->renderInContext(pdf);
        pdf.endPage();
        // closeFile must succeed before the page is read back; the inner scope also destroys the
        // context first.
        ASSERT_TRUE(pdf.closeFile());
    }
    // Rasterise the page at 72 dpi (one pixel a point) and look at it.
    const auto pages = testing_support::rasterisePdf(pdfPath);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), QSize(100, 100));
    // Converted to ARGB32 so pixelColor reads the page the same way as the bitmap cases.
    expectSamplePixels(pages[0].convertToFormat(QImage::Format_ARGB32), 1);
}
