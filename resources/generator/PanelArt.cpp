/*
 * Paints the panel and overlay pictures, each function sizing its shapes from the image size it is
 * given, in points. popoverBackground and modalBackground both go through panelBackground and
 * differ only in the transparent margins left around the rounded panel. The popover's larger
 * margins hold its shadow and the arrows that popoverArrow draws. An arrow is filled with the
 * panel's own colours, so an up arrow merges with the header band and a down arrow with the body.
 */
#include "resources/generator/PanelArt.h"

#include "resources/generator/ArtKit.h"
#include "resources/generator/IconGlyphs.h"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QRadialGradient>

namespace scribora::generator::panels {

namespace {

// The popover's panel inside its image: margins for the shadow and, above
// and below, for the arrows that overlap its edge. A popover pointing near a
// side of the screen stands up to 15 points past it, into its side margin.
constexpr double sideMargin = 20, topMargin = 7.5, bottomMargin = 21.5;
// This is a y position in the image, not an offset from the panel's top, so the header ends at the
// same height whatever the top margin: it spans 7.5 to 54 in the popover and 6 to 54 in a modal
// panel.
constexpr double headerBottom = 54; // inside the 56-point top cap
const QColor headerTop(122, 86, 58), headerBottomTone(82, 56, 36), body(58, 40, 27), edge(24, 14, 8);

} // namespace

namespace {

void panelBackground(QPainter& p, QSizeF size, double side, double top, double bottom) {
    // The panel is the image less its margins; a 300 × 200 popover image gives a 260 × 171 panel
    // at (20, 7.5).
    QRectF panel(side, top, size.width() - 2 * side, size.height() - top - bottom);
    QPainterPath shape = art::roundedRect(panel, 10);
    art::softShadow(p, shape, QPointF(0, 2), 4.5, 110);
    p.fillPath(shape, body);
    p.save();
    // Clipping to the rounded shape gives the square header fill and its two lines the panel's
    // 10-point corners.
    p.setClipPath(shape);
    QLinearGradient header(0, panel.top(), 0, headerBottom);
    header.setColorAt(0, headerTop);
    header.setColorAt(1, headerBottomTone);
    p.fillRect(QRectF(panel.left(), panel.top(), panel.width(), headerBottom - panel.top()), header);
    p.fillRect(QRectF(panel.left(), panel.top() + 1, panel.width(), 1), QColor(255, 228, 196, 70));
    p.fillRect(QRectF(panel.left(), headerBottom, panel.width(), 1), QColor(20, 12, 6, 120));
    p.restore();
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    // The 2-point stroke straddles the outline; intersecting it with the shape keeps only its
    // inner half, a 1-point dark edge that stays inside the panel.
    p.fillPath(stroker.createStroke(shape).intersected(shape), edge);
}

} // namespace

void popoverBackground(QPainter& p, QSizeF size) {
    panelBackground(p, size, sideMargin, topMargin, bottomMargin);
}

void modalBackground(QPainter& p, QSizeF size) {
    panelBackground(p, size, 8, 6, 10);
}

void popoverArrow(QPainter& p, QSizeF size, bool down) {
    double w = size.width(), h = size.height();
    QPainterPath arrow;
    // Drawn pointing up; turned over for the arrow under the popover.
    arrow.moveTo(0, h);
    arrow.cubicTo(w * 0.3, h, w * 0.42, 1, w / 2, 0.5);
    arrow.cubicTo(w * 0.58, 1, w * 0.7, h, w, h);
    arrow.closeSubpath();
    p.save();
    // Flipping about the image's middle puts the base at the top and the tip near the bottom,
    // using the same path.
    if (down) {
        p.translate(0, h);
        p.scale(1, -1);
    }
    p.fillPath(arrow, down ? body : headerTop);
    QPainterPath sides;
    // The outline follows the two flanks but starts and ends 2.2 points above the base, so no dark
    // line crosses where the arrow meets the panel.
    sides.moveTo(0, h - 2.2);
    sides.cubicTo(w * 0.3, h - 2.2, w * 0.42, 1, w / 2, 0.5);
    sides.cubicTo(w * 0.58, 1, w * 0.7, h - 2.2, w, h - 2.2);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sides);
    // Only the up arrow, which sits on the header, repeats the header's warm top highlight, 1.1
    // points inside its edge.
    if (!down) {
        p.setPen(QPen(QColor(255, 228, 196, 70), 0.8));
        p.drawPath(sides.translated(0, 1.1));
    }
    p.restore();
}

void passcodeDot(QPainter& p, QSizeF size) {
    QPointF c(size.width() / 2, size.height() / 2);
    // The 1.5-point inset leaves room for the light copy shifted 0.8 below; a 20-point image gives
    // a radius of 8.5.
    double r = size.width() / 2 - 1.5;
    QPainterPath dot;
    dot.addEllipse(c, r, r);
    p.fillPath(dot.translated(0, 0.8), QColor(255, 255, 255, 90));
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.6);
    g.setColorAt(0, QColor(108, 78, 54));
    g.setColorAt(1, QColor(34, 22, 13));
    p.fillPath(dot, g);
}

void listBackground(QPainter& p, QSizeF size) {
    double w = size.width(), h = size.height();
    QLinearGradient across(0, 0, w, 0);
    across.setColorAt(0, QColor(66, 46, 31));
    across.setColorAt(0.94, QColor(58, 40, 27));
    across.setColorAt(1, QColor(30, 19, 11));
    p.fillRect(QRectF(0, 0, w, h), across);
    p.fillRect(QRectF(0, 0, w, 1), QColor(255, 228, 196, 40));
    p.fillRect(QRectF(0, h - 1, w, 1), QColor(20, 12, 6, 110));
}

void listSeparator(QPainter& p, QSizeF size) {
    p.fillRect(QRectF(0, 0, size.width(), 1), QColor(22, 13, 7, 170));
    p.fillRect(QRectF(0, 1, size.width(), 1), QColor(255, 232, 204, 50));
}

void topBand(QPainter& p, QSizeF size) {
    double w = size.width(), h = size.height();
    const QColor plain(112, 80, 54);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(70, 47, 30));
    // Stops are fractions of the height, so the top ramp and the bottom ramp each cover 36 points
    // whatever the height; for h = 144 the plain middle runs from 36 to 108.
    g.setColorAt(36 / h, plain);
    g.setColorAt(1 - 36 / h, plain);
    g.setColorAt(1 - 2 / h, QColor(96, 67, 44));
    g.setColorAt(1, QColor(96, 67, 44));
    p.fillRect(QRectF(0, 0, w, h), g);
    p.fillRect(QRectF(0, h - 2, w, 1), QColor(30, 19, 11, 200));
    p.fillRect(QRectF(0, h - 1, w, 1), QColor(255, 232, 204, 50));
}

void bannerFrame(QPainter& p, QSizeF size) {
    QRectF outer(0, 0, size.width(), size.height());
    QRectF hole = outer.adjusted(5, 5, -5, -5);
    QPainterPath ring = art::roundedRect(outer, 4).subtracted(art::roundedRect(hole, 1));
    p.fillPath(ring, QColor(252, 249, 242));
    p.setPen(QPen(QColor(60, 44, 30, 150), 0.8));
    p.setBrush(Qt::NoBrush);
    // Both outlines are offset by 0.4 points, half the pen width, so each lies just inside the
    // ring rather than straddling its edge.
    p.drawPath(art::roundedRect(outer.adjusted(0.4, 0.4, -0.4, -0.4), 3.6));
    p.setPen(QPen(QColor(60, 44, 30, 90), 0.8));
    p.drawRoundedRect(hole.adjusted(-0.4, -0.4, 0.4, 0.4), 1.2, 1.2);
}

void closeButton(QPainter& p, QSizeF size) {
    art::roundGlyphButton(p, size, art::looks::charcoal(), glyph::cross(QRectF(0, 0, 24, 24), 3.4), 1.25);
}

void newsBadge(QPainter& p, QSizeF size) {
    // Both coordinates use the width, so the badge sits in the image's top square.
    QPointF c(size.width() / 2, size.width() / 2);
    double r = size.width() / 2 - 1.5;
    art::disc(p, c, r, art::looks::brick(), Qt::white, 2);
    double g = r * 1.55;
    art::embossedGlyph(p, glyph::digitOne(QRectF(c.x() - g / 2, c.y() - g / 2, g, g)), Qt::white);
}

void destinationIcon(QPainter& p, QSizeF size, Destination destination) {
    struct Tile {
        QColor top, bottom;
        QPainterPath (*glyph)(const QRectF&);
    };
    // Picks the tile's gradient colours and glyph. Printer breaks out of the switch to the grey
    // printer tile at the end, and any value not listed gets that tile too. PdfFile and ZipFile
    // reuse the note and folder glyphs in other colours.
    auto tile = [destination]() -> Tile {
        switch (destination) {
        case Destination::Mail:
            return {QColor(110, 156, 204), QColor(46, 92, 142), glyph::envelope};
        case Destination::Photos:
            return {QColor(240, 176, 70), QColor(196, 110, 30), glyph::picture};
        case Destination::FileSharing:
            return {QColor(168, 112, 176), QColor(104, 56, 122), glyph::folder};
        case Destination::FileHost:
            return {QColor(96, 164, 232), QColor(36, 104, 190), glyph::openBox};
        case Destination::NoteService:
            return {QColor(128, 190, 86), QColor(64, 132, 42), glyph::notePage};
        case Destination::PdfFile:
            return {QColor(226, 96, 84), QColor(168, 40, 32), glyph::notePage};
        case Destination::ZipFile:
            return {QColor(150, 150, 160), QColor(88, 88, 100), glyph::folder};
        case Destination::Printer:
            break;
        }
        return {QColor(160, 154, 146), QColor(104, 99, 92), glyph::printer};
    }();
    // The tile is inset 1 point at the sides, 0.5 at the top and 1.5 at the bottom, leaving room
    // for the shadow below; its corners are rounded by 22 % of the width.
    QRectF r(1, 0.5, size.width() - 2, size.height() - 2);
    QPainterPath shape = art::roundedRect(r, size.width() * 0.22);
    art::softShadow(p, shape, QPointF(0, 0.6), 0.8, 70);
    art::Look look{tile.top, tile.bottom, tile.bottom.darker(150), QColor(255, 255, 255, 90)};
    art::fillLook(p, shape, look);
    double g = size.width() * 0.7;
    QRectF box(r.center().x() - g / 2, r.center().y() - g / 2, g, g);
    art::embossedGlyph(p, tile.glyph(box), Qt::white, -0.8, 90);
}

} // namespace scribora::generator::panels
