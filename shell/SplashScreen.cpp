/*
 * Builds the whole startup view in its constructor. The background and the logo are loaded at the
 * main screen's scale and centered in the bounds. A large white activity indicator starts spinning
 * halfway between the logo's bottom and the view's bottom.
 */
#include "shell/SplashScreen.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace scribora {

using namespace platform;

SplashScreen::SplashScreen(const Rect& frame) : View(frame) {
    const double scale = Screen::mainScreen().scale();
    const Point middle{bounds().midX(), bounds().midY()};

    background_ = View::create<ImageView>(Image::named("wood_bg.jpg", scale));
    background_->setCenter(middle);
    addSubview(background_);

    logo_ = View::create<ImageView>(Image::named("logoSplash.png", scale));
    logo_->setCenter(middle);
    addSubview(logo_);

    indicator_ = View::create<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
    const double logoBottom = logo_->frame().maxY();
    // With the default 768 x 1024 frame and a logo whose bottom edge is at y = 600, the indicator
    // is centered at y = 600 + (1024 - 600) / 2 = 812.
    indicator_->setCenter(Point{logo_->center().x, logoBottom + (bounds().maxY() - logoBottom) / 2});
    addSubview(indicator_);
    indicator_->startAnimating();
}

} // namespace scribora
