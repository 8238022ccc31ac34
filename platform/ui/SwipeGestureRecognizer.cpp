/*
 * Records the touches' centroid and the time when touches begin, and arms a timer to fail after
 * kMaximumDuration. Each move is judged only with exactly the required number of touches down;
 * once the centroid has travelled kMinimumDistance, the gesture is decided at once, as recognized
 * if the direction is allowed and straight enough, and failed otherwise. Lifting gives the last
 * position one more check.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace platform {

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    // More fingers than required fail at once; fewer are allowed while more may still land.
    if (int(touches().size()) > touchesRequired_) {
        setState(State::Failed);
        return;
    }
    // The start is reset on each touchesBegan, so a later finger restarts the measurement from the
    // new centroid.
    start_ = centroid(touches(), nullptr);
    startTime_ = now();
    setStateAfter(kMaximumDuration, State::Failed);
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (int(touches().size()) != touchesRequired_) {
        return;
    }
    Point c = centroid(touches(), nullptr);
    double dx = c.x - start_.x, dy = c.y - start_.y;
    double length = std::hypot(dx, dy);
    if (length < kMinimumDistance) {
        return;
    }
    unsigned along = std::abs(dx) >= std::abs(dy) ? (dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft)
                                                  : (dy > 0 ? SwipeDirectionDown : SwipeDirectionUp);
    double major = std::max(std::abs(dx), std::abs(dy));
    double minor = std::min(std::abs(dx), std::abs(dy));
    // tan 30° ≈ 0.577: dx 60 with dy 30 passes (30 ≤ 34.6), while dy 40 fails.
    bool straight = minor <= major * std::tan(30.0 * M_PI / 180.0);
    setState((direction_ & along) && straight ? State::Recognized : State::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet& ended, const Event& event) {
    touchesMoved(ended, event);
    setState(State::Failed);
}

} // namespace platform
