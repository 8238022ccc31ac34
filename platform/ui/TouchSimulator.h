#pragma once
// Synthetic fingers for tests and tools: taps, strokes, pinches and pans fed
// through the window's dispatch entry points, the same path a real touch
// takes. Between steps the simulator calls `advance` (a test moves its mock
// clock there) so that velocities and timers see time pass.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Window;

class TouchSimulator {
public:
    using Advance = std::function<void(double seconds)>;

    explicit TouchSimulator(std::shared_ptr<Window> window, Advance advance = nullptr,
                            double stepInterval = 1.0 / 60);

    // Fingers, each list in one event. Points are in window coordinates.
    std::vector<int> down(const std::vector<Point>& points);
    void move(const std::vector<int>& fingers, const std::vector<Point>& points);
    void up(const std::vector<int>& fingers);
    void cancel(const std::vector<int>& fingers);
    int down(Point point) { return down(std::vector<Point>{point}).front(); }
    void move(int finger, Point point) { move(std::vector<int>{finger}, std::vector<Point>{point}); }
    void up(int finger) { up(std::vector<int>{finger}); }

    // One finger down and up at a point; `count` taps 0.1 s apart.
    void tap(Point point, int count = 1);
    // One finger along the path, `stepsPerSegment` moves between two points.
    void stroke(const std::vector<Point>& path, int stepsPerSegment = 1);
    void drag(Point from, Point to, int steps = 10) { stroke({from, to}, steps); }
    // Holds one finger still for `seconds`, then lifts it.
    void longPress(Point point, double seconds);
    // Two fingers on a horizontal line through `center`, from one distance
    // apart to another; with lift false they stay down (fingers() names them).
    void pinch(Point center, double fromDistance, double toDistance, int steps = 10, bool lift = true);
    // Fingers at the points move together by `by`.
    void pan(const std::vector<Point>& fingers, Point by, int steps = 10, bool lift = true);

    // Fingers still down from a gesture that did not lift.
    const std::vector<int>& fingers() const { return downFingers_; }
    void liftAll();
    void step();

private:
    Point lastLocation(int finger) const;
    // Lifts (or cancels) the fingers where they were last.
    void release(const std::vector<int>& fingers, TouchPhase phase);

    std::shared_ptr<Window> window_;
    Advance advance_;
    double stepInterval_;
    int nextId_ = 1;
    std::vector<int> downFingers_;
    std::vector<std::pair<int, Point>> locations_;
};

} // namespace platform
