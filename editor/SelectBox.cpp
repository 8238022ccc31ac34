/*
 * Builds the selection box from two image views: a bordered picture area, which fills the box
 * except for the margin at its right and bottom, and a resize handle centred on that area's
 * bottom-right corner. A touch that starts in the bottom-right resize zone resizes the box from
 * its fixed origin, and any other touch drags it. When a touch ends, the owner's finish handler is
 * called.
 */
#include "editor/SelectBox.h"

#include "editor/PageBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace scribora {

using platform::Point;
using platform::Rect;

SelectBox::SelectBox(const Rect& frame) : View(frame) {}

double SelectBox::margin() {
    // This is half the handle's width, so the handle centred on the picture area's corner stays
    // inside the box, plus the page box's handle margin.
    return platform::imageNamed(PageBox::kResizeHandle).size().width / 2 + PageBox::kHandleMargin;
}

void SelectBox::didCreate() {
    setUserInteractionEnabled(true);
    setClipsToBounds(true);
    setOpaque(false);
    setAutoresizingMask(platform::AutoresizingFlexibleMargins);
    setupUI();
}

void SelectBox::setupUI() {
    const auto handle = platform::imageNamed(PageBox::kResizeHandle);
    const double m = margin();
    const double w = bounds().width(), h = bounds().height();
    imageContainter_ = View::create<platform::ImageView>(Rect(0, 0, w - m, h - m));
    imageContainter_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    imageContainter_->setBorderColor(platform::Color::fromWhite(2.0 / 3));
    imageContainter_->setBorderWidth(1);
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
    imageContainter_->setImage(image);
}

const platform::Image& SelectBox::image() const {
    return imageContainter_->image();
}

Rect SelectBox::getActualFrame() const {
    return imageContainter_->convertRectToView(imageContainter_->bounds(), superview().get());
}

void SelectBox::touchesBegan(const platform::TouchSet& touches, const platform::Event&) {
    firstTouchPoint_ = touches.anyObject()->locationInView(this);
    // For a 200 × 150 box, the zone is the square from (140, 90) to the bottom-right corner.
    const Rect zone(bounds().width() - kResizeZone, bounds().height() - kResizeZone, kResizeZone,
                    kResizeZone);
    if (zone.contains(firstTouchPoint_)) {
        isSizeChanging_ = true;
        beginSize_ = bounds().size;
    }
}

void SelectBox::touchesMoved(const platform::TouchSet& touches, const platform::Event&) {
    const Point p = touches.anyObject()->locationInView(this);
    // The offsets from the first touch are taken in the box's own coordinates. While resizing, the
    // origin stays put, so they grow over the whole drag. While moving, the box travels with the
    // finger, so they are only the step since the last move.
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
