#pragma once
// The view the window shows while the application starts: the wooden
// background, the logo and a spinning activity indicator.

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ActivityIndicator;
class ImageView;
} // namespace platform

namespace scribora {

class SplashScreen : public platform::View {
public:
    explicit SplashScreen(const platform::Rect& frame = platform::Rect(0, 0, 768, 1024));

    const std::shared_ptr<platform::ImageView>& background() const { return background_; }
    const std::shared_ptr<platform::ImageView>& logo() const { return logo_; }
    const std::shared_ptr<platform::ActivityIndicator>& indicator() const { return indicator_; }

private:
    std::shared_ptr<platform::ImageView> background_;
    std::shared_ptr<platform::ImageView> logo_;
    std::shared_ptr<platform::ActivityIndicator> indicator_;
};

} // namespace scribora
