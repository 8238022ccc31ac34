/*
 * Builds a popover view around one view controller's view and places it against an anchor
 * rectangle. The constructor sizes it from that view plus a fixed frame, and didCreate lays out
 * the stretched background, the title, the content and a backdrop that is not attached yet.
 * presentPopoverFromRect attaches the backdrop and the popover to a host view, positions the
 * popover and its arrow, then fades it in. A touch on the backdrop calls dismissPopoverAnimated,
 * which detaches everything. setTitle, setRightButton and setBottomGap act on subviews made in
 * initUI, so didCreate must have run first.
 */
#include "shell/CustomPopover.h"

#include "editor/BlockerView.h"
#include "editor/ResizableImage.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using namespace platform;

namespace {

constexpr double kSideGap = 30;
constexpr double kBackgroundY = 4.5;
// Content starts 59 points below the background top, the same 59 that setRightButton measures its
// button from.
constexpr double kContentY = kBackgroundY + 59;
constexpr double kExtraWidth = 60;
constexpr double kExtraHeight = 102.5;
constexpr double kAppearDuration = 0.2;

Size contentSizeOf(const std::shared_ptr<ViewController>& controller) {
    return controller->view()->frame().size;
}

} // namespace

// Example: a 400x300 controller view gives a 460x402.5 popover, which is kSideGap (30) wider on
// each side and 102.5 taller.
CustomPopover::CustomPopover(std::shared_ptr<ViewController> controller)
    : View(Rect(0, 0, contentSizeOf(controller).width + kExtraWidth,
                contentSizeOf(controller).height + kExtraHeight)),
      vc_(std::move(controller)) {}

void CustomPopover::didCreate() {
    View::didCreate();
    initUI();
}

void CustomPopover::initUI() {
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // Starts invisible; presentPopoverFromRect fades it to alpha 1.
    setAlpha(0);
    // The backdrop is made here but not added to this view; presentPopoverFromRect puts it into
    // the host view, sized to the host's bounds and below the popover.
    blockerView_ = View::create<BlockerView>(bounds());
    blockerView_->setTouchSelector(TargetAction<>(std::static_pointer_cast<CustomPopover>(shared_from_this()),
                                                  &CustomPopover::touchBlockerViewSelector));
    blockerView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);

    bgImageView_ = View::create<ImageView>(Rect(0, kBackgroundY, w, h - kBackgroundY));
    bgImageView_->setImage(
        resizableImageWithInsets(imageNamed("custom_popover_bg.png"), EdgeInsets{56, 60, 44, 60}));
    bgImageView_->setUserInteractionEnabled(false);
    addSubview(bgImageView_);

    titleLabel_ = View::create<Label>(Rect(60, 30, w - 120, 20));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setFont(Font("Helvetica-Bold", 18));
    addSubview(titleLabel_);

    const auto content = vc_->view();
    // Only the origin changes: the controller view keeps the size the constructor grew the popover
    // from.
    content->setFrame(Rect(Point{kSideGap, kContentY}, content->frame().size));
    content->setCornerRadius(5);
    content->setClipsToBounds(true);
    addSubview(content);
}

void CustomPopover::setTitle(const std::string& title) {
    title_ = title;
    titleLabel_->setText(title);
}

void CustomPopover::setRightButton(const std::shared_ptr<Button>& button) {
    // Any previous button is taken off the view first, so only one is shown; a null button just
    // removes the current one.
    if (rightButton_) {
        rightButton_->removeFromSuperview();
    }
    rightButton_ = button;
    if (button) {
        const Size size = button->frame().size;
        // The button's right edge sits kSideGap in from the popover's right, and its bottom sits 3
        // points above y = 59.
        button->setFrame(
            Rect(bounds().size.width - size.width - kSideGap, 59 - size.height - 3, size.width, size.height));
        addSubview(button);
    }
}

void CustomPopover::setBottomGap(double gap) {
    bottomGap_ = gap;
    // Both heights grow by gap from their current values; presentPopoverFromRect also adds
    // bottomGap_ to the popover's own height when it sets the frame.
    const auto content = vc_->view();
    Rect frame = content->frame();
    frame.size.height += gap;
    content->setFrame(frame);
    Rect background = bgImageView_->frame();
    background.size.height += gap;
    bgImageView_->setFrame(background);
}

void CustomPopover::presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& inView,
                                           int permittedArrowDirections, bool animated) {
    // Without a host view nothing is added or shown.
    if (!inView) {
        return;
    }
    const Rect viewBounds = inView->bounds();
    blockerView_->setFrame(viewBounds);
    inView->addSubview(blockerView_);
    inView->addSubview(shared_from_this());

    // Any value other than ArrowDown is laid out as an up arrow, with the popover below the
    // anchor.
    const bool down = permittedArrowDirections == ArrowDown;
    // The arrow aims at the anchor's horizontal middle and at its top edge (arrow down, popover
    // above) or its bottom edge (arrow up, popover below).
    const double ax = rect.origin.x + rect.size.width / 2;
    const double ay = down ? rect.origin.y : rect.origin.y + rect.size.height;
    // When the anchor is in the host's right half the left margin flexes, so the popover keeps its
    // distance to the right edge as the host resizes; in the left half the right margin flexes
    // instead.
    setAutoresizingMask(ax > viewBounds.size.width / 2 ? AutoresizingFlexibleLeftMargin
                                                       : AutoresizingFlexibleRightMargin);

    const Image arrow = imageNamed(down ? "popup_pipka_down.png" : "pipka.png");
    arrowView_ = View::create<ImageView>(arrow);
    arrowView_->setUserInteractionEnabled(false);
    const double aw = arrow.size().width;
    const double ah = arrow.size().height;

    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const double contentWidth = vc_->view()->frame().size.width;
    const double reach = aw / 2 + 40;
    // Example with host width 1024, popover 460, content 400 and arrow 40 (reach 60): ax 500 gives
    // e 500 and x 440; ax 900 would reach 1300, so e becomes 1024 - 400 + 5 = 629 and x becomes
    // 569.
    const double e = ax - reach + w > viewBounds.size.width ? viewBounds.size.width - contentWidth + 5 : ax;
    // The rule above keeps a popover off the right edge; an anchor near the
    // left edge would put it partly off the view, so it starts at the edge
    // and the arrow below moves over to the anchor.
    double x = std::trunc(e - reach);
    // A popover wider than the host keeps its negative x.
    if (x < 0 && w <= viewBounds.size.width) {
        x = 0;
    }
    // With the arrow down, the popover's bottom sits 14 points below the anchor's top edge; with
    // the arrow up, its top is at the anchor's bottom edge.
    const double y = std::trunc(down ? ay - h + 14 : ay);
    setFrame(Rect(x, y, std::trunc(w), std::trunc(h + bottomGap_)));

    // Puts the arrow's middle at ax, but never left of kSideGap. Traced: x 440 and ax 500 give 30
    // + 10 = 40, so the arrow's middle is at 440 + 60 = 500; ax 20 with x clamped to 0 gives 30.
    const double arrowX = kSideGap + std::max(0.0, ax - x - kSideGap - aw / 2);
    const double arrowY = down ? frame().size.height - ah - 14 : 0;
    arrowView_->setFrame(Rect(arrowX, arrowY, aw, ah));
    addSubview(arrowView_);

    const std::string shown = "Popover shown: " + title_;
    if (animated) {
        // The title is copied into shown now, so the log names the title the popover had when it
        // was presented.
        View::animate(
            kAppearDuration, [this] { setAlpha(1); }, [shown](bool) { log(shown); });
    } else {
        setAlpha(1);
        log(shown);
    }
}

void CustomPopover::dismissPopoverAnimated(bool animated) {
    // Holds a strong reference so the popover outlives the removeFromSuperview calls below, which
    // can drop the host's references to it.
    auto self = std::static_pointer_cast<CustomPopover>(shared_from_this());
    // Both alphas drop to 0 at once whatever animated is; the flag only decides whether the
    // delegate is told.
    blockerView_->setAlpha(0);
    setAlpha(0);
    blockerView_->removeFromSuperview();
    vc_->view()->removeFromSuperview();
    removeFromSuperview();
    if (animated) {
        if (auto delegate = delegate_.lock()) {
            delegate->popoverControllerDidDismissPopover(*this);
        }
    }
}

void CustomPopover::touchBlockerViewSelector() {
    dismissPopoverAnimated(true);
}

} // namespace scribora
