/*
 * Implements the view tree: geometry kept as center, bounds and transform, subview order and moves
 * between windows with their notifications, autoresizing and layout, hit testing, first-responder
 * handover, gesture recogniser attachment, coordinate conversion, and implicit property
 * animations. Inside an animation block, each animatable setter calls trackChange, which records
 * the value shown now and the block's AnimationGroup in a lazily created Animations.
 * presentationValues then blends from that value to the model value by the group's progress. Every
 * visible change ends in invalidateDisplay. The window is looked up through the root each time, so
 * a detached subtree reports none.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// One animated property: the value shown when the animation started, and the group whose progress
// drives it.
template <typename T> struct Track {
    T from;
    std::shared_ptr<AnimationGroup> group;
};

} // namespace

// Holds at most one track per property; each setter replaces or drops only its own track.
struct View::Animations {
    std::optional<Track<Point>> center;
    std::optional<Track<Rect>> bounds;
    std::optional<Track<AffineTransform>> transform;
    std::optional<Track<double>> alpha;
    std::optional<Track<Color>> backgroundColor;

    // A group that animates several properties is passed to fn once per property.
    template <typename F> void forEachGroup(F&& fn) const {
        if (center)
            fn(center->group);
        if (bounds)
            fn(bounds->group);
        if (transform)
            fn(transform->group);
        if (alpha)
            fn(alpha->group);
        if (backgroundColor)
            fn(backgroundColor->group);
    }
    bool empty() const { return !center && !bounds && !transform && !alpha && !backgroundColor; }
};

namespace {

// Records an animation of one property from the value shown now, or drops the
// running one when the value changes without animation. Setting the same
// value outside an animation (layout code does) leaves a running one alone.
template <typename T>
void trackChange(View& view, std::optional<Track<T>>& track, const T& shownNow, bool changed) {
    // With no group, or no owning shared_ptr (as during construction), a real change drops the
    // running animation of this property. Setting the same value leaves it running.
    auto group = ViewAnimator::groupForChange();
    auto self = view.weak_from_this().lock();
    // The track is reset before interrupted() runs, so a callback from the group already sees the
    // property as not animating.
    if (!group || !self) {
        if (!changed) {
            return;
        }
        if (track) {
            auto old = std::move(track->group);
            track.reset();
            old->interrupted();
        }
        return;
    }
    if (track && track->group == group) {
        return; // the same block changes it again: it still starts where it was shown
    }
    // A new block retargets from what was on screen: a move from 0 to 100 shown halfway restarts
    // from 50, not from 0 or 100.
    if (track) {
        auto old = std::move(track->group);
        *track = Track<T>{shownNow, group};
        old->interrupted();
    } else {
        track = Track<T>{shownNow, group};
    }
    // Registers the view with the group so the group can find the properties it drives.
    group->added(self);
}

} // namespace

// Frame (10,20,100,50) gives center (60,45) and bounds (0,0,100,50).
View::View(const Rect& frame) : center_(frame.center()), bounds_(0, 0, frame.size.width, frame.size.height) {}

// Groups are told they were interrupted, and recognisers lose their view link so they do not point
// at a destroyed view.
View::~View() {
    if (animations_) {
        animations_->forEachGroup([](const std::shared_ptr<AnimationGroup>& g) { g->interrupted(); });
    }
    for (const auto& r : recognizers_) {
        r->view_.reset();
    }
}

// Created on first use; views that are never animated keep animations_ null.
View::Animations& View::animations() {
    if (!animations_) {
        animations_ = std::make_unique<Animations>();
    }
    return *animations_;
}

// ---- Geometry ----

Rect View::frame() const {
    // The bounds-sized rectangle is centred on the origin, transformed about that center, and then
    // moved to center_.
    Rect local(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height);
    if (transform_.isIdentity()) {
        return local.offsetBy(center_.x, center_.y);
    }
    return transform_.apply(local).offsetBy(center_.x, center_.y);
}

// The bounds origin is kept and only its size changes; the center comes from the standardized
// frame.
void View::setFrame(const Rect& frameIn) {
    Rect f = frameIn.standardized();
    Size size = f.size;
    if (!transform_.isIdentity()) {
        // Only a transform that keeps rectangles axis-aligned gives a size back.
        const auto& t = transform_;
        // Example: a scale with a=2, d=3 and a 200 by 90 frame gives bounds 100 by 30. A quarter
        // turn (a and d zero) swaps the sides. Any other transform keeps the current size.
        if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0) {
            size = {f.size.width / std::abs(t.a), f.size.height / std::abs(t.d)};
        } else if (t.a == 0 && t.d == 0 && t.b != 0 && t.c != 0) {
            size = {f.size.height / std::abs(t.c), f.size.width / std::abs(t.b)};
        } else {
            size = bounds_.size;
        }
    }
    setCenter(f.center());
    setBounds(Rect(bounds_.origin, size));
}

void View::setBounds(const Rect& bounds) {
    // The shown value is read before the model changes, so an animation starts from what is on
    // screen.
    Rect shown = presentation().bounds;
    trackChange(*this, animations().bounds, shown, bounds != bounds_);
    Size oldSize = bounds_.size;
    bounds_ = bounds;
    // Only a change of size autoresizes subviews and requests layout; a change of origin alone
    // just redraws.
    if (oldSize != bounds_.size) {
        resizeSubviews(oldSize);
        setNeedsLayout();
        if (contentMode_ == ContentMode::Redraw) {
            setNeedsDisplay();
        }
    }
    invalidateDisplay();
}

void View::setCenter(Point center) {
    Point shown = presentation().center;
    trackChange(*this, animations().center, shown, center != center_);
    center_ = center;
    invalidateDisplay();
}

void View::setTransform(const AffineTransform& transform) {
    AffineTransform shown = presentation().transform;
    trackChange(*this, animations().transform, shown, transform != transform_);
    transform_ = transform;
    invalidateDisplay();
}

// Maps the view's bounds coordinates to its superview's: the bounds center moves to the origin,
// the transform applies, then everything moves to center_. Example: bounds (0,0,100,50) and center
// (60,45) with identity map (0,0) to (10,20).
AffineTransform View::transformToSuperview() const {
    AffineTransform m = AffineTransform::translation(-bounds_.origin.x - bounds_.size.width / 2,
                                                     -bounds_.origin.y - bounds_.size.height / 2);
    if (!transform_.isIdentity()) {
        m = m.concat(transform_);
    }
    return m.concat(AffineTransform::translation(center_.x, center_.y));
}

// ---- Looks ----

void View::setAlpha(double alpha) {
    double shown = presentation().alpha;
    trackChange(*this, animations().alpha, shown, alpha != alpha_);
    alpha_ = alpha;
    invalidateDisplay();
}

// Hidden is not animated and redraws only when it actually changes.
void View::setHidden(bool hidden) {
    if (hidden_ != hidden) {
        hidden_ = hidden;
        invalidateDisplay();
    }
}

void View::setBackgroundColor(const Color& color) {
    Color shown = presentation().backgroundColor;
    trackChange(*this, animations().backgroundColor, shown, color != backgroundColor_);
    backgroundColor_ = color;
    invalidateDisplay();
}

void View::setClipsToBounds(bool clips) {
    clipsToBounds_ = clips;
    invalidateDisplay();
}

void View::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    invalidateDisplay();
}

void View::setBorderWidth(double width) {
    borderWidth_ = width;
    invalidateDisplay();
}

void View::setBorderColor(const Color& color) {
    borderColor_ = color;
    invalidateDisplay();
}

void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

// Depth-first, with the view itself first and then subviews from back to front; the first match
// wins.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) {
        return shared_from_this();
    }
    for (const auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

// ---- The tree ----

const View* View::root() const {
    // Walks superview links to the top; a view with no superview is its own root.
    const View* v = this;
    while (auto s = v->superview_.lock()) {
        v = s.get();
    }
    return v;
}

// Non-null only when the root of the tree is a Window.
std::shared_ptr<Window> View::window() const {
    const View* r = root();
    auto* w = dynamic_cast<const Window*>(r);
    if (!w) {
        return nullptr;
    }
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(w->shared_from_this()));
}

// A view counts as its own descendant.
bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v;) {
        if (v == view) {
            return true;
        }
        auto s = v->superview_.lock();
        v = s.get();
    }
    return false;
}

// A view that is already a subview is only brought to the front, with no move notifications.
void View::addSubview(const std::shared_ptr<View>& view) {
    if (view && view->superview_.lock().get() == this) {
        bringSubviewToFront(view);
        return;
    }
    attachSubview(view, subviews_.size());
}

// The index is clamped to the end. Reordering an existing subview sends no notifications.
void View::insertSubview(const std::shared_ptr<View>& view, std::size_t atIndex) {
    if (view && view->superview_.lock().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        subviews_.insert(subviews_.begin() + std::min(atIndex, subviews_.size()), view);
        invalidateDisplay();
        return;
    }
    attachSubview(view, atIndex);
}

// Example: with [A,B,C], C below B keeps index 1 and gives [A,C,B]. A below C drops the index from
// 2 to 1, because removing A shifts C, and gives [B,A,C]. An unknown sibling falls back to
// addSubview.
void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& belowSubview) {
    auto it = std::find(subviews_.begin(), subviews_.end(), belowSubview);
    if (it == subviews_.end()) {
        addSubview(view);
        return;
    }
    std::size_t index = it - subviews_.begin();
    if (view && view->superview_.lock().get() == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        if (static_cast<std::size_t>(own - subviews_.begin()) < index) {
            --index;
        }
    }
    insertSubview(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& aboveSubview) {
    auto it = std::find(subviews_.begin(), subviews_.end(), aboveSubview);
    if (it == subviews_.end()) {
        addSubview(view);
        return;
    }
    // One past the sibling; the same correction applies when the view moves forward from an
    // earlier slot.
    std::size_t index = it - subviews_.begin() + 1;
    if (view && view->superview_.lock().get() == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        if (static_cast<std::size_t>(own - subviews_.begin()) < index) {
            --index;
        }
    }
    insertSubview(view, index);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) {
        return;
    }
    subviews_.erase(it);
    subviews_.push_back(view);
    invalidateDisplay();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) {
        return;
    }
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
    invalidateDisplay();
}

// Throws out_of_range rather than clamping.
void View::exchangeSubviewAtIndex(std::size_t index, std::size_t withSubviewAtIndex) {
    if (index >= subviews_.size() || withSubviewAtIndex >= subviews_.size()) {
        throw std::out_of_range("exchangeSubviewAtIndex: index outside the subviews");
    }
    std::swap(subviews_[index], subviews_[withSubviewAtIndex]);
    invalidateDisplay();
}

void View::notifyWillMoveToWindow(View& view, Window* newWindow) {
    view.willMoveToWindow(newWindow);
    // Walks a copy because notification handlers may change the subviews.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews_)) {
        notifyWillMoveToWindow(*sub, newWindow);
    }
}

void View::notifyDidMoveToWindow(View& view) {
    view.didMoveToWindow();
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews_)) {
        notifyDidMoveToWindow(*sub);
    }
}

// A null view, the view itself or an ancestor throws before any notification is sent. Order:
// willMoveToSuperview, willMoveToWindow for the whole subtree, removal from the old parent,
// insertion, link, cleanup for a window left behind, didMoveToSuperview, didMoveToWindow,
// didAddSubview.
void View::attachSubview(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view || view.get() == this) {
        throw std::invalid_argument("a view cannot be its own subview");
    }
    if (isDescendantOfView(view.get())) {
        throw std::invalid_argument("a view cannot become a subview of its own descendant");
    }
    auto newWindow = window();
    auto oldWindow = view->window();
    // Moving between parents in the same window sends no window notifications.
    bool windowChanges = newWindow != oldWindow;
    view->willMoveToSuperview(this);
    if (windowChanges) {
        notifyWillMoveToWindow(*view, newWindow.get());
    }
    if (auto old = view->superview()) {
        old->willRemoveSubview(view.get());
        old->subviews_.erase(std::find(old->subviews_.begin(), old->subviews_.end(), view));
        old->invalidateDisplay();
    }
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = weak_from_this();
    // Runs after the view is linked into its new parent, so a first responder that leaves the old
    // window is cleared there.
    if (windowChanges && oldWindow) {
        view->subtreeLeftWindow(*oldWindow);
    }
    view->didMoveToSuperview();
    if (windowChanges) {
        notifyDidMoveToWindow(*view);
    }
    didAddSubview(view.get());
    view->setNeedsLayout();
    view->invalidateDisplay();
}

// The self reference keeps the view alive after its parent drops it from subviews_.
void View::removeFromSuperview() {
    auto super = superview();
    if (!super) {
        return;
    }
    auto self = shared_from_this();
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow) {
        notifyWillMoveToWindow(*this, nullptr);
    }
    super->willRemoveSubview(this);
    super->subviews_.erase(std::find(super->subviews_.begin(), super->subviews_.end(), self));
    superview_.reset();
    if (oldWindow) {
        subtreeLeftWindow(*oldWindow);
    }
    didMoveToSuperview();
    if (oldWindow) {
        notifyDidMoveToWindow(*this);
    }
    super->invalidateDisplay();
}

// weak_from_this is empty inside a constructor, so subviews and recognisers added there have no
// owner link. This fills in the links left unset and leaves alone those already linked to another
// view.
void View::linkWhatTheConstructorAdded() {
    for (const auto& sub : subviews_) {
        if (!sub->superview_.lock()) {
            sub->superview_ = weak_from_this();
        }
    }
    for (const auto& recognizer : recognizers_) {
        if (!recognizer->view_.lock()) {
            recognizer->view_ = weak_from_this();
        }
    }
}

// Every view in the subtree loses its running animations.
void View::subtreeLeftWindow(Window& oldWindow) {
    interruptAllAnimations();
    // Cleared through the window directly, so canResignFirstResponder cannot refuse.
    if (oldWindow.firstResponder().get() == this) {
        // A view that leaves the screen cannot keep the keys, whatever it says.
        oldWindow.setFirstResponder(nullptr);
        didResignFirstResponder();
    }
    for (const auto& sub : subviews_) {
        sub->subtreeLeftWindow(oldWindow);
    }
}

// ---- Resizing and layout ----

void View::resizeSubviews(Size oldSize) {
    // Walks a copy because autoresizing can cause handlers to change the subviews.
    if (!autoresizesSubviews_) {
        return;
    }
    for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
        sub->autoresize(oldSize, bounds_.size);
    }
}

namespace {

// Shares the change of the superview's length among the flexible parts of
// one axis (leading margin, size, trailing margin) in proportion to them.
// Margins keep their sign: a view that overhangs a superview shrunk below
// its size (a page drawn as a thumbnail) comes back to its place when the
// superview grows back, instead of drifting a little at every round trip.
void resizeAxis(double& origin, double& length, double oldSuper, double newSuper, bool flexLead,
                bool flexSize, bool flexTrail) {
    // Example: super width 100 grows to 200, and a view at x 10 with width 50 is flexible in all
    // three parts. lead 10, size 50 and trail 40 give a total of 100, so a delta of 100 puts the
    // origin at 20 and the width at 100, leaving a trail of 80.
    double delta = newSuper - oldSuper;
    int flexible = int(flexLead) + int(flexSize) + int(flexTrail);
    if (delta == 0 || flexible == 0) {
        return;
    }
    double lead = flexLead ? origin : 0;
    double size = flexSize ? std::max(0.0, length) : 0;
    // trail is negative when the view overhangs the superview, and it keeps that sign in the
    // total.
    double trail = flexTrail ? oldSuper - origin - length : 0;
    double total = lead + size + trail;
    double leadShare, sizeShare;
    // With nothing to share proportionally, the delta is split evenly among the flexible parts.
    if (std::abs(total) > 1e-9) {
        leadShare = delta * lead / total;
        sizeShare = delta * size / total;
    } else {
        leadShare = flexLead ? delta / flexible : 0;
        sizeShare = flexSize ? delta / flexible : 0;
    }
    origin += leadShare;
    // The width or height is never set below zero.
    length = std::max(0.0, length + sizeShare);
}

} // namespace

// place remembers where a chain of resizes started (frame, superSize) and where the last one left
// the view (left, leftSuperSize). While the view is still there under the same mask, each resize
// works from the start. Example: width 100 in a super of 100, flexible width only, shrinks to 0
// and grows back to exactly 100.
void View::autoresize(Size oldSuperSize, Size newSuperSize) {
    const unsigned m = autoresizingMask_;
    if (m == AutoresizingNone) {
        return;
    }
    const Rect f = frame();
    // Step by step, a superview that leaves no margin (a picture as high as
    // the page's thumbnail) would lose where the view was; so a view that
    // nobody moved since is resized from where it was put.
    auto& place = autoresizePlace_;
    // If someone moved the view, the old super size differs, or the mask changed, the chain
    // restarts from the current frame.
    if (!place || place->left != f || place->leftSuperSize != oldSuperSize || place->mask != m) {
        place = AutoresizePlace{f, oldSuperSize, m, f, oldSuperSize};
    }
    const Rect from = place->frame;
    double x = from.origin.x, y = from.origin.y, w = from.size.width, h = from.size.height;
    resizeAxis(x, w, place->superSize.width, newSuperSize.width, m & AutoresizingFlexibleLeftMargin,
               m & AutoresizingFlexibleWidth, m & AutoresizingFlexibleRightMargin);
    resizeAxis(y, h, place->superSize.height, newSuperSize.height, m & AutoresizingFlexibleTopMargin,
               m & AutoresizingFlexibleHeight, m & AutoresizingFlexibleBottomMargin);
    const Rect next(x, y, w, h);
    if (next != f) {
        setFrame(next);
    }
    // Records the frame as it actually came out of setFrame, so the next call can tell whether
    // anyone moved the view in between.
    place->left = frame();
    place->leftSuperSize = newSuperSize;
}

// Outside a window only the flag is set; the next layoutIfNeeded still honours it.
void View::setNeedsLayout() {
    needsLayout_ = true;
    if (auto w = window()) {
        w->scheduleLayout();
    }
}

// A parent lays out before its children, so children see the frames it has just set.
void View::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
        sub->layoutIfNeeded();
    }
}

// The default reports the current size, so sizeToFit keeps the frame unchanged.
Size View::sizeThatFits(Size) const {
    return bounds_.size;
}

// Keeps the frame origin and takes the size from sizeThatFits.
void View::sizeToFit() {
    Rect f = frame();
    setFrame(Rect(f.origin, sizeThatFits(f.size)));
}

// ---- Drawing ----

void View::setNeedsDisplay() {
    invalidateDisplay();
}

// The whole view is redrawn regardless of the rectangle.
void View::setNeedsDisplayInRect(const Rect&) {
    setNeedsDisplay();
}

void View::drawRect(GraphicsContext&, const Rect&) {}

void View::renderInContext(GraphicsContext& context) const {
    ViewRenderer::render(*this, context, ViewRenderer::Values::Model, RunLoop::mainNow());
}

// Does nothing while the tree is not rooted in a window.
void View::invalidateDisplay() const {
    const View* r = root();
    if (auto* w = dynamic_cast<const Window*>(r)) {
        const_cast<Window*>(w)->requestDisplay();
    }
}

// ---- Touches ----

bool View::isInteractionBlockedByAnimation(double now) const {
    if (ViewTransition::activeFor(*this, now)) {
        return true; // a turning view takes no touches
    }
    if (!animations_) {
        return false;
    }
    bool blocked = false;
    // Any group still running that disallows interaction blocks touches for the whole view.
    animations_->forEachGroup([&](const std::shared_ptr<AnimationGroup>& g) {
        if (!g->allowsUserInteraction() && !g->isDone() && now < g->endTime()) {
            blocked = true;
        }
    });
    return blocked;
}

// point is in this view's bounds coordinates.
std::shared_ptr<View> View::hitTest(Point point, const Event* event) {
    // Hidden, disabled, nearly transparent or animating views take no touches, and neither do
    // their subviews.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 ||
        isInteractionBlockedByAnimation(RunLoop::mainNow())) {
        return nullptr;
    }
    if (!pointInside(point, event)) {
        return nullptr;
    }
    // The frontmost subview (last in the list) is tried first, with the point mapped into its
    // coordinates.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        // A transform that cannot be inverted, such as a zero scale, makes that subview
        // unreachable.
        auto inverse = (*it)->transformToSuperview().inverted();
        if (!inverse) {
            continue;
        }
        if (auto hit = (*it)->hitTest(inverse->apply(point), event)) {
            return hit;
        }
    }
    return shared_from_this();
}

bool View::pointInside(Point point, const Event*) const {
    return bounds_.contains(point);
}

// An owning controller comes before the superview in the responder chain.
std::shared_ptr<Responder> View::nextResponder() const {
    if (auto controller = owningController_.lock()) {
        return controller;
    }
    return superview();
}

bool View::becomeFirstResponder() {
    auto w = window();
    if (!w || !canBecomeFirstResponder()) {
        return false;
    }
    auto current = w->firstResponder();
    if (current.get() == this) {
        return true;
    }
    // The current responder can refuse to resign, which leaves it in place; the handover calls
    // bracket that attempt for the window.
    if (current) {
        w->beginResponderHandover();
        const bool resigned = current->resignFirstResponder();
        w->endResponderHandover();
        if (!resigned) {
            return false;
        }
    }
    w->setFirstResponder(shared_from_this());
    didBecomeFirstResponder();
    return true;
}

// Resigning a view that is not first responder counts as success.
bool View::resignFirstResponder() {
    auto w = window();
    if (!w || w->firstResponder().get() != this) {
        return true;
    }
    if (!canResignFirstResponder()) {
        return false;
    }
    w->setFirstResponder(nullptr);
    didResignFirstResponder();
    return true;
}

// Applies only when the first responder is this view or one of its descendants. With force, a
// refusal is overridden by clearing the responder and calling didResignFirstResponder directly.
bool View::endEditing(bool force) {
    auto w = window();
    auto current = w ? w->firstResponder() : nullptr;
    if (!current || !current->isDescendantOfView(this)) {
        return true;
    }
    if (current->resignFirstResponder()) {
        return true;
    }
    if (!force) {
        return false;
    }
    w->setFirstResponder(nullptr);
    current->didResignFirstResponder();
    return true;
}

bool View::isFirstResponder() const {
    auto w = window();
    return w && w->firstResponder().get() == this;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) {
        return;
    }
    // A recogniser belongs to one view; it is taken from its old view first.
    if (auto old = recognizer->view(); old && old.get() != this) {
        old->removeGestureRecognizer(recognizer);
    }
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizers_.push_back(recognizer);
    }
    // Inside a constructor this link is empty until linkWhatTheConstructorAdded runs.
    recognizer->view_ = weak_from_this();
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) {
        return;
    }
    recognizers_.erase(it);
    recognizer->view_.reset();
}

// ---- Conversion ----

AffineTransform View::transformToRoot() const {
    // Chains transformToSuperview up to, but not including, the root, so the result maps into the
    // root's bounds coordinates.
    AffineTransform m;
    for (const View* v = this;;) {
        auto super = v->superview_.lock();
        if (!super) {
            break;
        }
        m = m.concat(v->transformToSuperview());
        v = super.get();
    }
    return m;
}

// A null target means root coordinates. A target whose transform cannot be inverted also leaves
// the point in root coordinates.
Point View::convertPointToView(Point point, const View* view) const {
    Point inRoot = transformToRoot().apply(point);
    if (!view) {
        return inRoot;
    }
    auto inverse = view->transformToRoot().inverted();
    return inverse ? inverse->apply(inRoot) : inRoot;
}

// A null source means the point is already in root coordinates.
Point View::convertPointFromView(Point point, const View* view) const {
    Point inRoot = view ? view->transformToRoot().apply(point) : point;
    auto inverse = transformToRoot().inverted();
    return inverse ? inverse->apply(inRoot) : inRoot;
}

// Works like point conversion, but the rect goes through one combined matrix.
Rect View::convertRectToView(const Rect& rect, const View* view) const {
    AffineTransform m = transformToRoot();
    if (view) {
        if (auto inverse = view->transformToRoot().inverted()) {
            m = m.concat(*inverse);
        }
    }
    return m.apply(rect);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    AffineTransform m = view ? view->transformToRoot() : AffineTransform();
    if (auto inverse = transformToRoot().inverted()) {
        m = m.concat(*inverse);
    }
    return m.apply(rect);
}

// ---- Animation ----

void View::animate(double duration, const std::function<void()>& animations, AnimationCompletion completion) {
    animate(duration, 0, AnimationOptions{}, animations, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options,
                   const std::function<void()>& animations, AnimationCompletion completion) {
    ViewAnimator::begin(duration, delay, options, std::move(completion));
    // The block is committed even when animations throws, so begin and commit stay paired for
    // ViewAnimator.
    try {
        if (animations) {
            animations();
        }
    } catch (...) {
        ViewAnimator::commit();
        throw;
    }
    ViewAnimator::commit();
}

// The disabled region is closed even on a throw, for the same pairing.
void View::performWithoutAnimation(const std::function<void()>& changes) {
    ViewAnimator::beginDisabled();
    try {
        changes();
    } catch (...) {
        ViewAnimator::endDisabled();
        throw;
    }
    ViewAnimator::endDisabled();
}

void View::setAnimationsEnabled(bool enabled) {
    ViewAnimator::setEnabled(enabled);
}

bool View::areAnimationsEnabled() {
    return ViewAnimator::enabled();
}

// Opens a block with 0.2 s duration, no delay and no completion; the setters below adjust it until
// commitAnimations.
void View::beginAnimations() {
    ViewAnimator::begin(0.2, 0, AnimationOptions{}, nullptr);
}

void View::setAnimationDuration(double duration) {
    ViewAnimator::setDuration(duration);
}

void View::setAnimationDelay(double delay) {
    ViewAnimator::setDelay(delay);
}

void View::setAnimationCurve(AnimationCurve curve) {
    ViewAnimator::setCurve(curve);
}

void View::setAnimationDidStop(AnimationCompletion handler) {
    ViewAnimator::setCompletion(std::move(handler));
}

void View::setAnimationTransition(AnimationTransition transition, const std::shared_ptr<View>& forView,
                                  bool) {
    ViewTransition::begin(transition, forView);
}

void View::commitAnimations() {
    ViewAnimator::commit();
}

// The values set last, ignoring any animation in flight.
PresentationValues View::modelValues() const {
    return PresentationValues{center_, bounds_, transform_, alpha_, backgroundColor_};
}

// Each animated property blends from its track's start to the current model value by its own
// group's progress. Because the target is the model value, a later change in the same block
// retargets without restarting.
PresentationValues View::presentationValues(double now) const {
    PresentationValues v = modelValues();
    if (!animations_) {
        return v;
    }
    const Animations& a = *animations_;
    if (a.center) {
        v.center = interpolate(a.center->from, center_, a.center->group->progress(now));
    }
    if (a.bounds) {
        v.bounds = interpolate(a.bounds->from, bounds_, a.bounds->group->progress(now));
    }
    if (a.transform) {
        v.transform = interpolate(a.transform->from, transform_, a.transform->group->progress(now));
    }
    if (a.alpha) {
        v.alpha = interpolate(a.alpha->from, alpha_, a.alpha->group->progress(now));
    }
    if (a.backgroundColor) {
        v.backgroundColor =
            interpolate(a.backgroundColor->from, backgroundColor_, a.backgroundColor->group->progress(now));
    }
    return v;
}

PresentationValues View::presentation() const {
    return presentationValues(RunLoop::mainNow());
}

bool View::hasAnimations() const {
    return animations_ && !animations_->empty();
}

void View::removeAllAnimations() {
    interruptAllAnimations();
    invalidateDisplay();
}

// No redraw is requested here; removeAllAnimations adds one.
void View::interruptAllAnimations() {
    if (!animations_ || animations_->empty()) {
        return;
    }
    // The animations are taken out before the groups are told, so callbacks such as
    // dropAnimationsOfGroup find nothing and cannot change what is being walked.
    auto taken = std::move(animations_);
    taken->forEachGroup([](const std::shared_ptr<AnimationGroup>& g) { g->interrupted(); });
}

// Removes only the properties this group drives, leaving those of other groups, and does not call
// interrupted().
void View::dropAnimationsOfGroup(const AnimationGroup* group) {
    if (!animations_) {
        return;
    }
    Animations& a = *animations_;
    if (a.center && a.center->group.get() == group)
        a.center.reset();
    if (a.bounds && a.bounds->group.get() == group)
        a.bounds.reset();
    if (a.transform && a.transform->group.get() == group)
        a.transform.reset();
    if (a.alpha && a.alpha->group.get() == group)
        a.alpha.reset();
    if (a.backgroundColor && a.backgroundColor->group.get() == group)
        a.backgroundColor.reset();
}

} // namespace platform
