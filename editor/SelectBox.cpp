#include "editor/SelectBox.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace scribora {

using platform::Point;
using platform::Rect;

namespace {
const char* const kResizeHandle = "transform_btn.png";
constexpr double kHandleMargin = 10;
} // namespace

SelectBox::SelectBox(const Rect& frame) : View(frame) {}

double SelectBox::margin() {
    return platform::imageNamed(kResizeHandle).size().width / 2 + kHandleMargin;
}

void SelectBox::didCreate() {
    setUserInteractionEnabled(true);
    setClipsToBounds(true);
    setOpaque(false);
    setAutoresizingMask(platform::AutoresizingFlexibleMargins);
    setupUI();
}

void SelectBox::setupUI() {
    const auto handle = platform::imageNamed(kResizeHandle);
    const double m = handle.size().width / 2 + kHandleMargin;
    const double w = bounds().width(), h = bounds().height();
    imageContainter_ = View::create<platform::ImageView>(Rect(0, 0, w - m, h - m));
    imageContainter_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    imageContainter_->setBorderColor(platform::Color::fromWhite(2.0 / 3));
    imageContainter_->setBorderWidth(1);
    imageContainter_->setImage(image_);
    addSubview(imageContainter_);

    resizeImageView_ = View::create<platform::ImageView>(handle);
    const platform::Size size = handle.size();
    resizeImageView_->setFrame(
        Rect(w - m - size.width / 2, h - m - size.height / 2, size.width, size.height));
    resizeImageView_->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                                          platform::AutoresizingFlexibleTopMargin);
    addSubview(resizeImageView_);
}

void SelectBox::setImage(const platform::Image& image) {
    image_ = image;
    imageContainter_->setImage(image);
}

Rect SelectBox::getActualFrame() const {
    return imageContainter_->convertRectToView(imageContainter_->bounds(), superview().get());
}

void SelectBox::touchesBegan(const platform::TouchSet& touches, const platform::Event&) {
    firstTouchPoint_ = touches.anyObject()->locationInView(this);
    const Rect zone(bounds().width() - kResizeZone, bounds().height() - kResizeZone, kResizeZone,
                    kResizeZone);
    if (zone.contains(firstTouchPoint_)) {
        isSizeChanging_ = true;
        beginSize_ = bounds().size;
    }
}

void SelectBox::touchesMoved(const platform::TouchSet& touches, const platform::Event&) {
    const Point p = touches.anyObject()->locationInView(this);
    const double dx = p.x - firstTouchPoint_.x, dy = p.y - firstTouchPoint_.y;
    if (isSizeChanging_) {
        setFrame(Rect(frame().origin, {std::max(kMinimumSide, beginSize_.width + dx),
                                       std::max(kMinimumSide, beginSize_.height + dy)}));
    } else {
        setCenter({center().x + dx, center().y + dy});
    }
}

void SelectBox::touchesEnded(const platform::TouchSet&, const platform::Event&) {
    finish_();
    isSizeChanging_ = false;
}

} // namespace scribora
