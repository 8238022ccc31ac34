/*
 * Draws a spinner of kSpokes spokes around the view's centre. startAnimating records a start time
 * and chains main-loop ticks, one at each spoke boundary, that only request a repaint; drawRect
 * then derives the lit spoke from the elapsed clock time through phase(), not by counting ticks.
 * generation_ is bumped on stop, so a tick still pending from an earlier run ends its chain. The
 * view starts hidden and ignores touches.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>

namespace platform {

namespace {
double side(ActivityIndicatorStyle style) {
    // WhiteLarge is 37 points square; the other styles are 20.
    return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
}
Color defaultColor(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::Gray ? Color::fromWhite(0.35) : Color::white();
}
} // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : View(Rect(0, 0, side(style), side(style))), style_(style), color_(defaultColor(style)) {
    setUserInteractionEnabled(false);
    setOpaque(false);
    setHidden(true);
}

ActivityIndicator::~ActivityIndicator() = default;

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    color_ = defaultColor(style);
    // The frame is rebuilt around the old centre, so a change of style resizes the view in place.
    setFrame(Rect(frame().center().x - side(style) / 2, frame().center().y - side(style) / 2, side(style),
                  side(style)));
    setNeedsDisplay();
}

void ActivityIndicator::setColor(const Color& color) {
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, the view stays visible; the flag takes effect at the next stop.
    if (!animating_) {
        setHidden(hides);
    }
}

void ActivityIndicator::startAnimating() {
    if (animating_) {
        return;
    }
    animating_ = true;
    startTime_ = RunLoop::mainNow();
    setHidden(false);
    scheduleTick();
}

void ActivityIndicator::stopAnimating() {
    if (!animating_) {
        return;
    }
    animating_ = false;
    ++generation_; // the pending tick finds itself stale
    if (hidesWhenStopped_) {
        setHidden(true);
    }
    setNeedsDisplay();
}

int ActivityIndicator::phase() const {
    if (!animating_) {
        return 0;
    }
    // Elapsed seconds times kSpokes advances the lit spoke kSpokes times per second, one full turn
    // each second. The 1e-9 lifts a time computed just below a step onto that step, matching the
    // wake-up scheduleTick aims at.
    return int(std::floor((RunLoop::mainNow() - startTime_) * kSpokes + 1e-9)) % kSpokes;
}

void ActivityIndicator::scheduleTick() {
    // Without a main loop no tick is scheduled, so the spinner draws but never advances.
    if (!RunLoop::hasMain()) {
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    const std::uint64_t generation = generation_;
    // Wakes up at the next spoke so the window repaints; nothing else runs.
    double t = RunLoop::mainNow() - startTime_;
    // This is the time left until the next multiple of 1/kSpokes since the start.
    double next = (std::floor(t * kSpokes) + 1) / kSpokes - t;
    if (next < 1e-6) {
        next += 1.0 / kSpokes; // rounding left us on the step itself
    }
    RunLoop::main().callAfter(next, [weak, generation] {
        // The weak reference keeps a pending tick from holding a removed view alive.
        auto self = std::static_pointer_cast<ActivityIndicator>(weak.lock());
        // A stop followed by a start before the old tick fires starts a new chain. The old tick
        // sees its generation is out of date and returns, so two chains never run at once.
        if (!self || self->generation_ != generation || !self->animating_) {
            return;
        }
        self->setNeedsDisplay();
        self->scheduleTick();
    });
}

Size ActivityIndicator::sizeThatFits(Size) const {
    return {side(style_), side(style_)};
}

void ActivityIndicator::drawRect(GraphicsContext& context, const Rect&) {
    const Rect& b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    const double inner = radius * 0.45;
    const double width = radius * (style_ == ActivityIndicatorStyle::WhiteLarge ? 0.2 : 0.22);
    const int lit = phase();
    QPainter& painter = context.painter();
    // save and restore keep this pen from leaking into later drawing in the same context.
    painter.save();
    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidthF(width);
    for (int i = 0; i < kSpokes; ++i) {
        // The lit spoke is brightest; those behind it fade out.
        int age = (lit - i + kSpokes) % kSpokes;
        // Alpha runs from 1 down to 0.25. When stopped, the fade follows spoke index, giving a
        // fixed gradient.
        double alpha = animating_ ? 1.0 - 0.75 * age / (kSpokes - 1) : 1.0 - 0.75 * i / (kSpokes - 1);
        double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / kSpokes;
        double cs = std::cos(angle), sn = std::sin(angle);
        Point c = b.center();
        Color color = color_.withAlpha(color_.alpha * alpha);
        pen.setColor(
            QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha)));
        painter.setPen(pen);
        // The outer end is pulled in by half the pen width, so the round cap stays inside the
        // radius.
        painter.drawLine(QPointF(c.x + cs * inner, c.y + sn * inner),
                         QPointF(c.x + cs * (radius - width / 2), c.y + sn * (radius - width / 2)));
    }
    painter.restore();
}

} // namespace platform
