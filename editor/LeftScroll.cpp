/*
 * A strip showing a scroll image that drags the page view vertically. The start of a touch records
 * the finger and the page's frame. Each move sets the page's y from those starting values, then
 * asks the page to check its size and zoom with animation.
 */
#include "editor/LeftScroll.h"

#include "editor/PageView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

namespace scribora {

using namespace platform;

LeftScroll::LeftScroll(const Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

void LeftScroll::didCreate() {
    const Image image = imageNamed("scroll.png");
    // The image view takes the picture's own size, not the strip's.
    imageView_ = View::create<ImageView>(Rect(Point{0, 0}, image.size()));
    imageView_->setImage(image);
    addSubview(imageView_);
}

void LeftScroll::touchesBegan(const TouchSet& touches, const Event&) {
    firstTouchPoint_ = touches.anyObject()->locationInView(this);
    if (auto page = pageView()) {
        // With no page at the start, beginFrame_ keeps its earlier value.
        beginFrame_ = page->frame();
    }
}

void LeftScroll::touchesMoved(const TouchSet& touches, const Event&) {
    auto page = pageView();
    if (!page) {
        return;
    }
    const Point p = touches.anyObject()->locationInView(this);
    Rect f = page->frame();
    // Worked example: with the page starting at y = -100 and the finger going from 50 to 80, y
    // becomes -100 + (50 - 80) = -130, so the page moves up by 30.
    f.origin.y = beginFrame_.minY() + (firstTouchPoint_.y - p.y);
    page->setFrame(f);
    page->checkSizeAndZoomWithAnimation(true);
}

// Nothing is kept between touches, so ending or cancelling needs no work; the next start records
// fresh values.
void LeftScroll::touchesEnded(const TouchSet&, const Event&) {}
void LeftScroll::touchesCancelled(const TouchSet&, const Event&) {}

} // namespace scribora
