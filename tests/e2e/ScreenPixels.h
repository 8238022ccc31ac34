#pragma once
// What a capture shows in an area, pixel by pixel.

#include <QColor>
#include <QImage>
#include <QRect>

namespace e2e {

// Pixels as dark as ink or black text (grey below 100) in `area`.
int darkPixels(const QImage& screen, const QRect& area);
// The smallest rectangle holding every pixel of `area` within `tolerance`
// of `colour` in each channel; empty when there is none.
QRect boundsOfColour(const QImage& screen, const QRect& area, const QColor& colour, int tolerance = 40);

} // namespace e2e
