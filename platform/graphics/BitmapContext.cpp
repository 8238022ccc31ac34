/*
 * Backs a GraphicsContext with a QImage sized from points times scale, RGB32 when opaque and
 * premultiplied ARGB32 otherwise, and hands the drawing back as an Image, copied or moved out.
 */
#include "platform/graphics/BitmapContext.h"

#include <cmath>
#include <utility>

namespace platform {

namespace {

// Rounds up to whole pixels, less a small epsilon, so a product that lands a hair above a whole
// number, such as 100.0000001, gives 100 rather than 101.
int pixelsFor(double points, double scale) {
    return int(std::ceil(points * scale - 1e-6));
}

} // namespace

BitmapContext::BitmapContext(Size sizeInPoints, double scale, Opacity opacity)
    : scale_(scale > 0 ? scale : 1.0), opaque_(opacity == Opacity::Opaque) {
    const int width = pixelsFor(sizeInPoints.width, scale_);
    const int height = pixelsFor(sizeInPoints.height, scale_);
    if (width > 0 && height > 0)
        pixels_ = QImage(width, height, opaque_ ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (pixels_.isNull()) {
        // An empty context still takes drawing calls; it just has no image.
        empty_ = true;
        // A 1 x 1 image still gives painting a device to draw into.
        pixels_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    }
    pixels_.fill(opaque_ ? QColor(Qt::black) : QColor(Qt::transparent));
    beginPainting(&pixels_, sizeInPoints, scale_);
}

BitmapContext::~BitmapContext() {
    endPainting();
}

Image BitmapContext::image() const {
    if (empty_)
        return {};
    return Image(pixels_.copy(), scale_);
}

Image BitmapContext::takeImage() {
    endPainting();
    if (empty_)
        return {};
    empty_ = true;
    return Image(std::exchange(pixels_, QImage()), scale_);
}

} // namespace platform
