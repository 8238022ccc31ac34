#pragma once
// Gesture recognisers with the tablet platform's rules. A recogniser attached
// to a view sees the touches that begin on that view or its descendants
// before the views do. A discrete recogniser (tap, swipe) goes from possible
// to recognized or failed; a continuous one (long press, pinch, pan) through
// began, changed and ended (or cancelled). When one begins or is recognized
// it cancels the touches it holds in their views (cancelsTouchesInView) and
// makes the other possible recognisers on those touches fail, unless a
// delegate lets them recognise simultaneously. Once all of its touches have
// lifted a recogniser in an end state returns to possible.

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Event;
class TouchDispatcher;
class View;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizer;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&) {
        return false;
    }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using State = GestureRecognizerState;
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer();
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // Target and action: called on began, changed, ended (recognized) and
    // cancelled, only while the target lives. The action may take the
    // concrete recogniser type.
    template <typename T, typename R>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(R&)) {
        std::weak_ptr<T> weak = target;
        addAction([weak, action](GestureRecognizer& r) {
            if (auto t = weak.lock()) {
                if (auto* concrete = dynamic_cast<R*>(&r)) {
                    ((*t).*action)(*concrete);
                }
            }
        });
    }
    void addAction(Action action);
    void removeAllTargets();

    State state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled); // disabling cancels a gesture in progress

    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool value) { cancelsTouchesInView_ = value; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool value) { delaysTouchesBegan_ = value; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool value) { delaysTouchesEnded_ = value; }

    // This recogniser begins only after `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    void setDelegate(const std::weak_ptr<GestureRecognizerDelegate>& delegate) { delegate_ = delegate; }

    // The centroid of the held touches in `view` (null: window coordinates).
    Point locationInView(const View* view) const;
    Point locationInView(const std::shared_ptr<View>& view) const { return locationInView(view.get()); }
    std::size_t numberOfTouches() const { return touches_.size(); }
    Point locationOfTouch(std::size_t index, const View* view) const;

protected:
    // Subclasses follow the touches here and move the state with setState.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to possible: forget the gesture.
    virtual void reset() {}

    void setState(State state);
    double now() const;
    const std::vector<std::shared_ptr<Touch>>& touches() const { return touches_; }
    // Moves to `state` after `delay` seconds on the main loop, unless the
    // recogniser is reset, gets another timer or is gone by then.
    void setStateAfter(double delay, State state);
    void cancelTimer();
    static Point centroid(const std::vector<std::shared_ptr<Touch>>& touches, const View* view);

private:
    friend class TouchDispatcher;
    friend class View;

    bool isActive() const { return state_ == State::Began || state_ == State::Changed; }
    bool isTerminal() const {
        return state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed;
    }
    bool acceptsTouches() const { return enabled_ && (state_ == State::Possible || isActive()); }
    void trackTouch(const std::shared_ptr<Touch>& touch);
    void untrackTouch(const std::shared_ptr<Touch>& touch);
    bool tryToBegin(State target);
    void enterState(State state);
    void sendActions();
    void resetIfIdle();
    void doReset();
    void otherFailed(GestureRecognizer& other);
    void otherRecognized(GestureRecognizer& other);
    bool canRecognizeWith(GestureRecognizer& other);

    State state_ = State::Possible;
    std::weak_ptr<View> view_;
    std::weak_ptr<TouchDispatcher> dispatcher_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<Action> actions_;
    std::vector<std::shared_ptr<Touch>> touches_;
    // Every touch of the current gesture, lifted ones too (a double tap's
    // first tap), so that recognising cancels all of them in their views.
    std::vector<std::shared_ptr<Touch>> seen_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
    std::optional<State> pending_; // waiting for a required recogniser to fail
    RunLoop::TimerId timer_ = RunLoop::kNoTimer;
    std::uint64_t timerGeneration_ = 0;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
};

} // namespace platform
