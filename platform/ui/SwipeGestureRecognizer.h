#pragma once
// A quick straight stroke in one of the permitted directions: at least
// kMinimumDistance along it, within kMaximumDuration, without straying more
// than about 30 degrees from it. Discrete.

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Direction bits, as the platform numbers them.
enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1u << 0,
    SwipeDirectionLeft = 1u << 1,
    SwipeDirectionUp = 1u << 2,
    SwipeDirectionDown = 1u << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    unsigned direction() const { return direction_; }
    void setDirection(unsigned directions) { direction_ = directions; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = std::max(1, n); }

    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    unsigned direction_ = SwipeDirectionRight;
    int touchesRequired_ = 1;
    Point start_;
    double startTime_ = 0;
};

} // namespace platform
