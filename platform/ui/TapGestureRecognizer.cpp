/*
 * Counts the fingers that come down and lift for each tap, and fails when too many fingers land,
 * any finger strays more than kAllowableMovement from where it began, or a tap ends with a finger
 * count other than touchesRequired_. Each finished tap clears the per-tap counters and start
 * points. Once tapsDone_ reaches tapsRequired_ the gesture is Recognized, and reset clears every
 * counter for the next attempt.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace platform {

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    if (fingersThisTap_ == 0) {
        liftedThisTap_ = 0;
        // A tap must not last too long.
        setStateAfter(kMaximumTapDuration, State::Failed);
    }
    // Fingers may land across several begin calls, so the running sum is checked; a third finger
    // on a two-finger tap fails at once.
    fingersThisTap_ += int(touches.size());
    if (fingersThisTap_ > touchesRequired_) {
        setState(State::Failed);
        return;
    }
    for (const auto& t : touches) {
        starts_.push_back({t.get(), t->windowLocation()});
    }
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        for (const auto& [touch, start] : starts_) {
            if (touch == t.get()) {
                Point p = t->windowLocation();
                if (std::hypot(p.x - start.x, p.y - start.y) > kAllowableMovement) {
                    setState(State::Failed);
                    return;
                }
            }
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    // Movement is checked on the lifting touches first, so a finger that strayed just before
    // lifting still fails the gesture.
    touchesMoved(touches, event);
    if (state() != State::Possible) {
        return;
    }
    liftedThisTap_ += int(touches.size());
    // With two fingers down, lifting one gives 1 < 2, so the tap waits for the other.
    if (liftedThisTap_ < fingersThisTap_) {
        return;
    }
    if (fingersThisTap_ != touchesRequired_) {
        setState(State::Failed);
        return;
    }
    ++tapsDone_;
    fingersThisTap_ = 0;
    starts_.clear();
    if (tapsDone_ >= tapsRequired_) {
        setState(State::Recognized);
        return;
    }
    // Wait for the next tap.
    setStateAfter(kMaximumTapInterval, State::Failed);
}

void TapGestureRecognizer::reset() {
    tapsDone_ = 0;
    fingersThisTap_ = 0;
    liftedThisTap_ = 0;
    starts_.clear();
}

} // namespace platform
