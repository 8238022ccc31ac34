#pragma once
// Two fingers moving apart or together. scale is the distance between them
// over the distance when both were down (times any scale set since), and
// velocity its change per second. Continuous: began once the distance has
// changed by a few points, ended when fewer than two fingers remain.

#include "platform/ui/GestureRecognizer.h"

namespace platform {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    double scale() const { return scale_; }
    // Makes the current distance count as `scale` (commonly 1 after applying it).
    void setScale(double scale);
    double velocity() const { return velocity_; }

    static constexpr double kHysteresis = 8;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;
    void restartFromHere();

    double referenceDistance_ = 0;
    double referenceScale_ = 1;
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};

} // namespace platform
