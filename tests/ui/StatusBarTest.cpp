/*
 * Tests the shared status bar by rendering its window into a bitmap and sampling pixels. The bar
 * is hidden until shown. When shown it is a black opaque 20-point strip across the 768-wide
 * window, with the time in the middle, and it stays below the message overlay. A second test turns
 * on the network activity indicator before the bar exists, then counts light pixels in a small
 * square at the bar's left.
 */
#include "platform/ui/StatusBar.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace platform;

TEST(StatusBar, ShowsAsABlackOpaqueBarWithTheTimeAndHidesAgain) {
    testing_support::TestEnvironment env;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
    auto bar = StatusBar::sharedStatusBar();
    auto render = [&] {
        BitmapContext context(window->bounds().size, 1, Opacity::Opaque);
        window->renderFrame(context);
        // Returns a deep copy, independent of the context that ends with the lambda.
        return context.qimage().copy();
    };
    EXPECT_TRUE(bar->isStatusBarHidden()); // until the application shows it
    bar->setStatusBarHidden(false);
    EXPECT_EQ(bar->style(), StatusBarStyle::BlackOpaque);
    EXPECT_EQ(bar->frame(), Rect(0, 0, 768, 20));
    EXPECT_EQ(bar->timeText(), "9:00 AM"); // the test clock's wall time
    QImage shown = render();
    EXPECT_LT(shown.pixelColor(5, 10).lightness(), 20); // black
    // Row 20 is the first row below the 20-point bar, so it is back to the white background.
    EXPECT_EQ(shown.pixelColor(5, 20), QColor(255, 255, 255));
    int lit = 0;
    // x 340 to 429 spans the middle of the 768-point width, around 384.
    for (int x = 340; x < 430; ++x) {
        lit += shown.pixelColor(x, 10).lightness() > 128;
    }
    EXPECT_GT(lit, 3); // the time is written in the middle

    // The message overlay draws over the bar.
    auto overlay = StatusBarOverlay::sharedOverlay();
    overlay->showMessage("Saving", StatusBarActivity::Hidden, false);
    bar->setStatusBarHidden(true);
    // Hiding and showing the bar again must still leave the overlay as the window's last, topmost
    // subview.
    bar->setStatusBarHidden(false);
    EXPECT_EQ(window->subviews().back(), overlay);
    overlay->dismiss(false);

    bar->setStatusBarHidden(true);
    EXPECT_EQ(render().pixelColor(5, 10), QColor(255, 255, 255));
}

TEST(StatusBar, TheNetworkIndicatorSpinsAtTheLeftOfWhicheverBarShows) {
    testing_support::TestEnvironment env;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    window->makeKeyAndVisible();
    auto lightAtLeft = [&] {
        BitmapContext context(window->bounds().size, 1, Opacity::Opaque);
        window->renderFrame(context);
        const QImage image = context.qimage();
        int light = 0;
        // A 14 by 14 square, x 6 to 19 and y 3 to 16, lying within the bar's height.
        for (int y = 3; y < 17; ++y) {
            for (int x = 6; x < 20; ++x) {
                light += image.pixelColor(x, y).lightness() > 140;
            }
        }
        return light;
    };
    // Turned on before any bar is made or shown (as at start-up).
    StatusBar::setNetworkActivityIndicatorVisible(true);
    auto bar = StatusBar::sharedStatusBar();
    bar->setStatusBarHidden(false);
    EXPECT_TRUE(StatusBar::isNetworkActivityIndicatorVisible());
    EXPECT_GT(lightAtLeft(), 10);
    env.advance(0.5); // it turns
    EXPECT_GT(lightAtLeft(), 10);

    StatusBar::setNetworkActivityIndicatorVisible(false);
    EXPECT_EQ(lightAtLeft(), 0);
    // The bar is a shared instance, so it is hidden again before the test ends.
    bar->setStatusBarHidden(true);
}
