#pragma once
// A bitmap drawing context (the platform's image context): a size in points,
// a scale (pixels per point) and opaque or not. Pixels are 8-bit RGBA with
// premultiplied alpha; a transparent context starts clear, an opaque one black.

#include "platform/graphics/GraphicsContext.h"

namespace platform {

enum class Opacity { Transparent, Opaque };

class BitmapContext : public GraphicsContext {
public:
    BitmapContext(Size sizeInPoints, double scale = 1.0, Opacity opacity = Opacity::Transparent);
    ~BitmapContext() override;
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    double contentScale() const override { return scale_; }
    bool isOpaque() const { return opaque_; }
    // What has been drawn so far, as an image of the context's scale; the null
    // image for a context of no area.
    Image image() const;
    // The same image without a copy of the pixels; the context is finished
    // and takes no more drawing.
    Image takeImage();
    // The pixels being drawn into (no copy); valid while the context lives.
    const QImage& qimage() const { return pixels_; }

private:
    QImage pixels_;
    double scale_;
    bool opaque_;
    bool empty_ = false;
};

} // namespace platform
