/*
 * Keeps a process-wide stack of animation blocks and one AnimationGroup per block that animates
 * anything. ViewAnimator::begin pushes a block, each property change asks groupForChange for the
 * innermost block's group (made on the first animated change), and commit pops the block and
 * schedules that group. Views report each property animation that joins or is cut short, and the
 * group ends on a main run loop timer at endTime, running its completion once with false if
 * anything was interrupted. A static counter tracks groups that are scheduled and not yet done.
 * The interpolate overloads blend values, with transforms decomposed first.
 */
#include "platform/ui/ViewAnimation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// Raised only in schedule when the group has live animations, and lowered once when that group
// becomes done (interrupted or finish) or is destroyed before either, so runningCount stays
// balanced.
int& runningGroups() {
    static int count = 0;
    return count;
}

// Maps linear progress to eased progress; at t = 0.25 EaseIn gives 0.0625, EaseOut 0.4375 and
// EaseInOut (smoothstep, also the result for any unlisted value) 0.15625.
double ease(AnimationCurve curve, double t) {
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return t * t;
    case AnimationCurve::EaseOut:
        return t * (2 - t);
    case AnimationCurve::EaseInOut:
        break;
    }
    return t * t * (3 - 2 * t);
}

// One open begin/commit; its completion is moved into the group when groupForChange makes it.
struct Block {
    double duration;
    double delay;
    AnimationOptions options;
    AnimationCompletion completion;
    std::shared_ptr<AnimationGroup> group; // made on the first animated change
};

struct AnimatorState {
    std::vector<Block> blocks;
    bool enabled = true;
    int disabledDepth = 0; // performWithoutAnimation nesting
};

AnimatorState& state() {
    static AnimatorState s;
    return s;
}

} // namespace

// Negative delay or duration is clamped to 0, so endTime is never before start.
AnimationGroup::AnimationGroup(double start, double delay, double duration, AnimationOptions options,
                               AnimationCompletion completion)
    : start_(start), delay_(std::max(0.0, delay)), duration_(std::max(0.0, duration)), options_(options),
      completion_(std::move(completion)) {}

// A group dropped while still counted as running gives its count back; its completion is not run.
AnimationGroup::~AnimationGroup() {
    if (scheduled_ && !done_) {
        --runningGroups();
    }
}

int AnimationGroup::runningCount() {
    return runningGroups();
}

// Example: start 10, delay 0.5, duration 2, now 11.5 gives t = 1, ratio 0.5, and EaseInOut returns
// 0.5; a zero duration jumps straight to 1 once the delay has passed.
double AnimationGroup::progress(double now) const {
    double t = now - start_ - delay_;
    if (t <= 0) {
        return 0;
    }
    if (duration_ <= 0 || t >= duration_) {
        return 1;
    }
    return ease(options_.curve, t / duration_);
}

// live_ counts every joining animation, but each view is stored once (compared through its locked
// weak pointer), so finish visits it once.
void AnimationGroup::added(const std::shared_ptr<View>& view) {
    ++live_;
    for (const auto& weak : views_) {
        if (weak.lock() == view) {
            return;
        }
    }
    views_.push_back(view);
}

void AnimationGroup::interrupted() {
    wasInterrupted_ = true;
    // Returns while other animations of the group are live, after the group ended, or before
    // commit scheduled it; in that last case schedule sees live_ at 0 and posts the completion
    // with false.
    if (--live_ > 0 || done_ || !scheduled_) {
        return;
    }
    // Completions run from the loop, never inside the setter that cut the
    // animation short.
    done_ = true;
    // Balances the increment made in schedule.
    --runningGroups();
    if (completion_ && RunLoop::hasMain()) {
        RunLoop::main().post([completion = std::move(completion_)] { completion(false); });
    }
    completion_ = nullptr;
}

// Called once, from commit. With live animations the group is counted and a timer fires at
// endTime; the timer holds a weak pointer, so a group destroyed first is simply skipped.
void AnimationGroup::schedule() {
    scheduled_ = true;
    if (live_ == 0) {
        // Nothing was animated: the completion still runs, on the next turn.
        done_ = true;
        if (completion_ && RunLoop::hasMain()) {
            bool finished = !wasInterrupted_;
            RunLoop::main().post([completion = std::move(completion_), finished] { completion(finished); });
        }
        completion_ = nullptr;
        return;
    }
    ++runningGroups();
    std::weak_ptr<AnimationGroup> weak = shared_from_this();
    RunLoop::main().callAfter(endTime() - RunLoop::mainNow(), [weak] {
        if (auto group = weak.lock()) {
            group->finish();
        }
    });
}

void AnimationGroup::finish() {
    if (done_) {
        return;
    }
    // Holds a reference so the group survives the calls into views, which remove their animations
    // of it.
    auto keepAlive = shared_from_this();
    for (const auto& weak : views_) {
        if (auto view = weak.lock()) {
            view->dropAnimationsOfGroup(this);
            view->invalidateDisplay();
        }
    }
    // Cleared so a later interrupted call finds done_ and returns without counting down again.
    live_ = 0;
    done_ = true;
    --runningGroups();
    complete(!wasInterrupted_);
}

void AnimationGroup::complete(bool finished) {
    if (auto completion = std::move(completion_)) {
        // A moved-from std::function is in an unspecified state, so it is reset explicitly.
        completion_ = nullptr;
        completion(finished);
    }
}

// Nested begins stack; the setters and groupForChange act on the innermost block.
void ViewAnimator::begin(double duration, double delay, AnimationOptions options,
                         AnimationCompletion completion) {
    state().blocks.push_back(Block{duration, delay, options, std::move(completion), nullptr});
}

// An unmatched commit is ignored. A block that animated nothing still reports finished, one turn
// later.
void ViewAnimator::commit() {
    auto& blocks = state().blocks;
    if (blocks.empty()) {
        return;
    }
    Block block = std::move(blocks.back());
    blocks.pop_back();
    if (block.group) {
        block.group->schedule();
        return;
    }
    if (block.completion && RunLoop::hasMain()) {
        RunLoop::main().post([completion = std::move(block.completion)] { completion(true); });
    }
}

void ViewAnimator::setDuration(double duration) {
    if (!state().blocks.empty()) {
        state().blocks.back().duration = duration;
    }
}

void ViewAnimator::setDelay(double delay) {
    if (!state().blocks.empty()) {
        state().blocks.back().delay = delay;
    }
}

void ViewAnimator::setCurve(AnimationCurve curve) {
    if (!state().blocks.empty()) {
        state().blocks.back().options.curve = curve;
    }
}

void ViewAnimator::setCompletion(AnimationCompletion completion) {
    if (state().blocks.empty()) {
        return;
    }
    Block& block = state().blocks.back();
    // Set after the first animated change, it belongs to the group already made.
    if (block.group) {
        block.group->completion_ = std::move(completion);
    } else {
        block.completion = std::move(completion);
    }
}

bool ViewAnimator::isInBlock() {
    return !state().blocks.empty();
}

bool ViewAnimator::enabled() {
    return state().enabled && state().disabledDepth == 0;
}

void ViewAnimator::setEnabled(bool enabled) {
    state().enabled = enabled;
}

void ViewAnimator::beginDisabled() {
    ++state().disabledDepth;
}

void ViewAnimator::endDisabled() {
    --state().disabledDepth;
}

// Example: begin(0, 0, ...) makes every change apply at once and yields no group. The group's
// start is the clock at the first animated change, not at begin, and later changes in the block
// share it.
std::shared_ptr<AnimationGroup> ViewAnimator::groupForChange() {
    auto& s = state();
    if (s.blocks.empty() || !enabled() || !RunLoop::hasMain()) {
        return nullptr;
    }
    Block& block = s.blocks.back();
    if (block.duration <= 0 && block.delay <= 0) {
        return nullptr;
    }
    if (!block.group) {
        block.group = std::make_shared<AnimationGroup>(RunLoop::mainNow(), block.delay, block.duration,
                                                       block.options, std::move(block.completion));
        block.completion = nullptr;
    }
    return block.group;
}

// t outside 0..1 extrapolates; from 10 to 20 at t = 0.25 gives 12.5.
double interpolate(double from, double to, double t) {
    return from + (to - from) * t;
}

Point interpolate(Point from, Point to, double t) {
    return {interpolate(from.x, to.x, t), interpolate(from.y, to.y, t)};
}

Rect interpolate(const Rect& from, const Rect& to, double t) {
    return Rect(interpolate(from.origin, to.origin, t),
                Size{interpolate(from.size.width, to.size.width, t),
                     interpolate(from.size.height, to.size.height, t)});
}

Color interpolate(const Color& from, const Color& to, double t) {
    return {interpolate(from.red, to.red, t), interpolate(from.green, to.green, t),
            interpolate(from.blue, to.blue, t), interpolate(from.alpha, to.alpha, t)};
}

namespace {

// translation · rotation · shear · scale, the usual 2D decomposition.
struct Decomposed {
    double tx, ty, angle, sx, sy, shear;
};

// sx is the first column's length and angle its direction; rotating the second column back gives
// shear and sy. Example a=0, b=2, c=-2, d=0 gives sx 2, angle pi/2, shear 0, sy 2. When sx is 0,
// angle and shear stay 0.
Decomposed decompose(const AffineTransform& m) {
    Decomposed d{m.tx, m.ty, 0, 0, 0, 0};
    d.sx = std::hypot(m.a, m.b);
    if (d.sx == 0) {
        d.sy = std::hypot(m.c, m.d);
        return d;
    }
    d.angle = std::atan2(m.b, m.a);
    double cs = m.a / d.sx, sn = m.b / d.sx;
    // Columns of the remaining upper-triangular part: [sx k; 0 sy].
    double k = cs * m.c + sn * m.d;
    d.sy = -sn * m.c + cs * m.d;
    d.shear = k;
    return d;
}

// Inverse of decompose: rebuilds the matrix from the rotated upper-triangular part.
AffineTransform compose(const Decomposed& d) {
    double cs = std::cos(d.angle), sn = std::sin(d.angle);
    // R · [sx k; 0 sy] in the column form x' = a x + c y.
    AffineTransform m;
    m.a = cs * d.sx;
    m.b = sn * d.sx;
    m.c = cs * d.shear - sn * d.sy;
    m.d = sn * d.shear + cs * d.sy;
    m.tx = d.tx;
    m.ty = d.ty;
    return m;
}

} // namespace

AffineTransform interpolate(const AffineTransform& from, const AffineTransform& to, double t) {
    // The endpoints are returned unchanged, avoiding the round trip through decomposition.
    if (t <= 0) {
        return from;
    }
    if (t >= 1) {
        return to;
    }
    Decomposed a = decompose(from), b = decompose(to);
    // The angle difference is wrapped into -pi..pi so rotation takes the shorter way; from 170 to
    // -170 degrees the raw -340 becomes +20.
    double delta = b.angle - a.angle;
    while (delta > std::numbers::pi) {
        delta -= 2 * std::numbers::pi;
    }
    while (delta < -std::numbers::pi) {
        delta += 2 * std::numbers::pi;
    }
    Decomposed r{interpolate(a.tx, b.tx, t), interpolate(a.ty, b.ty, t), a.angle + delta * t,
                 interpolate(a.sx, b.sx, t), interpolate(a.sy, b.sy, t), interpolate(a.shear, b.shear, t)};
    return compose(r);
}

} // namespace platform
