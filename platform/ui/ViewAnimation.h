#pragma once
// View animation with the tablet platform's semantics: inside an animation
// block a property takes its final (model) value at once, and the view also
// records where it was shown (the presentation value) when the change came.
// The renderer interpolates between the two on the main run loop's clock, so
// tests move the mock clock instead of waiting. One AnimationGroup stands for
// one block: it ends on a run loop timer and then runs its completion once.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    AnimationCurve curve = AnimationCurve::EaseInOut;
    // Without it the animated views take no touches while the animation runs.
    bool allowUserInteraction = false;
};

using AnimationCompletion = std::function<void(bool finished)>;

class AnimationGroup : public std::enable_shared_from_this<AnimationGroup> {
public:
    AnimationGroup(double start, double delay, double duration, AnimationOptions options,
                   AnimationCompletion completion);
    ~AnimationGroup();

    // Eased progress from 0 to 1 at `now` (0 during the delay).
    double progress(double now) const;
    double endTime() const { return start_ + delay_ + duration_; }
    bool allowsUserInteraction() const { return options_.allowUserInteraction; }
    bool isDone() const { return done_; }

    // Groups that have started and not yet ended, in the whole process.
    static int runningCount();

    // For views: a property animation joined this group, or one was cut short
    // (superseded, or its view left its window or was destroyed).
    void added(const std::shared_ptr<View>& view);
    void interrupted();

private:
    friend class ViewAnimator;
    void schedule();
    void finish();
    void complete(bool finished);

    double start_;
    double delay_;
    double duration_;
    AnimationOptions options_;
    AnimationCompletion completion_;
    std::vector<std::weak_ptr<View>> views_;
    int live_ = 0;
    bool wasInterrupted_ = false;
    bool scheduled_ = false;
    bool done_ = false;
};

// The block stack and the global switch. Main thread only.
class ViewAnimator {
public:
    static void begin(double duration, double delay, AnimationOptions options,
                      AnimationCompletion completion);
    static void commit();
    // Changes the innermost open block (the older begin/commit interface).
    static void setDuration(double duration);
    static void setDelay(double delay);
    static void setCurve(AnimationCurve curve);
    static void setCompletion(AnimationCompletion completion);
    static bool isInBlock();

    static bool enabled();
    static void setEnabled(bool enabled);
    // performWithoutAnimation's scope; nests.
    static void beginDisabled();
    static void endDisabled();

    // The group a property change inside the current block joins, or null
    // when the change is not animated.
    static std::shared_ptr<AnimationGroup> groupForChange();
};

// Interpolation of the animatable value types; transforms are decomposed
// into translation, rotation, scale and shear so rotations stay rigid.
double interpolate(double from, double to, double t);
Point interpolate(Point from, Point to, double t);
Rect interpolate(const Rect& from, const Rect& to, double t);
Color interpolate(const Color& from, const Color& to, double t);
AffineTransform interpolate(const AffineTransform& from, const AffineTransform& to, double t);

} // namespace platform
