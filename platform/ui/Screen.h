#pragma once
// The screen: 768 × 1024 points in portrait, at a scale of 1 or 2 device
// pixels per point (2 on a HiDPI display, or when asked for).

#include "platform/graphics/Geometry.h"

namespace platform {

class Screen {
public:
    static Screen& mainScreen();

    double scale() const { return scale_; }
    void setScale(double scale);
    // Always the portrait shape, as the platform reports it.
    Rect bounds() const { return Rect(0, 0, 768, 1024); }
    // The bounds less the status bar.
    Rect applicationFrame() const { return Rect(0, kStatusBarHeight, 768, 1024 - kStatusBarHeight); }

    static constexpr double kStatusBarHeight = 20;

private:
    Screen() = default;
    double scale_ = 1.0;
};

} // namespace platform
