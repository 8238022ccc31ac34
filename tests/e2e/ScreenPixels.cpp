#include "tests/e2e/ScreenPixels.h"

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

} // namespace e2e
