#pragma once
// What a capture shows in an area, pixel by pixel.

#include <QImage>
#include <QRect>

namespace e2e {

// Pixels as dark as ink or black text (grey below 100) in `area`.
int darkPixels(const QImage& screen, const QRect& area);

} // namespace e2e
