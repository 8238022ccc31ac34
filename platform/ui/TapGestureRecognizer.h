#pragma once
// Recognises `numberOfTapsRequired` taps of `numberOfTouchesRequired` fingers:
// the fingers stay within a small radius, and each next tap begins soon after
// the last one ended. Discrete: recognized when the last tap lifts.

#include "platform/ui/GestureRecognizer.h"

namespace platform {

class TapGestureRecognizer : public GestureRecognizer {
public:
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }

    // How far a finger may stray and how long the pauses between taps may be.
    static constexpr double kAllowableMovement = 10;
    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kMaximumTapDuration = 0.75;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int tapsDone_ = 0;
    int fingersThisTap_ = 0;
    int liftedThisTap_ = 0;
    std::vector<std::pair<const Touch*, Point>> starts_;
};

} // namespace platform
