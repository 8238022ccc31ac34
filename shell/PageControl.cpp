#include "shell/PageControl.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using namespace platform;

PageControl::PageControl(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
}

void PageControl::setNumberOfPages(int count) {
    numberOfPages_ = std::max(0, count);
    currentPage_ = std::clamp(currentPage_, 0, std::max(0, numberOfPages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
    setNeedsDisplay();
}

void PageControl::setDotColorCurrentPage(const Color& color) {
    dotColorCurrentPage_ = color;
    setNeedsDisplay();
}

void PageControl::setDotColorOtherPage(const Color& color) {
    dotColorOtherPage_ = color;
    setNeedsDisplay();
}

Rect PageControl::dotRect(int page) const {
    const Rect b = bounds();
    const double n = numberOfPages_;
    const double rowWidth = kDotDiameter * n + (kDotSpacing - kDotDiameter) * std::max(0.0, n - 1);
    const double left = b.midX() - rowWidth / 2;
    return Rect(left + kDotSpacing * page, b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter);
}

void PageControl::drawRect(GraphicsContext& context, const Rect&) {
    for (int page = 0; page < numberOfPages_; ++page) {
        context.fillEllipse(dotRect(page), page == currentPage_ ? dotColorCurrentPage_ : dotColorOtherPage_);
    }
}

void PageControl::touchesBegan(const TouchSet& touches, const Event&) {
    auto listener = delegate();
    if (!listener || touches.empty()) {
        return;
    }
    const Point p = (*touches.begin())->locationInView(this);
    const Rect b = bounds();
    const double width = kDotSpacing * numberOfPages_;
    const double d = width / 2 + p.x - b.midX();
    if (d < 0 || d > width || p.y < b.midY() - kDotDiameter || p.y > b.midY() + kDotDiameter) {
        return;
    }
    setCurrentPage(static_cast<int>(d / kDotSpacing));
    listener->pageControlPageDidChange(*this);
}

} // namespace scribora
