/*
 * Measures the centroid of the current touches in window coordinates against start_, so the
 * translation is the centroid minus start_. When fingers arrive or leave, start_ is moved so the
 * translation does not jump. touchesMoved derives velocity from successive centroids and moves the
 * state from Possible to Began once the centroid has moved kHysteresis points, then to Changed on
 * each later move. Vectors are converted into a view's space by mapping two points and
 * subtracting, which cancels any offset.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Maps a window-space vector into a view's space (the linear part only).
Point vectorInView(Point v, const View* view) {
    if (!view) {
        return v;
    }
    // Mapping both the origin and v, then subtracting, keeps only scaling: a view merely offset by
    // (100, 50) returns the same vector.
    Point a = view->convertPointFromView({0, 0}, nullptr);
    Point b = view->convertPointFromView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

Point vectorFromView(Point v, const View* view) {
    if (!view) {
        return v;
    }
    Point a = view->convertPointToView({0, 0}, nullptr);
    Point b = view->convertPointToView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

} // namespace

Point PanGestureRecognizer::windowTranslation() const {
    Point c = centroid(touches(), nullptr);
    return {c.x - start_.x, c.y - start_.y};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    return vectorInView(windowTranslation(), view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    Point w = vectorFromView(translation, view);
    Point c = centroid(touches(), nullptr);
    start_ = {c.x - w.x, c.y - w.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    return vectorInView(velocity_, view);
}

void PanGestureRecognizer::rebase(const std::vector<std::shared_ptr<Touch>>& remaining) {
    if (remaining.empty()) {
        return;
    }
    // While still Possible, no translation is carried over, so the hysteresis is measured again
    // from the new centroid.
    Point kept = state() == State::Possible ? Point{} : windowTranslation();
    Point c = centroid(remaining, nullptr);
    start_ = {c.x - kept.x, c.y - kept.y};
    lastCentroid_ = c;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& began, const Event&) {
    int count = int(touches().size());
    // Too many fingers before the pan begins makes it fail; after it has begun, extra fingers
    // simply join the centroid.
    if (count > maximumTouches_ && state() == State::Possible) {
        setState(State::Failed);
        return;
    }
    // The translation so far is measured from the fingers before this one.
    std::vector<std::shared_ptr<Touch>> before;
    for (const auto& t : touches()) {
        if (!began.contains(t)) {
            before.push_back(t);
        }
    }
    // If the earlier fingers' centroid is (150, 100) with start_ at (100, 100), kept is (50, 0). A
    // new centroid of (170, 120) then gives start_ (120, 120), so the translation stays (50, 0).
    Point kept = before.empty() || state() == State::Possible ? Point{} : [&] {
        Point c = centroid(before, nullptr);
        return Point{c.x - start_.x, c.y - start_.y};
    }();
    Point c = centroid(touches(), nullptr);
    start_ = {c.x - kept.x, c.y - kept.y};
    lastCentroid_ = c;
    lastTime_ = now();
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    int count = int(touches().size());
    Point c = centroid(touches(), nullptr);
    double t = now();
    // Velocity is updated only when time advances, which avoids dividing by zero for events with
    // the same timestamp.
    if (t > lastTime_) {
        velocity_ = {(c.x - lastCentroid_.x) / (t - lastTime_), (c.y - lastCentroid_.y) / (t - lastTime_)};
        lastTime_ = t;
    }
    lastCentroid_ = c;
    // Outside the permitted finger count, the centroid and velocity are still tracked but the
    // state does not change.
    if (count < minimumTouches_ || count > maximumTouches_) {
        return;
    }
    if (state() == State::Possible) {
        Point tr = windowTranslation();
        if (std::hypot(tr.x, tr.y) >= kHysteresis) {
            setState(State::Began);
        }
        return;
    }
    setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    std::vector<std::shared_ptr<Touch>> remaining;
    for (const auto& t : touches()) {
        if (!ended.contains(t)) {
            remaining.push_back(t);
        }
    }
    if (state() == State::Possible) {
        if (remaining.empty()) {
            // Lifting every finger before moving kHysteresis points fails the pan.
            setState(State::Failed);
        } else {
            rebase(remaining);
        }
        return;
    }
    // Once the pan has begun, fewer fingers than the minimum end it; otherwise it continues from
    // the rebased start.
    if (int(remaining.size()) < minimumTouches_) {
        setState(State::Ended);
    } else {
        rebase(remaining);
    }
}

// Only the measurements are cleared; the finger limits are kept for the next gesture.
void PanGestureRecognizer::reset() {
    start_ = {};
    velocity_ = {};
    lastCentroid_ = {};
    lastTime_ = 0;
}

} // namespace platform
