#pragma once
// An on/off switch: a rounded track with a white thumb, blue with "ON" on
// the left of the thumb and grey with "OFF" on its right, the whole strip
// sliding under a rounded window. As the tablet's kit does it: a tap
// anywhere flips it, the thumb can be dragged and snaps to the nearer side
// when let go, the thumb slides (0.2 s) rather than jumps, and value-changed
// is sent only when a touch changed the value, never for setOn in code.

#include "platform/ui/Control.h"

namespace platform {

class Switch : public Control {
public:
    explicit Switch(const Rect& frame = Rect());

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    // Where the thumb is, 0 (off) to 1 (on), as the model has it.
    double thumbPosition() const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;

    static constexpr Size kSize{79, 27};
    static constexpr double kSlideDuration = 0.2;
    // A finger that travels less than this is a tap.
    static constexpr double kDragThreshold = 4;

protected:
    void didCreate() override;

private:
    double travel() const { return bounds().width() - bounds().height(); }
    void placeStrip(double position, bool animated);

    std::shared_ptr<View> strip_;
    Point touchStart_;
    double positionAtStart_ = 0;
    bool dragged_ = false;
    bool on_ = false;
};

} // namespace platform
