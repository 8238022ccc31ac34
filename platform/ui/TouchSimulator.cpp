/*
 * Drives a window's touch dispatch with synthetic fingers. Each finger takes the next number from
 * nextId_, and downFingers_ and locations_ record which fingers are down and where each was last,
 * so up and cancel lift them at that point. Gestures are sequences of down, step, move and up,
 * where step advances the caller's clock by stepInterval_ before each move or lift.
 */
#include "platform/ui/TouchSimulator.h"

#include "platform/ui/Window.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

TouchSimulator::TouchSimulator(std::shared_ptr<Window> window, Advance advance, double stepInterval)
    : window_(std::move(window)), advance_(std::move(advance)), stepInterval_(stepInterval) {}

// Without an advance callback, time does not move between events.
void TouchSimulator::step() {
    if (advance_) {
        advance_(stepInterval_);
    }
}

// Linear search. An unknown or already lifted finger throws invalid_argument, so release throws
// before anything is dispatched or erased.
Point TouchSimulator::lastLocation(int finger) const {
    for (const auto& [id, p] : locations_) {
        if (id == finger) {
            return p;
        }
    }
    throw std::invalid_argument("TouchSimulator: no such finger down");
}

// Identifiers count up from 1 and are never reused, so a new finger never collides with one lifted
// earlier.
std::vector<int> TouchSimulator::down(const std::vector<Point>& points) {
    std::vector<int> ids;
    std::vector<TouchInput> inputs;
    for (Point p : points) {
        int id = nextId_++;
        ids.push_back(id);
        inputs.push_back({id, p});
        downFingers_.push_back(id);
        locations_.push_back({id, p});
    }
    window_->dispatchTouches(TouchPhase::Began, inputs);
    return ids;
}

void TouchSimulator::move(const std::vector<int>& fingers, const std::vector<Point>& points) {
    std::vector<TouchInput> inputs;
    // Pairs fingers with points up to the shorter list; extra entries in either are dropped. A
    // finger that is not down is still sent to dispatch, but no location is recorded for it.
    for (std::size_t i = 0; i < fingers.size() && i < points.size(); ++i) {
        inputs.push_back({fingers[i], points[i]});
        for (auto& [id, p] : locations_) {
            if (id == fingers[i]) {
                p = points[i];
            }
        }
    }
    window_->dispatchTouches(TouchPhase::Moved, inputs);
}

void TouchSimulator::up(const std::vector<int>& fingers) {
    release(fingers, TouchPhase::Ended);
}

void TouchSimulator::cancel(const std::vector<int>& fingers) {
    release(fingers, TouchPhase::Cancelled);
}

// All locations are read before the bookkeeping is erased, and every finger goes out in one event.
void TouchSimulator::release(const std::vector<int>& fingers, TouchPhase phase) {
    std::vector<TouchInput> inputs;
    for (int f : fingers) {
        inputs.push_back({f, lastLocation(f)});
    }
    for (int f : fingers) {
        downFingers_.erase(std::remove(downFingers_.begin(), downFingers_.end(), f), downFingers_.end());
        locations_.erase(std::remove_if(locations_.begin(), locations_.end(),
                                        [f](const auto& entry) { return entry.first == f; }),
                         locations_.end());
    }
    window_->dispatchTouches(phase, inputs);
}

// Passes a copy because up erases from downFingers_ while it runs.
void TouchSimulator::liftAll() {
    if (!downFingers_.empty()) {
        up(std::vector<int>(downFingers_));
    }
}

// Example: count 2 sends down, step, up, a 0.1 s advance, then down, step, up, all at the same
// point.
void TouchSimulator::tap(Point point, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0 && advance_) {
            advance_(0.1);
        }
        int f = down(point);
        step();
        up(f);
    }
}

// Example: path (0,0) to (10,0) with stepsPerSegment 2 moves the finger to (5,0) and then (10,0),
// each after a step, then steps once more and lifts. A stepsPerSegment of 0 or less sends no
// moves.
void TouchSimulator::stroke(const std::vector<Point>& path, int stepsPerSegment) {
    if (path.empty()) {
        return;
    }
    int f = down(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        Point a = path[i - 1], b = path[i];
        for (int s = 1; s <= stepsPerSegment; ++s) {
            double t = double(s) / stepsPerSegment;
            step();
            move(f, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    step();
    up(f);
}

void TouchSimulator::longPress(Point point, double seconds) {
    int f = down(point);
    if (advance_) {
        advance_(seconds);
    }
    up(f);
}

// Example: center (100,100), 20 to 60 in 2 steps. The fingers go down at (90,100) and (110,100),
// move to (80,100) and (120,100) at distance 40, then to (70,100) and (130,100) at 60.
void TouchSimulator::pinch(Point center, double fromDistance, double toDistance, int steps, bool lift) {
    auto fingers = down({{center.x - fromDistance / 2, center.y}, {center.x + fromDistance / 2, center.y}});
    for (int s = 1; s <= steps; ++s) {
        double d = fromDistance + (toDistance - fromDistance) * s / steps;
        step();
        move(fingers, {{center.x - d / 2, center.y}, {center.x + d / 2, center.y}});
    }
    if (lift) {
        step();
        up(fingers);
    }
}

// Every finger is offset by the same fraction of by at each step, so the fingers keep their
// spacing.
void TouchSimulator::pan(const std::vector<Point>& start, Point by, int steps, bool lift) {
    auto fingers = down(start);
    for (int s = 1; s <= steps; ++s) {
        double t = double(s) / steps;
        std::vector<Point> points;
        for (Point p : start) {
            points.push_back({p.x + by.x * t, p.y + by.y * t});
        }
        step();
        move(fingers, points);
    }
    if (lift) {
        step();
        up(fingers);
    }
}

} // namespace platform
