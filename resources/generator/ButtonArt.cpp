/*
 * Paints button faces into a caller's painter. face() fills a rounded shape with a look over a
 * faint light copy one point lower. segment() picks the corners and the look from its position and
 * state, draws a face, then centres an embossed glyph on it.
 */
#include "resources/generator/ButtonArt.h"

namespace scribora::generator::buttons {

namespace {
constexpr double radius = 5; // below the 6-point caps
}

void face(QPainter& p, QSizeF size, const art::Look& look, art::Corners corners, bool dimmed) {
    p.save();
    if (dimmed)
        p.setOpacity(0.55);
    // The shape stops one point short of the bottom so the light copy drawn one point lower stays
    // inside the picture.
    QRectF r(0, 0, size.width(), size.height() - 1);
    QPainterPath shape = art::roundedRect(r, radius, corners);
    p.fillPath(shape.translated(0, 1), QColor(255, 236, 214, 46));
    art::fillLook(p, shape, look);
    p.restore();
}

void segment(QPainter& p, QSizeF size, int position, bool active, const QPainterPath& glyph) {
    // Position 0 rounds the left corners and 2 the right; any other value, 1 included, gives a
    // square piece.
    art::Corners corners = position == 0   ? art::Corners::Left
                           : position == 2 ? art::Corners::Right
                                           : art::Corners::None;
    face(p, size, active ? art::looks::walnutPressed() : art::looks::walnut(), corners);
    // The glyph centred in a 22-point square, lit gold when selected.
    double side = 22;
    QRectF box((size.width() - side) / 2, (size.height() - 1 - side) / 2, side, side);
    QTransform t;
    t.translate(box.left(), box.top());
    // Glyphs are drawn on a 24-point grid, so the factor 22/24 (about 0.92) shrinks them into the
    // box before they are moved to its corner.
    t.scale(side / 24, side / 24);
    art::embossedGlyph(p, t.map(glyph), active ? art::tone::gold() : art::tone::cream());
}

} // namespace scribora::generator::buttons
