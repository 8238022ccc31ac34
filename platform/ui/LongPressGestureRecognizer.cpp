/*
 * Recognises a press held by the required number of fingers. Touch-down arms a timed change to
 * Began, and moving beyond allowableMovement before then fails the press. After that, moves report
 * Changed and a lift reports Ended.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

namespace platform {

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    int count = int(touches().size());
    // Any extra finger fails the gesture.
    if (count > touchesRequired_) {
        setState(State::Failed);
        return;
    }
    if (count == touchesRequired_) {
        start_ = locationInView(nullptr);
        setStateAfter(minimumPressDuration_, State::Began);
    }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (state() == State::Possible) {
        if (int(touches().size()) < touchesRequired_) {
            return; // measured from where all the fingers are down
        }
        Point p = locationInView(nullptr);
        if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
            setState(State::Failed);
        }
        return;
    }
    setState(State::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    // A lift before the time is up fails the press.
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

void LongPressGestureRecognizer::reset() {
    start_ = {};
}

} // namespace platform
