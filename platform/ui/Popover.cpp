/*
 * Shows the popover. presentFromRect picks a host (the anchor view's window, else the root of its
 * tree), adds a full-size backdrop and then the frame view holding the content, records the
 * popover in a weak process-wide slot and calls layout. layout maps the anchor into the host,
 * insets the host's bounds by kScreenInsets and applies what the static place returns. Both
 * dismissals go through tearDown. The backdrop holds a shared_ptr to the popover, so removing it
 * can destroy the popover, which is why callers hold keepAlive.
 */
#include "platform/ui/Popover.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/CalloutShape.h"
#include "platform/ui/Window.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

// Weak, so the slot never keeps a popover alive; it is empty or expired when none is visible.
std::weak_ptr<Popover>& visibleSlot() {
    static std::weak_ptr<Popover> slot;
    return slot;
}

CalloutShape shape() {
    return {Popover::kCornerRadius, Popover::kArrowHeight, Popover::kArrowBase};
}

// Up and any other value, Unknown included, give the top side.
CalloutSide calloutSide(PopoverArrowDirection d) {
    switch (d) {
    case PopoverArrowDirectionDown:
        return CalloutSide::Bottom;
    case PopoverArrowDirectionLeft:
        return CalloutSide::Left;
    case PopoverArrowDirectionRight:
        return CalloutSide::Right;
    default:
        return CalloutSide::Top;
    }
}

bool isVertical(PopoverArrowDirection d) {
    return d == PopoverArrowDirectionUp || d == PopoverArrowDirectionDown;
}

// The dark frame with its arrow. Touches on it stop here, so the backdrop
// below never sees them.
class PopoverFrameView : public View {
public:
    PopoverFrameView() { setOpaque(false); }

    void setArrow(PopoverArrowDirection arrow, double offset) {
        arrow_ = arrow;
        offset_ = offset;
        setNeedsDisplay();
    }

    // The rounded body: the bounds less the arrow's strip.
    Rect body() const {
        // E.g. bounds of 300 × 200 with the arrow Up give a body of (0, 18, 300, 182).
        Rect b = bounds();
        const double a = Popover::kArrowHeight;
        switch (arrow_) {
        case PopoverArrowDirectionUp:
            return Rect(0, a, b.width(), b.height() - a);
        case PopoverArrowDirectionDown:
            return Rect(0, 0, b.width(), b.height() - a);
        case PopoverArrowDirectionLeft:
            return Rect(a, 0, b.width() - a, b.height());
        case PopoverArrowDirectionRight:
            return Rect(0, 0, b.width() - a, b.height());
        default:
            return b;
        }
    }

    void drawRect(GraphicsContext& context, const Rect&) override {
        const QPainterPath path = shape().path(body(), calloutSide(arrow_), offset_);
        QPainter& p = context.painter();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, bounds().height());
        fill.setColorAt(0, QColor(0x3a, 0x41, 0x4c));
        // The middle stop is 60 points down, as a fraction of the height; max avoids dividing by
        // zero, and min keeps the stop at most 1 for frames under 60 high.
        fill.setColorAt(std::min(1.0, 60.0 / std::max(1.0, bounds().height())), QColor(0x15, 0x19, 0x20));
        fill.setColorAt(1, QColor(0x0b, 0x0d, 0x11));
        p.fillPath(path, fill);
        p.setPen(QPen(QColor(0, 0, 0, 200), 1));
        p.drawPath(path);
        p.restore();
    }

    // Empty overrides keep touches on the frame from going up the responder chain to the host.
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

private:
    PopoverArrowDirection arrow_ = PopoverArrowDirectionUp;
    double offset_ = 0;
};

} // namespace

// The transparent backdrop over the rest of the window: it swallows every
// touch, and a touch that ends on it dismisses the popover as the user's.
// It keeps the popover alive while it is on screen.
class PopoverBackdrop : public View {
public:
    PopoverBackdrop(const Rect& frame, std::shared_ptr<Popover> popover)
        : View(frame), popover_(std::move(popover)) {
        setOpaque(false);
        setAutoresizingMask(AutoresizingFlexibleSize);
    }
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {
        // The local copy keeps the popover alive through dismissByUser even if removing this
        // backdrop destroys popover_.
        if (auto popover = popover_) {
            popover->dismissByUser();
        }
    }
    void touchesCancelled(const TouchSet&, const Event&) override {}

private:
    std::shared_ptr<Popover> popover_;
};

Popover::Popover(std::shared_ptr<View> contentView) : content_(std::move(contentView)) {
    // A null content view becomes an empty one, so content_ is never null.
    if (!content_) {
        content_ = View::create();
    }
    contentSize_ = content_->frame().size;
    frameView_ = View::create<PopoverFrameView>();
}

Popover::~Popover() = default;

std::shared_ptr<Popover> Popover::visiblePopover() {
    return visibleSlot().lock();
}

Rect Popover::popoverFrame() const {
    return visible_ ? frameView_->frame() : Rect::null();
}

void Popover::setPopoverContentSize(Size size, bool) {
    contentSize_ = Size{std::max(0.0, size.width), std::max(0.0, size.height)};
    if (visible_) {
        layout();
    }
}

Popover::Placement Popover::place(Size contentSize, const Rect& anchor, const Rect& screen,
                                  unsigned permitted) {
    if ((permitted & PopoverArrowDirectionAny) == 0) {
        permitted = PopoverArrowDirectionAny;
    }
    // across is the border on both sides; along adds the arrow's height, on the axis the arrow
    // points along.
    const double across = 2 * kBorder, along = 2 * kBorder + kArrowHeight;
    auto clampTo = [](double v, double lo, double hi) { return std::max(lo, std::min(v, std::max(lo, hi))); };
    struct Side {
        PopoverArrowDirection direction;
        Point tip;
        double room;
        double needed;
    };
    // Anchor edges are clamped onto the screen area, so an anchor partly off it still gives a tip
    // on screen.
    const double midX = clampTo(anchor.midX(), screen.minX(), screen.maxX());
    const double midY = clampTo(anchor.midY(), screen.minY(), screen.maxY());
    const double top = clampTo(anchor.minY(), screen.minY(), screen.maxY());
    const double bottom = clampTo(anchor.maxY(), screen.minY(), screen.maxY());
    const double left = clampTo(anchor.minX(), screen.minX(), screen.maxX());
    const double right = clampTo(anchor.maxX(), screen.minX(), screen.maxX());
    // The order sets the preference: up, down, left, right. Up puts the popover below the anchor,
    // so its room runs from the anchor's bottom to the screen's bottom; needed is the content plus
    // border and arrow.
    const std::array<Side, 4> sides{{
        {PopoverArrowDirectionUp, {midX, bottom}, screen.maxY() - bottom, contentSize.height + along},
        {PopoverArrowDirectionDown, {midX, top}, top - screen.minY(), contentSize.height + along},
        {PopoverArrowDirectionLeft, {right, midY}, screen.maxX() - right, contentSize.width + along},
        {PopoverArrowDirectionRight, {left, midY}, left - screen.minX(), contentSize.width + along},
    }};
    const Side* chosen = nullptr;
    for (const auto& side : sides) {
        if ((permitted & side.direction) && side.room >= side.needed) {
            chosen = &side;
            break;
        }
    }
    // When no side fits whole, the permitted side with the most room wins, the first of equals;
    // permitted holds one of the four bits, so chosen is set.
    if (!chosen) {
        for (const auto& side : sides) {
            if ((permitted & side.direction) && (!chosen || side.room > chosen->room)) {
                chosen = &side;
            }
        }
    }

    Placement out;
    out.arrow = chosen->direction;
    const bool vertical = isVertical(chosen->direction);
    // Along the arrow's axis the popover gets at most the room there.
    const double extent = std::max(along, std::min(chosen->needed, chosen->room));
    // Across it, centred on the tip and kept on screen.
    const double span = std::min(vertical ? contentSize.width + across : contentSize.height + across,
                                 vertical ? screen.width() : screen.height());
    const double tipAcross = vertical ? chosen->tip.x : chosen->tip.y;
    const double lo = vertical ? screen.minX() : screen.minY();
    const double hi = (vertical ? screen.maxX() : screen.maxY()) - span;
    // E.g. a screen from x 10 to 758, span 300 and tip at 700: 550 exceeds hi = 458, so start is
    // 458 and the tip lies 242 along the frame.
    const double start = std::round(clampTo(tipAcross - span / 2, lo, hi));
    out.arrowOffset = shape().clampedTipOffset(tipAcross - start, span);
    const Point tip{std::round(chosen->tip.x), std::round(chosen->tip.y)};
    switch (chosen->direction) {
    case PopoverArrowDirectionUp:
        out.frame = Rect(start, tip.y, span, extent);
        break;
    case PopoverArrowDirectionDown:
        out.frame = Rect(start, tip.y - extent, span, extent);
        break;
    case PopoverArrowDirectionLeft:
        out.frame = Rect(tip.x, start, extent, span);
        break;
    default:
        out.frame = Rect(tip.x - extent, start, extent, span);
        break;
    }
    // With too little room the content is shortened along the arrow's axis, and across it on a
    // narrow screen.
    out.contentSize = vertical ? Size{span - across, extent - along} : Size{extent - along, span - across};
    return out;
}

void Popover::presentFromRect(const Rect& rect, const std::shared_ptr<View>& view, unsigned permitted, bool) {
    if (!view) {
        return;
    }
    // shared_from_this needs an owning shared_ptr, which create always makes; keepAlive holds the
    // popover while tearDown drops the old backdrop.
    auto keepAlive = shared_from_this(); // tearing down drops the backdrop's reference
    if (auto former = visiblePopover(); former && former.get() != this) {
        former->dismiss(false);
    }
    // A popover presented again moves to its new anchor.
    tearDown();

    std::shared_ptr<View> host = view->window();
    if (!host) {
        host = view;
        while (auto up = host->superview()) {
            host = up;
        }
    }
    anchorView_ = view;
    anchorRect_ = rect;
    permitted_ = permitted;
    // Added before the frame view, the backdrop lies beneath it, so touches inside the popover
    // reach the frame.
    auto backdrop = View::create<PopoverBackdrop>(host->bounds(), shared_from_this());
    backdrop_ = backdrop;
    host->addSubview(backdrop);
    host->addSubview(frameView_);
    frameView_->addSubview(content_);
    frameView_->setAlpha(1);
    visible_ = true;
    visibleSlot() = weak_from_this();
    // layout comes last: it does nothing until the frame view has a superview.
    layout();
}

void Popover::layout() {
    auto host = frameView_->superview();
    auto anchorView = anchorView_.lock();
    if (!host) {
        return;
    }
    Rect anchor = anchorView ? anchorView->convertRectToView(anchorRect_, host.get()) : anchorRect_;
    const Rect& b = host->bounds();
    // The host's bounds less kScreenInsets, with width and height floored at zero for a small
    // host.
    Rect screen(b.minX() + kScreenInsets.left, b.minY() + kScreenInsets.top,
                std::max(0.0, b.width() - kScreenInsets.left - kScreenInsets.right),
                std::max(0.0, b.height() - kScreenInsets.top - kScreenInsets.bottom));
    Placement placement = place(contentSize_, anchor, screen, permitted_);
    arrow_ = placement.arrow;
    frameView_->setFrame(placement.frame);
    auto* frame = static_cast<PopoverFrameView*>(frameView_.get());
    frame->setArrow(placement.arrow, placement.arrowOffset);
    Rect body = frame->body();
    // The content sits in the body, inset by the border, at the size place allowed.
    content_->setFrame(Rect(body.minX() + kBorder, body.minY() + kBorder, placement.contentSize.width,
                            placement.contentSize.height));
}

void Popover::dismiss(bool) {
    auto keepAlive = shared_from_this();
    tearDown();
}

void Popover::dismissByUser() {
    if (!visible_) {
        return;
    }
    auto keepAlive = shared_from_this();
    tearDown();
    // The handler runs after tearDown, so it sees the popover hidden.
    if (didDismiss_) {
        didDismiss_(*this);
    }
}

void Popover::tearDown() {
    if (!visible_) {
        return;
    }
    visible_ = false;
    arrow_ = PopoverArrowDirectionUnknown;
    // Cleared only if the slot still names this popover.
    if (visibleSlot().lock().get() == this) {
        visibleSlot().reset();
    }
    frameView_->removeFromSuperview();
    // backdrop_ is reset first because the removal may destroy this popover; callers hold
    // keepAlive for that.
    if (auto backdrop = backdrop_.lock()) {
        backdrop_.reset();
        backdrop->removeFromSuperview(); // may release the last reference to this popover
    }
}

} // namespace platform
