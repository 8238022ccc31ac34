/*
 * Builds a SplashScreen and checks its layout, then renders it with an InfoAlert on top and
 * samples pixels from the result. The first test checks that the background and the logo are both
 * centred on the 768 by 1024 frame at their images' own sizes, that the subviews stack back to
 * front, and that the spinner sits midway between the logo's bottom and the screen's bottom. The
 * second test posts ShowNotification, advances the clock, renders into an opaque bitmap, tests two
 * pixels and saves the picture under the build folder.
 */
#include "shell/SplashScreen.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

TEST(SplashScreenTest, LogoAndBackgroundCentredAndSpinnerBelowTheLogo) {
    testing_support::TestEnvironment env;
    auto splash = View::create<SplashScreen>();
    EXPECT_EQ(splash->frame(), Rect(0, 0, 768, 1024));
    ASSERT_FALSE(splash->background()->image().isNull());
    ASSERT_FALSE(splash->logo()->image().isNull());
    EXPECT_EQ(splash->background()->center(), (Point{384, 512}));
    EXPECT_EQ(splash->logo()->center(), (Point{384, 512}));
    EXPECT_EQ(splash->background()->bounds().size, splash->background()->image().size());
    EXPECT_EQ(splash->logo()->bounds().size, splash->logo()->image().size());
    // Back to front: wood, logo, spinner.
    ASSERT_EQ(splash->subviews().size(), 3u);
    EXPECT_EQ(splash->subviews()[0], splash->background());
    EXPECT_EQ(splash->subviews()[2], splash->indicator());
    const double logoBottom = splash->logo()->frame().maxY();
    // The spinner's y is halfway down the space under the logo. With the logo's bottom at 600, it
    // is 600 + (1024 - 600) / 2 = 812.
    EXPECT_DOUBLE_EQ(splash->indicator()->center().y, logoBottom + (1024 - logoBottom) / 2);
    EXPECT_DOUBLE_EQ(splash->indicator()->center().x, 384);
    EXPECT_TRUE(splash->indicator()->isAnimating());
    EXPECT_EQ(splash->indicator()->style(), ActivityIndicatorStyle::WhiteLarge);
}

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "shell/InfoAlert.h"

#include <filesystem>

// Renders the splash with a message over it; the picture is kept under
// <build>/look for a person to check.
TEST(SplashScreenTest, RendersWithAMessageBoxOverIt) {
    testing_support::TestEnvironment env;
    auto splash = View::create<SplashScreen>();
    auto alert = View::create<InfoAlert>(splash->bounds());
    splash->addSubview(alert);
    NotificationCenter::defaultCenter().postNotificationName("ShowNotification",
                                                             std::string("You can't skip an empty page"));
    // The render happens one second of test time after the notification, so it captures the alert
    // as it stands then rather than at the moment of posting.
    env.advance(1);
    BitmapContext context(Size{768, 1024}, 1, Opacity::Opaque);
    splash->renderInContext(context);
    Image image = context.image();
    QImage pixels = image.qimage().convertToFormat(QImage::Format_ARGB32);
    // The box is black at 0.8 over the wood; the corners show the wood.
    QColor box = pixels.pixelColor(384 - 140, 512 - 40);
    EXPECT_LT(box.red() + box.green() + box.blue(), 150);
    QColor wood = pixels.pixelColor(10, 10);
    // A corner shows the wood, which is checked only by having more red than blue.
    EXPECT_GT(wood.red(), wood.blue());
    std::filesystem::create_directories(testing_support::buildDir() + "/look");
    pixels.save(QString::fromStdString(testing_support::buildDir() + "/look/splash.png"));
}
