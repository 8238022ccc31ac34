/*
 * Drives one shared message overlay, held weakly; sharedOverlay creates it if needed and attaches
 * it on top of the key window on every call. show fills in the label, the check or cross mark and
 * the spinner, restyles, lays out at once and fades in; success and error messages also schedule a
 * dismiss. A generation counter, bumped by every show and every dismiss, lets a delayed dismiss or
 * a fade-out completion tell whether its message is still current, so it leaves a newer message
 * alone. drawStatusBarBackground is the painter the status bar uses as well.
 */
#include "platform/ui/StatusBarOverlay.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QLinearGradient>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A weak slot: the overlay lives only while the window, or a caller, holds it.
std::weak_ptr<StatusBarOverlay>& sharedOverlaySlot() {
    static std::weak_ptr<StatusBarOverlay> overlay;
    return overlay;
}

const Color kSuccessGreen = Color::fromRGBA(0.30, 0.85, 0.39);
const Color kErrorRed = Color::fromRGBA(1.0, 0.27, 0.23);

} // namespace

// Touches pass through to what lies below, and it is not opaque because the translucent style and
// the fades need see-through pixels.
StatusBarOverlay::StatusBarOverlay(const Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
    setUserInteractionEnabled(false); // touches reach what lies below
    setOpaque(false);
    setHidden(true);
}

void StatusBarOverlay::didCreate() {
    // The subviews are built here rather than in the constructor; applyStyle, isActivityShown and
    // layout use label_, mark_ and indicator_ without checks, so they rely on this having run.
    label_ = View::create<Label>();
    label_->setFont(Font::boldSystemFont(12));
    label_->setTextAlignment(TextAlignment::Center);
    mark_ = View::create<Label>();
    mark_->setFont(Font::boldSystemFont(13));
    mark_->setTextAlignment(TextAlignment::Center);
    indicator_ = View::create<ActivityIndicator>(ActivityIndicatorStyle::White);
    // Scaled to 70% so the spinner fits inside the 20-point bar.
    indicator_->setTransform(AffineTransform::scale(0.7, 0.7));
    addSubview(label_);
    addSubview(mark_);
    addSubview(indicator_);
    applyStyle();
}

std::shared_ptr<StatusBarOverlay> StatusBarOverlay::sharedOverlay() {
    auto overlay = sharedOverlaySlot().lock();
    if (!overlay) {
        overlay = View::create<StatusBarOverlay>(
            Rect(0, 0, Screen::mainScreen().bounds().width(), Screen::kStatusBarHeight));
        sharedOverlaySlot() = overlay;
    }
    // Attached again on every call, so the overlay comes back to the front over views added to the
    // window since.
    overlay->attachToKeyWindow();
    return overlay;
}

void StatusBarOverlay::attachToKeyWindow() {
    auto window = Window::keyWindow();
    if (!window) {
        return;
    }
    // An overlay already in the window is brought to the front instead of being added a second
    // time.
    if (superview() != window) {
        window->addSubview(shared_from_this());
    } else {
        window->bringSubviewToFront(shared_from_this());
    }
    // The frame follows the current window's width.
    setFrame(Rect(0, 0, window->bounds().width(), Screen::kStatusBarHeight));
}

bool StatusBarOverlay::isActivityShown() const {
    return indicator_->isAnimating();
}

void StatusBarOverlay::showMessage(const std::string& message, StatusBarActivity activity, bool animated) {
    // Only plain messages can spin; success and error messages pass false for the activity.
    show(message, StatusBarMessageKind::Plain, activity == StatusBarActivity::Shown, animated);
}

void StatusBarOverlay::showSuccessMessage(const std::string& message, double duration, bool animated) {
    show(message, StatusBarMessageKind::Success, false, animated);
    // show has already bumped generation_, so the timer records this message's generation.
    dismissAfter(duration, animated);
}

void StatusBarOverlay::showErrorMessage(const std::string& message, double duration, bool animated) {
    show(message, StatusBarMessageKind::Error, false, animated);
    dismissAfter(duration, animated);
}

void StatusBarOverlay::dismissAfter(double duration, bool animated) {
    std::weak_ptr<View> weak = weak_from_this();
    // Worked example: a success message at generation 3 with a 2-second duration; a showMessage
    // after 1 s bumps the counter to 4, so at 2 s the timer sees 4 ≠ 3 and leaves the new message
    // up.
    const auto generation = generation_;
    RunLoop::main().callAfter(duration, [weak, generation, animated] {
        auto self = std::static_pointer_cast<StatusBarOverlay>(weak.lock());
        if (self && self->generation_ == generation) {
            self->dismiss(animated);
        }
    });
}

void StatusBarOverlay::show(const std::string& message, StatusBarMessageKind kind, bool activity,
                            bool animated) {
    // Bumped first, so timers and fade-out completions from the previous message become stale.
    ++generation_;
    attachToKeyWindow();
    message_ = message;
    kind_ = kind;
    label_->setText(message);
    // A check for success, a cross for errors, empty for plain; an empty mark frees the leading
    // slot in layoutSubviews.
    mark_->setText(kind == StatusBarMessageKind::Success ? "\u2713"
                   : kind == StatusBarMessageKind::Error ? "\u2715"
                                                         : "");
    if (activity) {
        indicator_->startAnimating();
    } else {
        indicator_->stopAnimating();
    }
    // Restyled after kind_ is set, because the mark's colour depends on the kind.
    applyStyle();
    setNeedsLayout();
    // Laid out now so the frames fit the new text before the overlay becomes visible.
    layoutIfNeeded();
    bool wasHidden = isHidden();
    setHidden(false);
    // Fades in only from hidden; a message that replaces one already showing swaps in place at
    // full alpha, which also stops a fade-out in progress, and that fade's completion then finds a
    // newer generation and does not hide it.
    if (animated && wasHidden) {
        setAlpha(0);
        View::animate(kFadeDuration, 0, {.allowUserInteraction = true}, [&] { setAlpha(1); });
    } else {
        View::performWithoutAnimation([&] { setAlpha(1); });
    }
}

void StatusBarOverlay::dismiss(bool animated) {
    // Bumped even when nothing shows, so a call here still makes pending timers stale.
    ++generation_;
    if (kind_ == StatusBarMessageKind::None) {
        return;
    }
    kind_ = StatusBarMessageKind::None;
    message_.clear();
    std::weak_ptr<View> weak = weak_from_this();
    const auto generation = generation_;
    // The completion hides the overlay and stops the spinner only if no show came during the
    // fade-out.
    auto finish = [weak, generation](bool) {
        auto self = std::static_pointer_cast<StatusBarOverlay>(weak.lock());
        if (self && self->generation_ == generation) {
            self->indicator_->stopAnimating();
            self->setHidden(true);
        }
    };
    if (animated) {
        View::animate(
            kFadeDuration, 0, {.allowUserInteraction = true}, [&] { setAlpha(0); }, finish);
    } else {
        // On the unanimated path the generation cannot change in between, so the overlay hides at
        // once.
        setAlpha(0);
        finish(true);
    }
}

void StatusBarOverlay::setBarStyle(StatusBarStyle style) {
    style_ = style;
    applyStyle();
}

void StatusBarOverlay::applyStyle() {
    const bool light = style_ == StatusBarStyle::Default;
    label_->setTextColor(light ? Color::fromWhite(0.2) : Color::white());
    label_->setShadowColor(light ? Color::fromWhite(1, 0.6) : Color::fromWhite(0, 0.5));
    label_->setShadowOffset(light ? Size{0, 1} : Size{0, -1});
    indicator_->setColor(light ? Color::fromWhite(0.25) : Color::white());
    // Red marks errors; green covers the rest, and plain messages have no mark to colour.
    mark_->setTextColor(kind_ == StatusBarMessageKind::Error ? kErrorRed : kSuccessGreen);
    setNeedsDisplay();
}

void StatusBarOverlay::layoutSubviews() {
    const Rect& b = bounds();
    Size text = message_.empty() ? Size{0, 0} : sizeWithFont(message_, label_->font());
    // The text is capped at the bar's width less 80, 40 on each side; on a 320-wide bar, 300
    // points of text get 240.
    double textWidth = std::min(text.width, b.width() - 80);
    // The leading slot is 20 points (a 16-point slot plus a gap) and is reserved only when the
    // spinner runs or a mark shows.
    bool leading = indicator_->isAnimating() || !mark_->text().empty();
    double total = textWidth + (leading ? 20 : 0);
    // Worked example: bar 320 wide, text 100, leading slot → total 120, x = round(160 - 60) = 100;
    // the slot spans 100–116 and the label starts at 120.
    double x = std::round(b.midX() - total / 2);
    Rect leadRect(x, 0, 16, b.height());
    indicator_->setCenter(leadRect.center());
    mark_->setFrame(leadRect);
    // Rounded up so the label is never narrower than the measured text.
    label_->setFrame(Rect(x + (leading ? 20 : 0), 0, std::ceil(textWidth), b.height()));
}

void StatusBarOverlay::drawRect(GraphicsContext& context, const Rect&) {
    drawStatusBarBackground(context, bounds(), style_);
}

void drawStatusBarBackground(GraphicsContext& context, const Rect& b, StatusBarStyle style) {
    // A vertical gradient from the top edge to the bottom edge.
    QLinearGradient g(0, 0, 0, b.height());
    switch (style) {
    case StatusBarStyle::Default:
        g.setColorAt(0, QColor(232, 232, 232));
        g.setColorAt(1, QColor(196, 196, 196));
        break;
    case StatusBarStyle::BlackTranslucent:
        // Both stops are the same, so the translucent style is a flat black at alpha 190 of 255.
        g.setColorAt(0, QColor(0, 0, 0, 190));
        g.setColorAt(1, QColor(0, 0, 0, 190));
        break;
    case StatusBarStyle::BlackOpaque:
        g.setColorAt(0, QColor(24, 24, 24));
        g.setColorAt(1, QColor(0, 0, 0));
        break;
    }
    context.painter().fillRect(QRectF(0, 0, b.width(), b.height()), g);
    // A one-point line along the bottom edge: grey under the light bar, black under the black
    // ones.
    context.fillRect(Rect(0, b.height() - 1, b.width(), 1),
                     style == StatusBarStyle::Default ? Color::fromWhite(0.55) : Color::fromWhite(0, 1));
}

} // namespace platform
