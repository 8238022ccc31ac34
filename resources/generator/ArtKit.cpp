/*
 * Drawing helpers for the chrome images, all painting onto the caller's QPainter in its current
 * transform. The looks return fixed colour sets, and roundedRect builds outlines that fillLook,
 * softShadow and recessedField paint. disc chains softShadow, a ring fill and fillLook.
 * roundGlyphButton adds a glyph scaled from a 24-point grid on top of a disc. fillLook and
 * softShadow save and restore the painter; recessedField instead leaves it with no pen and no
 * brush.
 */
#include "resources/generator/ArtKit.h"

#include <QLinearGradient>
#include <QPainterPathStroker>

namespace scribora::generator::art {

namespace looks {
Look walnut() {
    return {QColor(141, 103, 72), QColor(95, 65, 41), QColor(52, 33, 20), QColor(255, 228, 196, 70)};
}
Look walnutPressed() {
    return {QColor(70, 47, 30), QColor(104, 74, 49), QColor(40, 25, 15), QColor(0, 0, 0, 40)};
}
Look slate() {
    return {QColor(104, 148, 192), QColor(47, 91, 136), QColor(27, 55, 86), QColor(225, 240, 255, 80)};
}
Look slatePressed() {
    return {QColor(36, 72, 110), QColor(63, 108, 154), QColor(22, 44, 70), QColor(0, 0, 0, 40)};
}
Look brick() {
    return {QColor(212, 102, 80), QColor(156, 52, 34), QColor(98, 28, 16), QColor(255, 222, 206, 80)};
}
Look brickPressed() {
    return {QColor(128, 38, 24), QColor(177, 70, 52), QColor(84, 22, 12), QColor(0, 0, 0, 40)};
}
Look pewter() {
    return {QColor(166, 160, 152), QColor(116, 111, 104), QColor(76, 72, 67), QColor(255, 255, 255, 60)};
}
Look charcoal() {
    return {QColor(88, 82, 77), QColor(36, 32, 29), QColor(16, 14, 13), QColor(255, 255, 255, 45)};
}
} // namespace looks

QPainterPath roundedRect(const QRectF& r, double radius, Corners corners) {
    auto rounded = [corners](bool top, bool left) {
        switch (corners) {
        case Corners::All:
            return true;
        case Corners::Top:
            return top;
        case Corners::Bottom:
            return !top;
        case Corners::Left:
            return left;
        case Corners::Right:
            return !left;
        case Corners::None:
            return false;
        }
        // Reached only for a value outside the enumerators, which then gets square corners.
        return false;
    };
    // A zero radius marks a square corner: Corners::Top gives tl = tr = radius and bl = br = 0, so
    // the bottom arcs are skipped below.
    double tl = rounded(true, true) ? radius : 0, tr = rounded(true, false) ? radius : 0;
    double bl = rounded(false, true) ? radius : 0, br = rounded(false, false) ? radius : 0;
    QPainterPath path;
    // The outline runs clockwise on screen from just after the top-left corner. Each arc's box is
    // the 2r square in its corner, and each arc starts where the previous line ended: the
    // top-right arc starts at 90° (the box's top middle) and sweeps -90° to its right middle.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void fillLook(QPainter& p, const QPainterPath& path, const Look& look) {
    QRectF b = path.boundingRect();
    p.save();
    // The gradient spans the path's bounding box from top to bottom, so a piece of any height
    // shows the whole look.
    QLinearGradient g(0, b.top(), 0, b.bottom());
    g.setColorAt(0, look.top);
    g.setColorAt(1, look.bottom);
    p.setPen(Qt::NoPen);
    p.fillPath(path, g);
    // The highlight: the path's top edge shifted down by a point, clipped inside.
    p.setClipPath(path);
    // Subtracting the path moved a point down leaves a one-point band along every upward-facing
    // edge, and that band takes the highlight colour.
    QPainterPath lowered = path.translated(0, 1);
    p.fillPath(path.subtracted(lowered), look.highlight);
    p.setClipping(false);
    QPainterPathStroker stroker;
    // The 2-point stroke is centred on the outline; intersecting it with the path keeps only its
    // inner point.
    stroker.setWidth(2);
    // The border lies inside the outline so it survives at the image's edge.
    p.fillPath(stroker.createStroke(path).intersected(path), look.border);
    p.restore();
}

void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, double blur, int alpha) {
    p.save();
    QPainterPath moved = path.translated(offset);
    // Six passes go from widest to narrowest, each with a pen blur*i/3 wide (blur 3 gives 6 down
    // to 1) and alpha/6 opacity. That division is integer, so an alpha under 6 draws nothing. The
    // layers add up, so the shadow is darkest over the shape and fades out within one blur beyond
    // it.
    const int steps = 6;
    for (int i = steps; i >= 1; --i) {
        QColor c = tone::shadow(alpha / steps);
        p.setPen(QPen(c, blur * i / steps * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(c);
        p.drawPath(moved);
    }
    p.restore();
}

void embossedGlyph(QPainter& p, const QPainterPath& glyph, const QColor& color, double shadeY,
                   int shadeAlpha) {
    // A negative shadeY draws a dark shade shifted up, and any other value a white one shifted
    // down. The shade is filled first, so the glyph covers all of it but the offset edge.
    QColor shade = shadeY < 0 ? QColor(20, 10, 4, shadeAlpha) : QColor(255, 255, 255, shadeAlpha);
    p.fillPath(glyph.translated(0, shadeY), shade);
    p.fillPath(glyph, color);
}

QPainterPath outlined(const QPainterPath& strokes, double width, Qt::PenCapStyle cap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // simplified() merges the overlapping parts of the stroke outline into one region, so crossing
    // strokes fill solidly.
    return stroker.createStroke(strokes).simplified();
}

void disc(QPainter& p, QPointF centre, double radius, const Look& look, const QColor& ring,
          double ringWidth) {
    QPainterPath outer;
    outer.addEllipse(centre, radius, radius);
    // The shadow's blur grows with the disc: a radius of 20 gives 3.2 points, dropped 1.2 points.
    softShadow(p, outer, QPointF(0, 1.2), radius * 0.12 + 0.8, 90);
    // The whole disc is filled in the ring colour and the smaller inner disc covers it, leaving a
    // ring ringWidth wide.
    p.fillPath(outer, ring);
    QPainterPath inner;
    inner.addEllipse(centre, radius - ringWidth, radius - ringWidth);
    fillLook(p, inner, look);
}

void roundGlyphButton(QPainter& p, QSizeF size, const Look& look, const QPainterPath& glyph24,
                      double glyphScale) {
    // The centre is half a point above the middle, and the radius is 2.5 points short of half the
    // width; the height sets only the centre. A 44-point size gives r = 19.5 and a ring of about
    // 2.7 points.
    QPointF c(size.width() / 2, size.height() / 2 - 0.5);
    double r = size.width() / 2 - 2.5;
    disc(p, c, r, look, QColor(255, 250, 242), r * 0.14);
    // The glyph's box is g = r*glyphScale points square, centred on the disc, and the 24-point
    // grid is scaled by g/24. glyphScale 0.8 with r = 19.5 gives g = 15.6 and a scale of 0.65.
    double g = r * glyphScale;
    QTransform t;
    t.translate(c.x() - g / 2, c.y() - g / 2);
    t.scale(g / 24, g / 24);
    embossedGlyph(p, t.map(glyph24), Qt::white);
}

void recessedField(QPainter& p, const QPainterPath& shape, const QColor& fill) {
    QRectF r = shape.boundingRect();
    // The shape moved a point down is filled first, so only its lower edge stays visible below the
    // field, as the light line.
    p.fillPath(shape.translated(0, 1), QColor(255, 236, 214, 60));
    p.fillPath(shape, fill);
    p.save();
    p.setClipPath(shape);
    // The inner shadow fades from a translucent dark at the top of the bounds to nothing five
    // points down, clipped to the shape.
    QLinearGradient inner(0, r.top(), 0, r.top() + 5);
    inner.setColorAt(0, QColor(60, 40, 24, 100));
    inner.setColorAt(1, QColor(60, 40, 24, 0));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 5), inner);
    p.restore();
    // The painter is left with no pen and no brush for the caller.
    p.setPen(QPen(QColor(60, 38, 22, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
}

} // namespace scribora::generator::art
