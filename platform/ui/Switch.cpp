/*
 * Builds a fixed-size switch that clips a wider strip (blue ON half, thumb, grey OFF half) under a
 * rounded window and slides that strip to show the value. Strip position p from 0 to 1 maps to an
 * x offset of -(1 - p) * travel, where travel is width minus height. A touch flips the value on
 * lift, unless it moved past kDragThreshold; in that case the strip follows the finger and on lift
 * snaps to the side nearer the position read back from the strip's frame. value-changed goes out
 * only when a touch changed on_.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Touch.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The sliding strip: the blue "ON" half, the thumb, the grey "OFF" half.
class SwitchStrip : public View {
public:
    explicit SwitchStrip(const Rect& frame) : View(frame) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }

    void drawRect(GraphicsContext& context, const Rect&) override {
        const Rect& b = bounds();
        // The strip is 2w - h wide, so the switch width is recovered as (width + h) / 2; a 131 ×
        // 27 strip gives 79.
        const double h = b.height(), w = (b.width() + h) / 2; // the switch's width
        // The thumb's centre is at w - h/2 (65.5 for 79 × 27); blue ends and grey begins there, so
        // the seam is hidden under the thumb.
        const double thumbMid = w - h / 2;
        QPainter& p = context.painter();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient blue(0, 0, 0, h);
        blue.setColorAt(0, QColor(0x00, 0x5e, 0xd9));
        blue.setColorAt(1, QColor(0x2c, 0x8c, 0xf6));
        p.fillRect(QRectF(0, 0, thumbMid, h), blue);
        QLinearGradient grey(0, 0, 0, h);
        grey.setColorAt(0, QColor(0xd8, 0xd8, 0xd8));
        grey.setColorAt(1, QColor(0xfd, 0xfd, 0xfd));
        p.fillRect(QRectF(thumbMid, 0, b.width() - thumbMid, h), grey);
        QLinearGradient thumb(0, 0, 0, h);
        thumb.setColorAt(0, QColor(0xee, 0xee, 0xee));
        thumb.setColorAt(1, QColor(0xff, 0xff, 0xff));
        p.setBrush(thumb);
        p.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 1));
        // The circle is inset by half a point and is one point smaller, so the one-point outline
        // stays inside the strip.
        p.drawEllipse(QRectF(w - h + 0.5, 0.5, h - 1, h - 1));
        p.restore();

        TextStyle style;
        style.font = Font::boldSystemFont(16);
        style.alignment = TextAlignment::Center;
        style.numberOfLines = 1;
        const double line = style.font.lineHeight();
        style.color = Color::white();
        style.shadowColor = Color::fromWhite(0, 0.35);
        // ON is centred in the track part left of the thumb, and OFF in the same width to its
        // right, starting at w.
        context.drawText("ON", Rect(0, (h - line) / 2, w - h, std::ceil(line)), style);
        style.color = Color::fromWhite(0.45);
        style.shadowColor = std::nullopt;
        context.drawText("OFF", Rect(w, (h - line) / 2, w - h, std::ceil(line)), style);
    }
};

} // namespace

// The frame's size is ignored: the switch always takes kSize at the given origin.
Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, kSize)) {
    setOpaque(false);
    setClipsToBounds(true);
    setCornerRadius(kSize.height / 2);
    setBorderWidth(1);
    setBorderColor(Color::fromWhite(0.45));
}

void Switch::didCreate() {
    // Strip width 2 × 79 - 27 = 131, enough for both halves plus the thumb.
    strip_ = View::create<SwitchStrip>(Rect(0, 0, 2 * kSize.width - kSize.height, kSize.height));
    addSubview(strip_);
    placeStrip(0, false);
}

double Switch::thumbPosition() const {
    // Read back from the strip's x, which runs from -travel (off) to 0 (on); with travel 52, x =
    // -26 gives 0.5. With no travel it falls back to on_.
    return travel() > 0 ? 1 + strip_->frame().minX() / travel() : (on_ ? 1 : 0);
}

void Switch::placeStrip(double position, bool animated) {
    const Rect& b = bounds();
    // Position 0 puts the strip at x = -52 (OFF showing) and position 1 puts it at x = 0 (ON
    // showing).
    Rect target(-(1 - position) * travel(), 0, 2 * b.width() - b.height(), b.height());
    if (animated) {
        View::animate(kSlideDuration, 0, {.allowUserInteraction = true}, [&] { strip_->setFrame(target); });
    } else {
        View::performWithoutAnimation([&] { strip_->setFrame(target); });
    }
}

void Switch::layoutSubviews() {
    placeStrip(on_ ? 1 : 0, false);
}

void Switch::setOn(bool on, bool animated) {
    on_ = on;
    placeStrip(on ? 1 : 0, animated);
}

void Switch::touchesBegan(const TouchSet& touches, const Event& event) {
    Control::touchesBegan(touches, event);
    // Only touches the base control has begun tracking are handled.
    if (!isTracking()) {
        return;
    }
    touchStart_ = touches.anyObject()->locationInView(this);
    // A drag is measured from the value at touch-down, not from wherever the strip was drawn.
    positionAtStart_ = on_ ? 1 : 0;
    dragged_ = false;
}

void Switch::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!isTracking()) {
        return;
    }
    Control::touchesMoved(touches, event);
    const double dx = touches.anyObject()->locationInView(this).x - touchStart_.x;
    // Once past 4 points, the touch stays a drag even if the finger comes back.
    if (std::abs(dx) > kDragThreshold) {
        dragged_ = true;
    }
    if (dragged_ && travel() > 0) {
        // Worked example: starting off (0) with dx 30 and travel 52 gives 0.577; the result is
        // clamped to 0–1.
        placeStrip(std::clamp(positionAtStart_ + dx / travel(), 0.0, 1.0), false);
    }
}

void Switch::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!isTracking()) {
        return;
    }
    Control::touchesEnded(touches, event);
    const bool was = on_;
    // A drag snaps to the nearer side (0.577 → on); a tap simply flips.
    const bool next = dragged_ ? thumbPosition() >= 0.5 : !on_;
    // Animated even when the value is unchanged, so a short drag slides back into place.
    setOn(next, true);
    if (next != was) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void Switch::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!isTracking()) {
        return;
    }
    Control::touchesCancelled(touches, event);
    // A cancelled touch slides the strip back to the model value and sends no event.
    setOn(on_, true);
}

} // namespace platform
