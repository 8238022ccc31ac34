/*
 * Keeps the page count and the current page clamped, draws one dot per page as a row centred in
 * the bounds, and turns a tap into a one-page step. Every setter schedules a redraw. dotRect
 * supplies the shared geometry used both for drawing and for deciding which side of the current
 * dot a tap fell on.
 */
#include "platform/ui/PageControl.h"

#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform {

PageControl::PageControl(const Rect& frame) : PageControl(frame, kDotSpacing) {}

PageControl::PageControl(const Rect& frame, double dotSpacing) : Control(frame), dotSpacing_(dotSpacing) {
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

void PageControl::setNumberOfPages(int count) {
    numberOfPages_ = std::max(0, count);
    // The current page is pulled into range: with 3 pages, current 5 becomes 2; with 0 pages it
    // becomes 0.
    currentPage_ = std::clamp(currentPage_, 0, std::max(0, numberOfPages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorColor(const Color& color) {
    otherColor_ = color;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorColor(const Color& color) {
    currentColor_ = color;
    setNeedsDisplay();
}

double PageControl::rowWidth(int count, double dotSpacing) {
    // For 4 pages 16 apart the row is 3 × 16 + 7 = 55 wide; no pages gives 0.
    return count <= 0 ? 0 : (count - 1) * dotSpacing + kDotDiameter;
}

Size PageControl::sizeForNumberOfPages(int count) {
    return {rowWidth(count, kDotSpacing), kHeight};
}

Size PageControl::sizeThatFits(Size) const {
    return {rowWidth(numberOfPages_, dotSpacing_), kHeight};
}

Rect PageControl::dotRect(int page) const {
    const Rect b = bounds();
    // The row is centred. With bounds 100 wide and 4 pages, the first dot starts at 50 − 27.5 =
    // 22.5 and each next dot starts 16 further right.
    const double x = b.midX() - rowWidth(numberOfPages_, dotSpacing_) / 2 + page * dotSpacing_;
    return Rect(x, b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter);
}

void PageControl::drawRect(GraphicsContext& context, const Rect&) {
    if (numberOfPages_ == 0 || (hidesForSinglePage_ && numberOfPages_ == 1)) {
        return;
    }
    QPainter& p = context.painter();
    // The antialiasing hint is saved and later restored, so the dots are smooth without leaving
    // the painter changed.
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < numberOfPages_; ++i) {
        context.fillEllipse(dotRect(i), i == currentPage_ ? currentColor_ : otherColor_);
    }
    p.setRenderHint(QPainter::Antialiasing, aa);
}

void PageControl::touchesEnded(const TouchSet& touches, const Event& event) {
    // Tracking state and the touch point are captured before Control::touchesEnded runs, so the
    // step uses the state as it was during the touch.
    const bool wasTracking = isTracking() && isTouchInside();
    Point p;
    if (auto touch = touches.anyObject()) {
        p = touch->locationInView(this);
    }
    Control::touchesEnded(touches, event);
    if (!wasTracking || numberOfPages_ == 0 || !pointInside(p, &event)) {
        return;
    }
    const double dotCentre = dotRect(currentPage_).midX();
    // A tap left of the current dot's centre steps back. With the current page 2 centred at 62.5,
    // a tap at x 40 selects page 1.
    const int next = p.x < dotCentre ? currentPage_ - 1 : currentPage_ + 1;
    // There is no wrap-around past the first or last page.
    if (next < 0 || next >= numberOfPages_) {
        return;
    }
    currentPage_ = next;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace platform
