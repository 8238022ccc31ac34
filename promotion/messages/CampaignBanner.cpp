/*
 * Shows a promotional picture over the window. A dim layer covers the screen, and a centered box
 * holds the picture, a stretched frame image, a button covering the picture and a close button on
 * its top-right corner. Both top views carry tags, so a second show only turns the existing box to
 * the new orientation, and remove takes away whichever is present.
 */
#include "promotion/messages/CampaignBanner.h"

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace scribora {

using namespace platform;

namespace {

constexpr double kDimAlpha = 0.75;
constexpr double kFrameGrow = 7;
constexpr double kBoxGrow = 41;
constexpr double kFrameCap = 14;

Point centerOf(const Rect& rect) {
    return Point{rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

} // namespace

CampaignBanner::Choice CampaignBanner::imageForOrientation(int orientation, const Image& portrait,
                                                           const Image& landscape) {
    // Orientations 3 and 4 ask for the landscape image, and 2 and 4 for a half turn. When the
    // wanted image is missing, the other is used with the opposite turn. Example: orientation 1
    // with no portrait gives the landscape image turned by pi; orientation 4 with no landscape
    // gives the portrait unturned.
    const bool wantsPortrait = orientation != 3 && orientation != 4;
    const bool upsideDown = orientation == 2 || orientation == 4;
    const Image& wanted = wantsPortrait ? portrait : landscape;
    const Image& other = wantsPortrait ? landscape : portrait;
    if (!wanted.isNull()) {
        return {&wanted, upsideDown ? M_PI : 0};
    }
    if (!other.isNull()) {
        return {&other, upsideDown ? 0 : M_PI};
    }
    // With both images missing the choice is empty, and show then builds a picture of size 0.
    return {};
}

void CampaignBanner::show(Window& window, const Image& portrait, const Image& landscape, int orientation,
                          std::function<void()> action, std::function<void()> close) {
    const Rect screen = Screen::mainScreen().bounds();
    if (!window.viewWithTag(kDimTag)) {
        auto dim = View::create<View>(screen);
        dim->setBackgroundColor(Color{0, 0, 0, kDimAlpha});
        // The dim layer takes touches, so the views beneath it do not receive them while it shows.
        dim->setUserInteractionEnabled(true);
        dim->setTag(kDimTag);
        window.addSubview(dim);
    }
    const Choice choice = imageForOrientation(orientation, portrait, landscape);
    const auto turn = AffineTransform::rotation(choice.rotation);
    // An existing box keeps its picture and actions. The new images, action and close are ignored,
    // and only the rotation changes.
    if (auto box = window.viewWithTag(kBoxTag)) {
        box->setTransform(turn);
        return;
    }
    const Image picture = choice.image ? *choice.image : Image();
    const Size size = picture.isNull() ? Size{0, 0} : picture.size();

    // Example: a 600 x 400 picture gives a 641 x 441 box, a 607 x 407 frame and a middle of
    // (320.5, 220.5).
    auto box = View::create<View>(Rect(0, 0, size.width + kBoxGrow, size.height + kBoxGrow));
    box->setTag(kBoxTag);
    box->setBackgroundColor(Color::clear());
    box->setClipsToBounds(false);
    box->setCenter(centerOf(screen));
    const Point middle{box->bounds().size.width / 2, box->bounds().size.height / 2};

    auto imageView = View::create<ImageView>(Rect(0, 0, size.width, size.height));
    imageView->setImage(picture);
    imageView->setCenter(middle);
    box->addSubview(imageView);

    auto frame = View::create<ImageView>(Rect(0, 0, size.width + kFrameGrow, size.height + kFrameGrow));
    // The 14-point cap insets keep the border's corners from being stretched.
    frame->setImage(imageNamed("frameBorder.png")
                        .resizableImageWithCapInsets(EdgeInsets{kFrameCap, kFrameCap, kFrameCap, kFrameCap}));
    frame->setCenter(middle);
    box->addSubview(frame);

    // The action button takes the picture's frame, so a tap anywhere on the picture runs action.
    auto actionButton = View::create<Button>(ButtonType::Custom, imageView->frame());
    actionButton->addAction([action = std::move(action)](Control&) { action(); }, ControlEventTouchUpInside);
    box->addSubview(actionButton);

    const Image closeImage = imageNamed("btn-banner-ipad.png");
    const Rect pictureFrame = imageView->frame();
    auto closeButton = View::create<Button>(ButtonType::Custom,
                                            Rect(0, 0, closeImage.size().width, closeImage.size().height));
    closeButton->setImage(closeImage);
    // Centered on the picture's top-right corner, the close button reaches past the picture. The
    // box does not clip, so any part beyond its edge still shows.
    closeButton->setCenter(Point{pictureFrame.origin.x + pictureFrame.size.width, pictureFrame.origin.y});
    closeButton->addAction([close = std::move(close)](Control&) { close(); }, ControlEventTouchUpInside);
    box->addSubview(closeButton);

    // The turn is set after all subviews are placed, so it applies to the whole box at once.
    box->setTransform(turn);
    window.addSubview(box);
    window.bringSubviewToFront(box);
}

void CampaignBanner::remove(Window& window) {
    for (int tag : {kDimTag, kBoxTag}) {
        if (auto view = window.viewWithTag(tag)) {
            view->removeFromSuperview();
        }
    }
}

} // namespace scribora
