/*
 * A view that takes the touches over the lower part of the page. didCreate puts the handle image
 * at the top centre and a dimmed BlockerView, which takes no touches, below it. The touch
 * overrides move the whole view. A touch that begins near the handle starts tracking, each move
 * sets the top to the finger's height within the limits, and a tracked touch that ends without
 * moving lowers the view to lowestTop.
 */
#include "editor/WristProtection.h"

#include "editor/BlockerView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace scribora {

using namespace platform;

namespace {
const char* const kHandleImage = "pipka_wrist.png";
}

double WristProtection::getTrackerHeight() {
    return imageNamed(kHandleImage).size().height;
}

WristProtection::WristProtection(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(true);
    setAutoresizesSubviews(true);
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

// Subviews are added once the guard has its shared pointer (their superview link).
void WristProtection::didCreate() {
    const Image handle = imageNamed(kHandleImage);
    const Size size = handle.size();
    // Centred: for a 768-wide band and an 80-wide handle, x is (768 − 80) / 2 = 344.
    tracker_ = View::create<ImageView>(Rect((bounds().width() - size.width) / 2, 0, size.width, size.height));
    tracker_->setImage(handle);
    tracker_->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                                  AutoresizingFlexibleBottomMargin);
    addSubview(tracker_);

    // Starts just under the handle and fills the rest of the band.
    blockerView_ =
        View::create<BlockerView>(Rect(0, size.height, bounds().width(), bounds().height() - size.height));
    blockerView_->setBackgroundColor(Color::black());
    blockerView_->setAlpha(0.1);
    // Its touches fall through to the guard.
    blockerView_->setUserInteractionEnabled(false);
    blockerView_->setAutoresizingMask(AutoresizingFlexibleSize);
    addSubview(blockerView_);
}

double WristProtection::lowestTop() const {
    auto parent = superview();
    // Without a superview the view's own bottom stands in; with a 1024-high superview and a
    // 30-high handle the lowest top is 994.
    return (parent ? parent->bounds().height() : frame().maxY()) - getTrackerHeight();
}

void WristProtection::touchesBegan(const TouchSet& touches, const Event&) {
    const Point p = touches.anyObject()->locationInView(this);
    const Rect handle = tracker_->frame();
    // The zone is measured from the view's top and is 44 high however tall the handle is.
    const Rect zone(handle.minX() - kHandleSlop, 0, handle.width() + 2 * kHandleSlop, kHandleZoneHeight);
    if (zone.contains(p)) {
        isTracking_ = true;
    }
    // Reset on each new touch, so only a move within this touch counts against the tap.
    wasMoved_ = false;
}

void WristProtection::touchesMoved(const TouchSet& touches, const Event&) {
    if (!isTracking_) {
        return;
    }
    const double y = touches.anyObject()->locationInView(superview().get()).y;
    Rect f = frame();
    // Where the limits cross (a very short superview) staying clear of the bar wins.
    f.origin.y = std::max(std::min(y, lowestTop()), kTopLimit);
    setFrame(f);
    wasMoved_ = true;
}

void WristProtection::touchesEnded(const TouchSet&, const Event&) {
    if (isTracking_ && !wasMoved_) {
        Rect f = frame();
        f.origin.y = lowestTop();
        View::animate(kLowerDuration, [&] { setFrame(f); });
    }
    isTracking_ = false;
}

// A cancelled drag must not leave the guard following the next touch.
void WristProtection::touchesCancelled(const TouchSet&, const Event&) {
    isTracking_ = false;
    wasMoved_ = false;
}

} // namespace scribora
