// The More screen in the real window: More opens on the More page, Help and
// a turn of the device show the Help page's landscape copy, About shows its
// text, and Back returns to the library; at scale 2 the pages are drawn with
// two pixels a point. Every page is the bundle's offline copy (no host is
// set), drawn by the web engine.

#include "tests/e2e/JourneyTest.h"

#include <QColor>
#include <QImage>
#include <iostream>

namespace e2e {
namespace {

constexpr QPoint kMoreButton{712, 42};
// The web engine's first pages: it starts its own processes and draws in
// software, at scale 2 four times the pixels; on a machine busy on every
// core that has taken over the usual 30 s.
constexpr int kFirstPagesMs = 120000;
constexpr QPoint kBackButton{40, 41};
// The page buttons in the bottom bar: 110 wide, 12 apart, centred.
constexpr QPoint kHelpUpright{384, 1002};
constexpr QPoint kAboutSideways{390, 746};

// Pixels of the pages' heading brown inside `area`.
int headingPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count +=
                std::abs(c.red() - 90) < 24 && std::abs(c.green() - 59) < 24 && std::abs(c.blue() - 30) < 24;
        }
    }
    return count;
}

using MoreJourney = JourneyTest;

TEST_F(MoreJourney, MoreHelpTurnAboutAndBack) {
    ASSERT_NO_FATAL_FAILURE(launch());
    tap(kMoreButton);
    ASSERT_TRUE(waitForState({"screen=More"}));
    // The flip has ended and the pages are drawn: the bottom bar takes touches.
    ASSERT_TRUE(
        waitForScreenAll({"Help page drawn: more_portrait.html", "Help page drawn: help_portrait.html",
                          "Help page drawn: help_ladnscape.html", "Help page drawn: about_landscape.html"},
                         kFirstPagesMs));

    tap(kHelpUpright);
    ASSERT_TRUE(waitForScreen("Analytics event: Открыли страницу Help"));
    key("ctrl+r");
    // The turn lays the screen out again on the chosen page; its bottom bar
    // takes touches once the turn has finished.
    ASSERT_TRUE(waitForScreenAll({"Analytics event: Открыли страницу Help", "Interface turned"}));
    // The page area between the band of buttons and the bottom bar shows the
    // page's text (the screen is upright, so it shows the sideways window's
    // left part); a page resized by the turn is drawn again by the engine.
    const QRect page(0, 20 + 44 + 144, 768, 748 - 44 - 144 - 44);
    const QImage help =
        captureWhen("help-sideways", [&](const QImage& screen) { return headingPixels(screen, page) > 300; });
    ASSERT_GT(headingPixels(help, page), 300) << "the Help page's text is not on the screen";

    tap(kAboutSideways);
    ASSERT_TRUE(waitForScreen("Analytics event: Открыли страницу About"));
    const QImage about = captureWhen("about-sideways", [&](const QImage& screen) {
        return headingPixels(screen, page) > 300 && screen.copy(page) != help.copy(page);
    });
    EXPECT_GT(headingPixels(about, page), 300);
    EXPECT_NE(about.copy(page), help.copy(page)) << "About shows the Help page";

    tap(kBackButton);
    ASSERT_TRUE(waitForLibrary());
}

// The sharpness of the page area: the energy of its steps from pixel to pixel.
// A step spread over two pixels carries half the energy of one taken at once.
double edgeEnergy(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    double energy = 0;
    for (int y = 0; y + 1 < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        const uchar* below = gray.constScanLine(y + 1);
        for (int x = 0; x + 1 < gray.width(); ++x) {
            const double dx = row[x + 1] - row[x];
            const double dy = below[x] - row[x];
            energy += dx * dx + dy * dy;
        }
    }
    return energy;
}

struct MoreJourneyAtScaleTwo : JourneyTest {
    MoreJourneyAtScaleTwo() : JourneyTest(2) {}
};

// At scale 2 the pages are drawn with two pixels a point: their text is
// clearly sharper than the same capture drawn at one pixel a point and
// enlarged, as it was before.
TEST_F(MoreJourneyAtScaleTwo, PagesAreDrawnAtTheWindowsScale) {
    ASSERT_NO_FATAL_FAILURE(launch());
    tap(kMoreButton);
    ASSERT_TRUE(waitForState({"screen=More"}));
    ASSERT_TRUE(waitForScreen("Help page drawn: more_portrait.html", kFirstPagesMs));
    // The More page's area, in pixels: under the band of buttons, over the bottom bar.
    const QRect page(0, 2 * (20 + 44 + 220), 2 * 768, 2 * (1004 - 44 - 220 - 44));
    const QImage more = captureWhen(
        "more-at-scale-2", [&](const QImage& screen) { return headingPixels(screen, page) > 4 * 300; });
    ASSERT_EQ(more.size(), QSize(2 * 768, 2 * 1024));
    ASSERT_GT(headingPixels(more, page), 4 * 300) << "the page's heading is not on the screen";
    const QImage shown = more.copy(page);
    const QImage atOnePixelAPoint =
        shown.scaled(shown.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double sharpness = edgeEnergy(shown) / edgeEnergy(atOnePixelAPoint);
    std::cout << "Sharpness against one pixel a point: " << sharpness << "\n";
    // Measured here: about 3.3 at two pixels a point, 1.8 at one, enlarged.
    EXPECT_GT(sharpness, 2.4);
    tap(kBackButton);
    ASSERT_TRUE(waitForLibrary());
}

} // namespace
} // namespace e2e
