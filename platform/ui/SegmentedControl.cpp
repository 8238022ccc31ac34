/*
 * Draws a row of equal-width titled segments and tracks one selected index, kNoSegment when none
 * is selected. A touch-down selects the segment under the finger and sends a value-changed event;
 * in momentary mode the selection clears again when the touch ends or is cancelled. rectForSegment
 * and segmentAtPoint split the bounds evenly, and drawRect uses the same split for the highlight,
 * dividers and titles.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Touch.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kRadius = 5;

QColor shade(const Color& c, double factor, double alpha = 1) {
    // Scales each channel by factor and clamps it to [0, 1], so factors above 1 lighten and below
    // 1 darken.
    auto f = [factor](double v) { return float(std::clamp(v * factor, 0.0, 1.0)); };
    return QColor::fromRgbF(f(c.red), f(c.green), f(c.blue), float(alpha));
}

} // namespace

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : titles_(titles) {
    setOpaque(false);
    // Default width is 80 points per title, with room for at least one.
    setFrame(Rect(0, 0, std::max(1.0, double(titles.size())) * 80, 40));
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    // Out-of-range indexes insert at the nearest end; the boolean argument is not used.
    index = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, title);
    if (selected_ >= index) {
        ++selected_;
    }
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? titles_[std::size_t(index)] : std::string();
}

void SegmentedControl::setTitle(const std::string& title, int index) {
    if (index >= 0 && index < numberOfSegments()) {
        titles_[std::size_t(index)] = title;
        setNeedsDisplay();
    }
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Any out-of-range index clears the selection.
    if (index < 0 || index >= numberOfSegments()) {
        index = kNoSegment;
    }
    if (index != selected_) {
        selected_ = index;
        setNeedsDisplay();
    }
}

void SegmentedControl::setTintColor(const Color& color) {
    tint_ = color;
    setNeedsDisplay();
}

Rect SegmentedControl::rectForSegment(int index) const {
    const Rect& b = bounds();
    if (index < 0 || index >= numberOfSegments()) {
        return Rect::null();
    }
    // Every segment gets an equal share of the bounds' width.
    const double w = b.width() / numberOfSegments();
    return Rect(b.minX() + index * w, b.minY(), w, b.height());
}

int SegmentedControl::segmentAtPoint(Point point) const {
    const Rect& b = bounds();
    if (numberOfSegments() == 0 || b.width() <= 0 || !b.contains(point)) {
        return kNoSegment;
    }
    int index = int((point.x - b.minX()) / (b.width() / numberOfSegments()));
    // The clamp keeps a point at the right edge from yielding one past the last segment.
    return std::clamp(index, 0, numberOfSegments() - 1);
}

void SegmentedControl::touchesBegan(const TouchSet& touches, const Event& event) {
    Control::touchesBegan(touches, event);
    // Selection happens only when Control's own handling started tracking.
    if (!isTracking()) {
        return;
    }
    const int index = segmentAtPoint(touches.anyObject()->locationInView(this));
    // Tapping the selected segment again sends nothing unless the control is momentary.
    if (index == kNoSegment || (index == selected_ && !momentary_)) {
        return;
    }
    setSelectedSegmentIndex(index);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void SegmentedControl::touchesEnded(const TouchSet& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    if (momentary_) {
        setSelectedSegmentIndex(kNoSegment);
    }
}

void SegmentedControl::touchesCancelled(const TouchSet& touches, const Event& event) {
    Control::touchesCancelled(touches, event);
    if (momentary_) {
        setSelectedSegmentIndex(kNoSegment);
    }
}

void SegmentedControl::drawRect(GraphicsContext& context, const Rect&) {
    // Half-point inset puts the one-point outline on pixel centres.
    const Rect r = bounds().insetBy(0.5, 0.5);
    if (r.isEmpty() || numberOfSegments() == 0) {
        return;
    }
    QPainter& p = context.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(r.minX(), r.minY(), r.width(), r.height()), kRadius, kRadius);
    // The 0.5 and 0.51 stops make a hard break between the two halves; factor scales the whole
    // gradient.
    auto gloss = [&](double factor) {
        // The bar style's gloss: a light upper half over a deeper lower half.
        QLinearGradient g(0, r.minY(), 0, r.maxY());
        g.setColorAt(0, shade(tint_, 1.45 * factor));
        g.setColorAt(0.5, shade(tint_, 1.1 * factor));
        g.setColorAt(0.51, shade(tint_, 0.95 * factor));
        g.setColorAt(1, shade(tint_, 1.05 * factor));
        return g;
    };
    p.fillPath(outline, gloss(1));
    if (selected_ != kNoSegment) {
        Rect s = rectForSegment(selected_);
        QPainterPath segment;
        segment.addRect(QRectF(s.minX(), s.minY(), s.width(), s.height()));
        // The darker gloss is clipped to the rounded outline, so the end segments keep their
        // corners.
        p.fillPath(segment.intersected(outline), gloss(0.68));
    }
    p.setPen(QPen(shade(tint_, 0.55), 1));
    for (int i = 1; i < numberOfSegments(); ++i) {
        // Dividers are snapped to a pixel centre so they draw sharp.
        double x = std::round(rectForSegment(i).minX()) + 0.5;
        p.drawLine(QPointF(x, r.minY()), QPointF(x, r.maxY()));
    }
    p.drawPath(outline);
    // Restored before the titles, so text drawing does not inherit the antialiasing and pen.
    p.restore();

    TextStyle style;
    style.font = Font::boldSystemFont(13);
    style.color = Color::white();
    style.alignment = TextAlignment::Center;
    style.lineBreakMode = LineBreakMode::TailTruncation;
    style.numberOfLines = 1;
    style.shadowColor = Color::fromWhite(0, 0.5);
    style.shadowOffset = {0, -1};
    const double line = style.font.lineHeight();
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect s = rectForSegment(i).insetBy(4, 0);
        // Each title is centred vertically on one line of the font and truncated at the tail
        // inside a 4-point side inset.
        context.drawText(titles_[std::size_t(i)],
                         Rect(s.minX(), s.midY() - line / 2, s.width(), std::ceil(line)), style);
    }
}

} // namespace platform
