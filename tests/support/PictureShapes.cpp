/*
 * Draws a centred black circle or square on white, and finds the box of dark pixels in an image. A
 * test can then draw a known shape and measure how it was scaled.
 */
#include "tests/support/PictureShapes.h"

#include <QPainter>

namespace testing_support {

QImage pictureWithShape(QSize size, Shape shape, int side) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Centred by half the spare room: a 100×60 picture with side 40 gives the square (30, 10, 40,
    // 40). Antialiasing leaves grey edge pixels.
    const QRectF area((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    if (shape == Shape::Circle) {
        painter.drawEllipse(area);
    } else {
        painter.drawRect(area);
    }
    return picture;
}

QRect darkBounds(const QImage& image, const QRect& area) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRect within = area.intersected(pixels.rect());
    QRect found;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            // Antialiased edges count only where darker than mid-grey. Each hit grows the union,
            // starting from an empty QRect.
            if (qAlpha(row[x]) > 128 && qGray(row[x]) < 128) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

} // namespace testing_support
