/*
 * Paints the pictures of the toolbar's buttons, search field and sort segments with a QPainter,
 * building each from the art kit's faces, looks and embossed glyphs. Glyphs drawn in a 24-unit box
 * are scaled and centred into a square of a chosen side by centred(), which barIcon and addButton
 * both use.
 */
#include "resources/generator/ToolbarArt.h"

#include "resources/generator/ArtKit.h"
#include "resources/generator/ButtonArt.h"
#include "resources/generator/IconGlyphs.h"

#include <QLinearGradient>

namespace scribora::generator::toolbar {

namespace {

// Points are scaled first, then moved: for size 44×40 and side 26 the glyph is scaled by 26/24 and
// shifted by (9, 7), so it fills the square from (9, 7) to (35, 33).
QPainterPath centred(const QPainterPath& glyph24, QSizeF size, double side) {
    QTransform t;
    t.translate((size.width() - side) / 2, (size.height() - side) / 2);
    t.scale(side / 24, side / 24);
    return t.map(glyph24);
}

} // namespace

void barIcon(QPainter& p, QSizeF size, const QPainterPath& glyph, IconState state) {
    if (state == IconState::Held || state == IconState::Selected) {
        QRectF well(3, 4, size.width() - 6, size.height() - 8);
        QPainterPath shape = art::roundedRect(well, 6);
        p.fillPath(shape.translated(0, 1), QColor(255, 236, 214, 40));
        art::fillLook(p, shape, art::looks::walnutPressed());
    }
    QPainterPath shape = centred(glyph, size, 26);
    p.save();
    // Opacity is set between save and restore, so the dimming of a disabled icon does not carry
    // over to later drawing.
    if (state == IconState::Disabled)
        p.setOpacity(0.35);
    art::embossedGlyph(p, shape, state == IconState::Selected ? art::tone::gold() : art::tone::cream());
    p.restore();
}

void addButton(QPainter& p, QSizeF size, bool held) {
    buttons::face(p, size, held ? art::looks::walnutPressed() : art::looks::walnut());
    QSizeF face(size.width(), size.height() - 1);
    art::embossedGlyph(p, centred(glyph::plus(QRectF(0, 0, 24, 24), 3), face, 22), art::tone::cream());
}

void searchField(QPainter& p, QSizeF size) {
    QRectF r(0.5, 0.5, size.width() - 1, size.height() - 2);
    QPainterPath shape;
    // Corner radii of half the height round both ends into a pill; the 0.5 inset keeps the field
    // inside size.
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    art::recessedField(p, shape, QColor(252, 250, 245));
    double g = 16;
    QPainterPath lens = glyph::magnifier(QRectF(10, (r.height() - g) / 2 + r.top(), g, g));
    p.fillPath(lens, QColor(128, 112, 96));
}

void sortSegment(QPainter& p, QSizeF size, bool left, bool selected) {
    buttons::face(p, size, selected ? art::looks::walnutPressed() : art::looks::walnut(),
                  left ? art::Corners::Left : art::Corners::Right);
}

} // namespace scribora::generator::toolbar
