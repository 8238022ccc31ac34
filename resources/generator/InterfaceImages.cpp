/*
 * Turns a table row into pixels by drawing it in points on a transparent, antialiased canvas
 * scaled to the wanted density, and derives the @2x name.
 */
#include "resources/generator/InterfaceImages.h"

#include <cmath>

namespace scribora::generator {

QImage InterfaceImages::render(const InterfaceImage& image, double scale) {
    // Pixel sizes round, so 13 points at scale 1.5 give 20 pixels.
    QImage result(static_cast<int>(std::lround(image.width * scale)),
                  static_cast<int>(std::lround(image.height * scale)), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    image.draw(painter, QSizeF(image.width, image.height));
    return result;
}

std::string InterfaceImages::retinaName(std::string_view name) {
    std::string s(name);
    auto dot = s.rfind('.');
    return s.substr(0, dot) + "@2x" + s.substr(dot);
}

} // namespace scribora::generator
