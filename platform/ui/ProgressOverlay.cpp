/*
 * Builds an overlay view covering a host view, holding a rounded dark box with an activity
 * indicator and a label, and removes it when hidden. The static functions add an overlay, find the
 * topmost one not already hiding among the host's subviews, and hide it. hide sets hiding_ at
 * once, so a later lookup skips an overlay still fading out. layoutSubviews sizes the box from the
 * label's text and centres it, and hitTest claims every point inside, so touches stop at the
 * overlay.
 */
#include "platform/ui/ProgressOverlay.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kMargin = 20;
constexpr double kSpacing = 12;
constexpr double kMinimumSide = 120;
constexpr double kMaximumLabelWidth = 280;
} // namespace

ProgressOverlay::ProgressOverlay(const Rect& frame) : View(frame) {
    setOpaque(false);
    setAutoresizingMask(AutoresizingFlexibleSize);
}

// label_ and indicator_ are set only here, so the other members rely on this having run.
void ProgressOverlay::didCreate() {
    box_ = View::create();
    box_->setBackgroundColor(Color::fromWhite(0, 0.8));
    box_->setCornerRadius(10);
    indicator_ = View::create<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
    label_ = View::create<Label>();
    label_->setFont(Font::boldSystemFont(16));
    label_->setTextColor(Color::white());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(2);
    addSubview(box_);
    box_->addSubview(indicator_);
    box_->addSubview(label_);
    indicator_->startAnimating();
    setNeedsLayout();
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showOverView(const std::shared_ptr<View>& view,
                                                               bool animated) {
    auto overlay = View::create<ProgressOverlay>(view->bounds());
    view->addSubview(overlay);
    overlay->layoutIfNeeded();
    if (animated) {
        overlay->setAlpha(0);
        View::animate(kFadeDuration, 0, {.allowUserInteraction = true}, [&] { overlay->setAlpha(1); });
    }
    return overlay;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::overlayForView(const std::shared_ptr<View>& view) {
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        // Walks from the last subview, the topmost, and skips overlays already hiding, so stacked
        // overlays are hidden top first.
        if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(*it); overlay && !overlay->hiding_) {
            return overlay;
        }
    }
    return nullptr;
}

bool ProgressOverlay::hideForView(const std::shared_ptr<View>& view, bool animated) {
    auto overlay = overlayForView(view);
    if (!overlay) {
        return false;
    }
    overlay->hide(animated);
    return true;
}

void ProgressOverlay::setLabelText(const std::string& text) {
    label_->setText(text);
    setNeedsLayout();
    // Lays out at once so the box resizes to the new text immediately.
    layoutIfNeeded();
}

std::string ProgressOverlay::labelText() const {
    return label_->text();
}

void ProgressOverlay::hide(bool animated) {
    // A second hide is ignored, so finish and its log run once.
    if (hiding_) {
        return;
    }
    hiding_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    // Holds the overlay weakly, so an overlay already released when the fade ends is left alone.
    auto finish = [weak](bool) {
        if (auto self = std::static_pointer_cast<ProgressOverlay>(weak.lock())) {
            self->indicator_->stopAnimating();
            self->removeFromSuperview();
            log("Overlay gone: " + self->labelText());
        }
    };
    if (!animated) {
        finish(true);
        return;
    }
    // Still swallowing touches while it fades.
    View::animate(
        kFadeDuration, 0, {.allowUserInteraction = true}, [&] { setAlpha(0); }, finish);
}

std::shared_ptr<View> ProgressOverlay::hitTest(Point point, const Event* event) {
    if (isHidden() || !isUserInteractionEnabled() || !pointInside(point, event)) {
        return nullptr;
    }
    auto hit = View::hitTest(point, event);
    // A point on no subview returns the overlay itself, which then swallows the touch with its
    // empty handlers.
    return hit ? hit : shared_from_this();
}

void ProgressOverlay::layoutSubviews() {
    const Rect& b = bounds();
    Size labelSize = label_->text().empty() ? Size{0, 0}
                                            : sizeWithFont(label_->text(), label_->font(),
                                                           Size{kMaximumLabelWidth, kUnboundedTextExtent},
                                                           LineBreakMode::TailTruncation, 2);
    Size indicatorSize = indicator_->bounds().size;
    // E.g. a label 200 points wide and a narrower indicator give max(120, 240, …) = 240.
    double width = std::max({kMinimumSide, labelSize.width + 2 * kMargin, indicatorSize.width + 2 * kMargin});
    double height =
        2 * kMargin + indicatorSize.height + (labelSize.height > 0 ? kSpacing + labelSize.height : 0);
    // Without a label the box is at least 120 high; with one, its height follows the content.
    height = std::max(height, labelSize.height > 0 ? 0.0 : kMinimumSide);
    Rect box(std::round(b.midX() - width / 2), std::round(b.midY() - height / 2), std::ceil(width),
             std::ceil(height));
    box_->setFrame(box);
    // Without a label the indicator is centred vertically in the box.
    double top = labelSize.height > 0 ? kMargin : (height - indicatorSize.height) / 2;
    indicator_->setFrame(
        Rect(std::round((width - indicatorSize.width) / 2), top, indicatorSize.width, indicatorSize.height));
    label_->setFrame(
        Rect(kMargin, top + indicatorSize.height + kSpacing, width - 2 * kMargin, labelSize.height));
    label_->setHidden(labelSize.height <= 0);
}

} // namespace platform
