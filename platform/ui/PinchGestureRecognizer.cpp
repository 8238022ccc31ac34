/*
 * Turns the distance between the first two touches into a scale. A reference distance and scale
 * are captured when the second finger lands, when setScale is called, or when fingers lift leaving
 * two or more down. Each move multiplies the reference scale by the distance over the reference
 * distance. Moves take the state from Possible to Began, then Changed; ending leaves it Failed or
 * Ended.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

namespace platform {

namespace {

// Between the first two of the fingers.
double spread(const std::vector<std::shared_ptr<Touch>>& t) {
    if (t.size() < 2) {
        return 0;
    }
    Point a = t[0]->windowLocation(), b = t[1]->windowLocation();
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

double PinchGestureRecognizer::distance() const {
    return spread(touches());
}

void PinchGestureRecognizer::restartFromHere() {
    referenceDistance_ = distance();
    referenceScale_ = scale_;
    lastTime_ = now();
}

void PinchGestureRecognizer::setScale(double scale) {
    scale_ = scale;
    restartFromHere();
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    if (touches().size() == 2) {
        restartFromHere();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (touches().size() < 2 || referenceDistance_ <= 0) {
        return;
    }
    double d = distance();
    // Until the gesture begins, the distance must move at least kHysteresis points from the
    // reference.
    if (state() == State::Possible && std::abs(d - referenceDistance_) < kHysteresis) {
        return;
    }
    // E.g. a reference of 100 points at scale 1, with the fingers now 150 apart: 1 × 150 / 100 =
    // 1.5.
    double next = referenceScale_ * d / referenceDistance_;
    double t = now();
    // Equal timestamps leave the velocity unchanged rather than divide by zero.
    if (t > lastTime_) {
        velocity_ = (next - scale_) / (t - lastTime_);
        lastTime_ = t;
    }
    scale_ = next;
    setState(state() == State::Possible ? State::Began : State::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    if (touches().size() - ended.size() >= 2) {
        // Another pair of fingers goes on from the scale reached, without a jump.
        std::vector<std::shared_ptr<Touch>> remaining;
        for (const auto& t : touches()) {
            if (!ended.contains(t)) {
                remaining.push_back(t);
            }
        }
        referenceDistance_ = spread(remaining);
        referenceScale_ = scale_;
        return;
    }
    setState(state() == State::Possible ? State::Failed : State::Ended);
}

void PinchGestureRecognizer::reset() {
    referenceDistance_ = 0;
    referenceScale_ = 1;
    scale_ = 1;
    velocity_ = 0;
}

} // namespace platform
