/*
 * Sets up the dot colours and turns a tap into a page index by measuring where it lands along the
 * row of dots, which is centred in the bounds.
 */
#include "shell/PageControl.h"

#include "platform/ui/Touch.h"

namespace scribora {

using namespace platform;

PageControl::PageControl(const Rect& frame) : platform::PageControl(frame, kDotSpacing) {
    setCurrentPageIndicatorColor(Color::black());
    setPageIndicatorColor(Color::fromWhite(2.0 / 3)); // light grey
}

void PageControl::touchesBegan(const TouchSet& touches, const Event&) {
    auto listener = delegate();
    // Without a delegate, a tap changes nothing.
    if (!listener || touches.empty()) {
        return;
    }
    const Point p = (*touches.begin())->locationInView(this);
    const Rect b = bounds();
    const double width = kDotSpacing * numberOfPages();
    // d is the tap's distance from the row's left edge. With 5 pages the row is 70 wide; if midX
    // is 100, a tap at x 80 gives d = 35 + 80 − 100 = 15, and 15 / 14 picks page 1.
    const double d = width / 2 + p.x - b.midX();
    // Taps left or right of the row, or more than a dot's diameter above or below the centre line,
    // are ignored.
    if (d < 0 || d > width || p.y < b.midY() - kDotDiameter || p.y > b.midY() + kDotDiameter) {
        return;
    }
    setCurrentPage(static_cast<int>(d / kDotSpacing));
    listener->pageControlPageDidChange(*this);
}

void PageControl::touchesMoved(const TouchSet& touches, const Event& event) {
    // Skips the kit's own page-control handling and passes the touch on as a plain view does.
    View::touchesMoved(touches, event);
}

void PageControl::touchesEnded(const TouchSet& touches, const Event& event) {
    View::touchesEnded(touches, event);
}

void PageControl::touchesCancelled(const TouchSet& touches, const Event& event) {
    View::touchesCancelled(touches, event);
}

} // namespace scribora
