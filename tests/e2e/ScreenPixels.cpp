/*
 * Counts or bounds the pixels of a capture within a rectangle. Both scans first clip the area to
 * the image, so an area partly off screen counts only its visible pixels, and one wholly off
 * screen finds none.
 */
#include "tests/e2e/ScreenPixels.h"

#include <cstdlib>

namespace e2e {

int darkPixels(const QImage& screen, const QRect& area) {
    int dark = 0;
    const QRect clipped = area & screen.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            dark += qGray(screen.pixel(x, y)) < 100;
        }
    }
    return dark;
}

QRect boundsOfColour(const QImage& screen, const QRect& area, const QColor& colour, int tolerance) {
    QRect found;
    const QRect clipped = area & screen.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (std::abs(qRed(pixel) - colour.red()) <= tolerance &&
                std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
                std::abs(qBlue(pixel) - colour.blue()) <= tolerance) {
                // Joining a null QRect to a one-pixel rect gives that pixel, so the first match
                // starts the bounds and each later one grows them.
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

} // namespace e2e
