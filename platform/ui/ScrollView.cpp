/*
 * Scrolls content by moving the view's bounds origin: a pan drags it, and after release a
 * repeating main run-loop timer steps one of two motions until it settles. The motions are a
 * per-axis decay that turns into a spring past an edge, or a fixed-length eased animation used for
 * animated offsets and paging. A helper delegate and a touch-delay recogniser decide whether a
 * touch goes to the content or starts a drag. Offset changes made here go through applyOffset,
 * which refreshes the indicators during motion and tells didScroll, then the delegate. motion_ and
 * timer_ are shared state that startMotion, tick, finishMotion and stopMotion keep in step.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Below this speed (points per second) a release does not fling, and a
// deceleration ends.
constexpr double kMinimumVelocity = 20;
// A drag whose finger rested this long before lifting has no velocity.
constexpr double kVelocityStaleAfter = 0.1;
// Stiffness of the spring that pulls the content back inside (per second;
// critically damped).
constexpr double kSpringRate = 15;
// A flick projects the content this far in time when choosing a page.
constexpr double kPageProjection = 0.15;
// Indicator geometry in points: bar thickness, gap from the view's edges, shortest normal length,
// and shortest length while squashed by overscroll.
constexpr double kIndicatorThickness = 3;
constexpr double kIndicatorMargin = 2;
constexpr double kIndicatorMinimumLength = 36;
constexpr double kIndicatorSquashedLength = 7;

// Expects lo <= hi; if not, lo wins because max is applied last.
double clampTo(double v, double lo, double hi) {
    return std::max(lo, std::min(v, hi));
}

// How far content dragged `excess` points past an edge is shown past it: a
// stretch that grows ever more slowly, never beyond the visible length.
double rubberBand(double excess, double dimension) {
    // A zero or negative visible length allows no stretch at all.
    if (dimension <= 0) {
        return 0;
    }
    // Small excess shows at about 0.55 of its size and the stretch approaches dimension without
    // reaching it: with dimension 500 and excess 100, 100 × 0.55 / 500 = 0.11 and 1 − 1/1.11 ≈
    // 0.099, so about 49.5 points show.
    return (1 - 1 / (excess * 0.55 / dimension + 1)) * dimension;
}

// Cubic ease-out: t = 0.5 gives 1 − 0.125 = 0.875, so most of the distance is covered early.
double easeOut(double t) {
    t = clampTo(t, 0, 1);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

} // namespace

// One axis of a free motion: decay inside the limits, a spring outside them.
struct ScrollView::Axis {
    double position = 0;
    double velocity = 0;
    double min = 0;
    double max = 0;
    bool bounces = true;
    // While done is true, step does nothing; endDrag clears it only for an axis that moves or
    // rests outside its limits.
    bool done = true;

    void step(double dt) {
        if (done) {
            return;
        }
        // Negative below min, positive above max, zero inside the limits.
        const double excess = position < min ? position - min : position > max ? position - max : 0;
        if (excess == 0) {
            // Velocity falls by kDecelerationRate per millisecond, and position gains the exact
            // integral of that decay over dt. At 60 Hz, k ≈ 0.967, so a velocity of 1000 points/s
            // moves about 16.4 points in one frame.
            const double k = std::pow(kDecelerationRate, dt * 1000);
            position += velocity * (k - 1) / (1000 * std::log(kDecelerationRate));
            velocity *= k;
            // Crossed a limit during this step: without bouncing it stops on the limit; with
            // bouncing it keeps its velocity, and the spring branch takes over on the next step.
            if (position < min || position > max) {
                if (!bounces) {
                    position = clampTo(position, min, max);
                    velocity = 0;
                    done = true;
                }
                return;
            }
            if (std::abs(velocity) < kMinimumVelocity) {
                velocity = 0;
                // Rounding to a whole point is clamped again so it cannot leave the limits.
                position = std::round(position);
                position = clampTo(position, min, max);
                done = true;
            }
            return;
        }
        // The exact critically damped solution about the edge, x(t) = (a + b·t)·e^(−k·t), where a
        // is the displacement and b = v + k·a so that x'(0) = v; being closed-form, the result
        // does not depend on how dt is split into frames.
        const double edge = excess < 0 ? min : max;
        const double a = position - edge, b = velocity + kSpringRate * a;
        const double e = std::exp(-kSpringRate * dt);
        position = edge + (a + b * dt) * e;
        velocity = (b - kSpringRate * (a + b * dt)) * e;
        // Within half a point of the edge and slower than kMinimumVelocity, the axis snaps onto
        // the edge and stops.
        if (std::abs(position - edge) < 0.5 && std::abs(velocity) < kMinimumVelocity) {
            position = edge;
            velocity = 0;
            done = true;
        }
    }
};

// Answers the pan's questions for the scroll view, so that subclasses stay
// free to be recogniser delegates of their own.
class ScrollView::Helper : public GestureRecognizerDelegate {
public:
    explicit Helper(ScrollView* owner) : owner_(owner) {}
    // Called from ScrollView's destructor, so a helper that outlives the view answers no and never
    // touches it.
    void detach() { owner_ = nullptr; }

    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        return owner_ && owner_->panShouldBegin();
    }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch& touch) override {
        if (!owner_) {
            return false;
        }
        // Remembered for panShouldBegin, which needs the view under the finger.
        owner_->touchedView_ = touch.view();
        if (owner_->motion_ == Motion::Decelerating) {
            // A finger on moving content stops it where it is; unless a drag
            // follows, the deceleration counts as ended when it lifts.
            owner_->stopMotion();
            owner_->hideIndicatorsLater();
            owner_->decelerationStoppedByTouch_ = true;
        }
        return true;
    }

private:
    ScrollView* owner_;
};

// Holds a touch-down back from the content until the finger has rested for
// the delay or lifted; a drag that begins first cancels it unseen.
class ScrollView::ContentTouchDelay : public GestureRecognizer {
public:
    std::function<void()> lifted;

    // Only the touch-down is held back; touch-ups pass through and this recogniser never cancels
    // the content's touches. ScrollView switches delaysTouchesBegan on and off as its settings
    // change.
    ContentTouchDelay() {
        setCancelsTouchesInView(false);
        setDelaysTouchesBegan(true);
        setDelaysTouchesEnded(false);
    }

protected:
    void touchesBegan(const TouchSet&, const Event&) override {
        if (state() == State::Possible && delaysTouchesBegan()) {
            // Failing after the delay releases the held touch-down to the content.
            setStateAfter(kContentTouchDelay, State::Failed);
        }
    }
    void touchesEnded(const TouchSet&, const Event&) override { finish(); }
    void touchesCancelled(const TouchSet&, const Event&) override { finish(); }

private:
    // Failing when the finger lifts releases the held touch-down at once; lifted then lets the
    // view report a deceleration that a tap ended.
    void finish() {
        setState(State::Failed);
        if (lifted) {
            lifted();
        }
    }
};

ScrollView::ScrollView(const Rect& frame)
    : View(frame), x_(std::make_unique<Axis>()), y_(std::make_unique<Axis>()) {
    // Content outside the bounds, which is the visible window onto it, is not drawn.
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
}

ScrollView::~ScrollView() {
    if (helper_) {
        helper_->detach();
    }
    // Timers exist only on a main run loop, so cancelling them is skipped without one.
    if (RunLoop::hasMain()) {
        RunLoop::main().cancel(timer_);
        RunLoop::main().cancel(hideTimer_);
    }
}

// The recogniser callbacks capture only a weak pointer and do nothing once the view is gone.
void ScrollView::didCreate() {
    helper_ = std::make_shared<Helper>(this);
    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->setDelegate(helper_);
    std::weak_ptr<View> weak = weak_from_this();
    pan_->addAction([weak](GestureRecognizer& r) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) {
            self->handlePan(static_cast<PanGestureRecognizer&>(r));
        }
    });
    delay_ = std::make_shared<ContentTouchDelay>();
    delay_->lifted = [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        // Reported only when no drag followed the touch; beginDrag clears the flag otherwise.
        if (self && self->decelerationStoppedByTouch_ && !self->dragging_) {
            self->decelerationStoppedByTouch_ = false;
            if (auto d = self->delegate_.lock()) {
                d->scrollViewDidEndDecelerating(*self);
            }
        }
    };
    // Matches delay_ to delaysContentTouches_; setScrollEnabled and setDelaysContentTouches keep
    // it in step afterwards.
    delay_->setDelaysTouchesBegan(delaysContentTouches_);
    addGestureRecognizer(delay_);
    addGestureRecognizer(pan_);

    // Indicators start hidden and transparent, and become subviews only when showIndicators first
    // shows them.
    auto makeIndicator = [] {
        auto v = View::create();
        v->setBackgroundColor(Color::fromRGBA(0, 0, 0, 0.45));
        v->setCornerRadius(kIndicatorThickness / 2);
        v->setUserInteractionEnabled(false);
        v->setAlpha(0);
        v->setHidden(true);
        return v;
    };
    verticalIndicator_ = makeIndicator();
    horizontalIndicator_ = makeIndicator();
}

// ---- Offset, size, insets ----

void ScrollView::setContentOffset(Point offset) {
    // Unlike the animated overload, a running motion is left going; tick carries on from the new
    // offset.
    applyOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Runs before the equality check, so asking for the current offset still cancels a motion, and
    // no end callback follows.
    stopMotion();
    if (offset == contentOffset()) {
        return; // nothing moves, so no animation ends either
    }
    // Without a main run loop there is no timer to animate on, so the offset jumps.
    if (!animated || !RunLoop::hasMain()) {
        applyOffset(offset);
        return;
    }
    animateTo(offset, false);
}

void ScrollView::applyOffset(Point offset) {
    // Non-finite offsets are ignored, so they never reach the bounds.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        return;
    }
    const Rect b = bounds();
    if (b.origin == offset) {
        return;
    }
    setBounds(Rect(offset, b.size));
    setNeedsLayout();
    // At rest, visible indicators are refreshed by layoutSubviews instead, which setNeedsLayout
    // schedules.
    if (motion_ != Motion::None || dragging_) {
        updateIndicators();
    }
    // Keeps the view alive while didScroll and the delegate run, in case either drops the last
    // outside reference.
    auto keep = shared_from_this();
    didScroll();
    if (auto d = delegate_.lock()) {
        d->scrollViewDidScroll(*this);
    }
}

void ScrollView::setContentSize(Size size) {
    if (contentSize_ == size) {
        return;
    }
    contentSize_ = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// If the content plus insets is shorter than the bounds, the maximum falls back to the minimum.
// Example: content height 1000, bottom inset 20 and bounds height 500 give 520.
Point ScrollView::maximumContentOffset() const {
    const Size b = bounds().size;
    Point lo = minimumContentOffset();
    return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampOffset(Point offset) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {clampTo(offset.x, lo.x, hi.x), clampTo(offset.y, lo.y, hi.y)};
}

bool ScrollView::canScrollX() const {
    // Also true when alwaysBounce is set, so short content can still be dragged and spring back.
    return alwaysBounceHorizontal_ ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool ScrollView::canScrollY() const {
    return alwaysBounceVertical_ ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

void ScrollView::scrollRectToVisible(const Rect& rectIn, bool animated) {
    // Null or empty rectangles do not scroll.
    if (rectIn.isNull() || rectIn.isEmpty()) {
        return;
    }
    const Rect r = rectIn.standardized();
    const Rect b = bounds();
    Point target = b.origin;
    // Example with origin 0 and length 500: a rect spanning 600–700 moves origin to 200; one
    // spanning 100–900 first moves it to 400, then back to 100 so its top shows.
    auto fit = [](double& origin, double length, double lo, double hi) {
        // The rectangle's far edge into view, then its near edge (which wins).
        if (hi > origin + length) {
            origin = hi - length;
        }
        if (lo < origin) {
            origin = lo;
        }
    };
    fit(target.x, b.size.width, r.minX(), r.maxX());
    fit(target.y, b.size.height, r.minY(), r.maxY());
    // The fitted offset is clamped so the content never rests past its limits.
    target = clampOffset(target);
    if (target != b.origin) {
        setContentOffset(target, animated);
    }
}

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
    // Touch-down is delayed only while a drag can actually begin.
    delay_->setDelaysTouchesBegan(enabled && delaysContentTouches_);
}

void ScrollView::setDelaysContentTouches(bool delays) {
    delaysContentTouches_ = delays;
    delay_->setDelaysTouchesBegan(scrollEnabled_ && delays);
}

bool ScrollView::touchesShouldCancelInContentView(View& view) {
    // Overridable; by default a drag cannot take a touch away from a Control.
    return dynamic_cast<Control*>(&view) == nullptr;
}

bool ScrollView::isTracking() const {
    return pan_->numberOfTouches() > 0;
}

// ---- Dragging ----

bool ScrollView::panShouldBegin() {
    // A drag needs scrolling enabled and content that can move on at least one axis.
    if (!scrollEnabled_ || !(canScrollX() || canScrollY())) {
        return false;
    }
    auto touched = touchedView_.lock();
    // The content already has the touch when nothing was delayed, or the delay ran out and
    // released it.
    const bool contentHasTouch =
        !delay_->delaysTouchesBegan() || delay_->state() == GestureRecognizer::State::Failed;
    if (touched && touched.get() != this && contentHasTouch) {
        // Taking over then cancels the content's touch, so both the view's setting and
        // touchesShouldCancelInContentView must allow it. A touch still held back, or on the
        // scroll view itself, never blocks the drag.
        return canCancelContentTouches_ && touchesShouldCancelInContentView(*touched);
    }
    return true;
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    switch (pan.state()) {
    case GestureRecognizer::State::Began: {
        // The content follows only the movement past the pan's threshold, so it
        // does not jump as the drag starts; but that movement is kept, or a
        // swipe whose motion came in one late event would not move it at all.
        const Point w = pan.translationInView(nullptr);
        // Length in window coordinates, the space the threshold is compared in. A finger 1.5 ×
        // kHysteresis away keeps (1.5 − 1)/1.5 = one third of its translation.
        const double length = std::hypot(w.x, w.y);
        const double past = length > PanGestureRecognizer::kHysteresis
                                ? (length - PanGestureRecognizer::kHysteresis) / length
                                : 0;
        const Point t = pan.translationInView(this);
        pan.setTranslation(Point{t.x * past, t.y * past}, this);
        beginDrag();
        dragTo(pan.translationInView(this));
        break;
    }
    case GestureRecognizer::State::Changed:
        if (dragging_) {
            dragTo(pan.translationInView(this));
        }
        break;
    case GestureRecognizer::State::Ended: {
        const double now = RunLoop::mainNow();
        // A finger that rested longer than kVelocityStaleAfter before lifting releases with no
        // fling.
        endDrag(now - lastDragTime_ > kVelocityStaleAfter ? Point{} : dragVelocity_);
        break;
    }
    default:
        // Cancelled or failed pans end with no velocity; the content still springs back if it is
        // past an edge.
        endDrag(Point{});
        break;
    }
}

void ScrollView::dragTo(Point t) {
    // An axis that cannot scroll stays at its drag-start offset.
    Point raw{canScrollX() ? dragStartOffset_.x - t.x : dragStartOffset_.x,
              canScrollY() ? dragStartOffset_.y - t.y : dragStartOffset_.y};
    const Point shown = rubberBanded(raw);
    const double now = RunLoop::mainNow();
    // Samples only when the clock advanced, so events at the same instant never divide by zero.
    // Velocity is measured on the rubber-banded offset actually shown.
    if (now > lastDragTime_) {
        const double dt = now - lastDragTime_;
        dragVelocity_ = {(shown.x - lastDragSample_.x) / dt, (shown.y - lastDragSample_.y) / dt};
        lastDragTime_ = now;
        lastDragSample_ = shown;
    }
    applyOffset(shown);
}

Point ScrollView::rubberBanded(Point raw) const {
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const Size b = bounds().size;
    auto axis = [this](double v, double lo, double hi, double dimension) {
        // Without bouncing, the drag stops hard at the limits.
        if (!bounces_) {
            return clampTo(v, lo, hi);
        }
        if (v < lo) {
            return lo - rubberBand(lo - v, dimension);
        }
        if (v > hi) {
            return hi + rubberBand(v - hi, dimension);
        }
        return v;
    };
    return {axis(raw.x, lo.x, hi.x, b.width), axis(raw.y, lo.y, hi.y, b.height)};
}

void ScrollView::beginDrag() {
    auto keep = shared_from_this();
    // Any motion stops first, so the drag starts from where the content currently stands.
    stopMotion();
    dragging_ = true;
    decelerationStoppedByTouch_ = false;
    dragStartOffset_ = contentOffset();
    lastDragSample_ = dragStartOffset_;
    lastDragTime_ = RunLoop::mainNow();
    dragVelocity_ = {};
    showIndicators();
    if (auto d = delegate_.lock()) {
        d->scrollViewWillBeginDragging(*this);
    }
}

void ScrollView::endDrag(Point velocity) {
    // A second end, such as a cancel after an end, is ignored.
    if (!dragging_) {
        return;
    }
    auto keep = shared_from_this();
    dragging_ = false;
    const Point offset = contentOffset();
    // Slow releases, and axes that cannot scroll, get no fling.
    if (!canScrollX() || std::abs(velocity.x) < kMinimumVelocity) {
        velocity.x = 0;
    }
    if (!canScrollY() || std::abs(velocity.y) < kMinimumVelocity) {
        velocity.y = 0;
    }
    Point target;
    bool willDecelerate;
    if (pagingEnabled_) {
        target = pageTarget(offset, velocity);
        willDecelerate = target != offset;
    } else {
        // It decelerates if it has velocity, or if it was released past an edge and must spring
        // back.
        willDecelerate = clampOffset(offset) != offset || velocity.x != 0 || velocity.y != 0;
    }
    if (auto d = delegate_.lock()) {
        d->scrollViewDidEndDragging(*this, willDecelerate);
    }
    // The delegate may have started a drag or a motion from its callback; that motion is kept and
    // nothing more starts here.
    if (!willDecelerate || motion_ != Motion::None || dragging_) {
        // Not moving on, or the delegate already moved the content itself.
        if (motion_ == Motion::None && !dragging_) {
            hideIndicatorsLater();
        }
        return;
    }
    if (auto d = delegate_.lock()) {
        d->scrollViewWillBeginDecelerating(*this);
    }
    if (pagingEnabled_) {
        // Paging settles with an eased animation that still reports as a deceleration.
        animateTo(target, true);
        return;
    }
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // An axis at rest inside its limits stays exactly where it is.
    auto axis = [this](double position, double velocity, double lo, double hi) {
        const bool resting = velocity == 0 && position >= lo && position <= hi;
        // The Axis fields are filled in declaration order, with done set from resting.
        return Axis{position, velocity, lo, hi, bounces_, resting};
    };
    *x_ = axis(offset.x, velocity.x, lo.x, hi.x);
    *y_ = axis(offset.y, velocity.y, lo.y, hi.y);
    // Both axes step on the shared timer until both are done.
    startMotion(Motion::Decelerating);
}

Point ScrollView::pageTarget(Point offset, Point velocity) const {
    const Size page = bounds().size;
    auto axis = [](double v, double start, double velocity, double pageLength, double lo, double hi) {
        // A zero-length page cannot be divided, so the offset is only clamped.
        if (pageLength <= 0) {
            return clampTo(v, lo, hi);
        }
        const double startPage = std::round(start / pageLength);
        // Example with width 320: a drag from 320 (page 1) released at 400 with velocity 800
        // projects 400 + 120 = 520, or 1.625 pages, and goes to page 2 at 640. With velocity −800,
        // 280 rounds to page 1.
        double p = std::round((v + velocity * kPageProjection) / pageLength);
        // A flick moves one page at most from where the drag began.
        p = clampTo(p, startPage - 1, startPage + 1);
        return clampTo(p * pageLength, lo, hi);
    };
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {axis(offset.x, dragStartOffset_.x, velocity.x, page.width, lo.x, hi.x),
            axis(offset.y, dragStartOffset_.y, velocity.y, page.height, lo.y, hi.y)};
}

// ---- Motion on the run loop ----

void ScrollView::animateTo(Point target, bool asDeceleration) {
    animationFrom_ = contentOffset();
    animationTo_ = target;
    // Decides which delegate callback finishMotion sends.
    animationIsDeceleration_ = asDeceleration;
    animationStart_ = RunLoop::main().now();
    startMotion(Motion::Animating);
}

void ScrollView::startMotion(Motion motion) {
    motion_ = motion;
    showIndicators();
    // Without a main run loop the motion ends at once: an animation jumps to its target, and a
    // deceleration stops where it is.
    if (!RunLoop::hasMain()) {
        finishMotion();
        return;
    }
    // Resets the tick clock so the first step measures time from now.
    lastTick_ = RunLoop::main().now();
    // A running timer is reused, so switching motions never stacks timers.
    if (timer_ == RunLoop::kNoTimer) {
        std::weak_ptr<View> weak = weak_from_this();
        timer_ = RunLoop::main().scheduleRepeating(kFrameInterval, [weak] {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) {
                self->tick();
            }
        });
    }
}

void ScrollView::stopMotion() {
    motion_ = Motion::None;
    if (timer_ != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(timer_);
    }
    timer_ = RunLoop::kNoTimer;
}

void ScrollView::tick() {
    auto keep = shared_from_this();
    const double now = RunLoop::main().now();
    const double dt = now - lastTick_;
    // With no time passed there is nothing to step.
    if (dt <= 0) {
        return;
    }
    lastTick_ = now;
    if (motion_ == Motion::Animating) {
        const double t = (now - animationStart_) / kAnimationDuration;
        const double p = easeOut(t);
        // Lets the check below tell whether applyOffset's callbacks restarted the animation.
        const double started = animationStart_;
        applyOffset({animationFrom_.x + (animationTo_.x - animationFrom_.x) * p,
                     animationFrom_.y + (animationTo_.y - animationFrom_.y) * p});
        // (didScroll may have started another animation meanwhile)
        if (t >= 1 && motion_ == Motion::Animating && animationStart_ == started) {
            finishMotion();
        }
        return;
    }
    // A timer with no motion to drive is cancelled.
    if (motion_ != Motion::Decelerating) {
        stopMotion();
        return;
    }
    // The offset may have been set meanwhile: go on from where it stands.
    const Point from = contentOffset();
    x_->position = from.x;
    y_->position = from.y;
    x_->step(dt);
    y_->step(dt);
    applyOffset({x_->position, y_->position});
    // Callbacks from applyOffset may have stopped or replaced the motion, so it is checked again.
    if (motion_ == Motion::Decelerating && x_->done && y_->done) {
        finishMotion();
    }
}

void ScrollView::finishMotion() {
    const Motion was = motion_;
    // A paging animation counts as a deceleration for the delegate.
    const bool deceleration = was == Motion::Decelerating || animationIsDeceleration_;
    if (was == Motion::Animating) {
        // Lands exactly on the target, which matters when no tick ran.
        applyOffset(animationTo_);
    }
    // Stops before the delegate is told, so a new motion started from its callback survives.
    stopMotion();
    hideIndicatorsLater();
    if (auto d = delegate_.lock()) {
        if (deceleration) {
            d->scrollViewDidEndDecelerating(*this);
        } else {
            d->scrollViewDidEndScrollingAnimation(*this);
        }
    }
}

// ---- Indicators ----

void ScrollView::flashScrollIndicators() {
    showIndicators();
    hideIndicatorsLater();
}

void ScrollView::showIndicators() {
    // Showing cancels any pending hide.
    if (hideTimer_ != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(hideTimer_);
    }
    hideTimer_ = RunLoop::kNoTimer;
    const Size b = bounds().size;
    // An indicator shows only along an axis whose content plus insets exceeds the bounds.
    const bool vertical = showsVertical_ && b.height > 0 &&
                          contentSize_.height + contentInset_.top + contentInset_.bottom > b.height;
    const bool horizontal = showsHorizontal_ && b.width > 0 &&
                            contentSize_.width + contentInset_.left + contentInset_.right > b.width;
    for (auto [indicator, shown] :
         {std::pair{verticalIndicator_, vertical}, {horizontalIndicator_, horizontal}}) {
        indicator->setHidden(!shown);
        if (!shown) {
            continue;
        }
        // Added again when it is not the topmost subview, so it stays above content added later.
        if (indicator->superview().get() != this || subviews().back() != indicator) {
            addSubview(indicator); // on top of the content
        }
        // A copy: clang 14 cannot capture a structured binding in a lambda.
        performWithoutAnimation([view = indicator] { view->setAlpha(1); });
    }
    updateIndicators();
}

void ScrollView::hideIndicatorsLater() {
    for (const auto& indicator : {verticalIndicator_, horizontalIndicator_}) {
        // Indicators already hidden or faded out are skipped.
        if (indicator->isHidden() || indicator->alpha() == 0) {
            continue;
        }
        AnimationOptions options;
        options.allowUserInteraction = true;
        // Fades alpha to zero while leaving touches allowed; the indicator stays in the view
        // hierarchy.
        animate(0.3, 0.25, options, [&] { indicator->setAlpha(0); });
    }
}

void ScrollView::updateIndicators() {
    const Rect b = bounds();
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    auto place = [](double offset, double lo, double hi, double visible, double content) {
        // Start and length along the axis, in the view's visible span.
        const double track = visible - 2 * kIndicatorMargin;
        // Length follows the visible share of the content: visible 500 and content 2000 give 125,
        // kept between kIndicatorMinimumLength and the track.
        double length = std::min(track, std::max(kIndicatorMinimumLength, visible * visible / content));
        double fraction = hi > lo ? (offset - lo) / (hi - lo) : 0;
        // Overscroll shortens the bar point for point: 60 points past an edge turn 125 into 65,
        // but never below kIndicatorSquashedLength.
        const double over = offset < lo ? lo - offset : offset > hi ? offset - hi : 0;
        length = std::max(kIndicatorSquashedLength, length - over);
        fraction = clampTo(fraction, 0, 1);
        // The start keeps the bar inside the margins at either end of the track.
        return std::pair{kIndicatorMargin + fraction * (track - length), length};
    };
    const double contentH = contentSize_.height + contentInset_.top + contentInset_.bottom;
    const double contentW = contentSize_.width + contentInset_.left + contentInset_.right;
    if (!verticalIndicator_->isHidden() && contentH > 0 && b.size.height > 0) {
        auto [start, length] = place(b.origin.y, lo.y, hi.y, b.size.height, contentH);
        // Placed in content coordinates, so adding the bounds' origin keeps it on the visible edge
        // as the content moves.
        verticalIndicator_->setFrame(Rect(b.maxX() - kIndicatorThickness - kIndicatorMargin,
                                          b.origin.y + start, kIndicatorThickness, length));
    }
    if (!horizontalIndicator_->isHidden() && contentW > 0 && b.size.width > 0) {
        auto [start, length] = place(b.origin.x, lo.x, hi.x, b.size.width, contentW);
        horizontalIndicator_->setFrame(Rect(b.origin.x + start,
                                            b.maxY() - kIndicatorThickness - kIndicatorMargin, length,
                                            kIndicatorThickness));
    }
}

void ScrollView::layoutSubviews() {
    // Keeps visible indicators right after bounds or content changes.
    if (!verticalIndicator_->isHidden() || !horizontalIndicator_->isHidden()) {
        updateIndicators();
    }
}

} // namespace platform
