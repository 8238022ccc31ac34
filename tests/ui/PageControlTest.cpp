/*
 * Tests a three-page dot control in a window. Taps come from a touch driver that runs on the test
 * environment's clock, and the fixture counts every value-changed action. One test checks that a
 * tap beside the current dot moves one page but never past either end. The other checks how the
 * current page is clamped, and that a control with no pages draws nothing.
 */
#include "platform/ui/PageControl.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;

namespace {

struct PageControlFixture : ::testing::Test {
    TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::shared_ptr<PageControl> dots = View::create<PageControl>(Rect(100, 100, 400, 36));
    int changes = 0;

    PageControlFixture() {
        window->addSubview(dots);
        dots->setNumberOfPages(3);
        dots->addAction([this](Control&) { ++changes; }, ControlEventValueChanged);
    }
};

TEST_F(PageControlFixture, ATapBesideTheCurrentDotStepsOnePage) {
    struct Case {
        const char* name;
        int from;
        double x; // in the window; the row of three dots spans 284 .. 323
        int to;
        int changes;
    };
    const Case cases[] = {
        {"right of the first", 0, 450, 1, 1},
        {"left of the middle", 1, 290, 0, 1},
        {"left of the first: stays", 0, 150, 0, 0},
        {"right of the last: stays", 2, 480, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the page and the counter, so the expected count of 1 or 0 covers only
        // that case's tap.
        dots->setCurrentPage(c.from);
        changes = 0;
        // y 118 lies inside the control's frame, which spans 100 to 136 in the window.
        fingers.tap({c.x, 118});
        env.advance(1);
        EXPECT_EQ(dots->currentPage(), c.to);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(PageControlFixture, ThePageStaysWithinTheCountAndNoPagesDrawNothing) {
    dots->setCurrentPage(2);
    dots->setNumberOfPages(2);
    // Lowering the count to 2 pulls page 2 down to the last page, 1.
    EXPECT_EQ(dots->currentPage(), 1);
    dots->setCurrentPage(-4);
    EXPECT_EQ(dots->currentPage(), 0);
    // The rect is written in window terms, then moved 100 left into the control's own coordinates.
    // Half the two-dot row (11.5) is taken off the centre x of 300, and dot 1 sits 16 further. y
    // 14.5 centres a 7-point dot in the 36-point height.
    EXPECT_EQ(dots->dotRect(1), Rect(300 - 11.5 + 16, 18 - 3.5, 7, 7).offsetBy(-100, 0));

    // A negative count is stored as 0.
    dots->setNumberOfPages(-1);
    EXPECT_EQ(dots->numberOfPages(), 0);
    window->setBackgroundColor(Color::black());
    BitmapContext image({768, 1024}, 1, Opacity::Opaque);
    window->renderFrame(image);
    EXPECT_EQ(image.qimage().pixel(300, 118), qRgb(0, 0, 0));
    fingers.tap({450, 118});
    // A tap that would step right with pages present now sends no action.
    EXPECT_EQ(changes, 0);
}

} // namespace
