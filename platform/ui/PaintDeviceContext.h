#pragma once
// A graphics context over a paint device that someone else owns: the host
// window's backing store, or an image kept from frame to frame, so that a
// frame needs no new pixel buffer. Painting ends when the context goes.

#include "platform/graphics/GraphicsContext.h"

class QPaintDevice;

namespace platform {

class PaintDeviceContext : public GraphicsContext {
public:
    // `sizeInPoints` is the device's size in points; `deviceScale` the pixels
    // per point the device already applies itself (a window's pixel ratio),
    // `baseScale` the one this context applies (an image of 2 pixels a point).
    PaintDeviceContext(QPaintDevice* device, Size sizeInPoints, double deviceScale, double baseScale = 1.0);
    ~PaintDeviceContext() override;
    PaintDeviceContext(const PaintDeviceContext&) = delete;
    PaintDeviceContext& operator=(const PaintDeviceContext&) = delete;

    double contentScale() const override { return deviceScale_ * baseScale_; }

private:
    double deviceScale_;
    double baseScale_;
};

} // namespace platform
