/*
 * Paints the editor's pictures into a caller's painter, each function filling the given size from
 * the origin. The pen, pencil, marker and eraser pictures are stacked from simple paths, each
 * filled with a horizontal cylinder gradient and outlined. They are painted top to bottom, so
 * later parts cover the joints of earlier ones. They start at y = -6, so their tops run off the
 * picture's upper edge, and their parts sit at fixed heights, with only the tip following the
 * picture's height. The other pictures build on the art kit's looks, discs and embossed glyphs.
 */
#include "resources/generator/EditorArt.h"

#include "resources/generator/ArtKit.h"
#include "resources/generator/IconGlyphs.h"

#include <QLinearGradient>
#include <algorithm>
#include <cstdint>

namespace scribora::generator::editor {

namespace {

// Interpolates each channel linearly, alpha included: t = 0 returns a and t = 1 returns b, and a
// red of 200 mixed towards black by 0.35 becomes 130.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Round shading across a cylinder of `colour` between x0 and x1.
QLinearGradient cylinder(const QColor& colour, double x0, double x1) {
    // The gradient runs along x only, so every height of a shape gets the same shading; the
    // highlight sits at 32% of the width, and the right edge is darker than the left.
    QLinearGradient g(x0, 0, x1, 0);
    g.setColorAt(0, mix(colour, Qt::black, 0.35));
    g.setColorAt(0.32, mix(colour, Qt::white, 0.38));
    g.setColorAt(0.55, colour);
    g.setColorAt(1, mix(colour, Qt::black, 0.45));
    return g;
}

const QColor outline(30, 18, 10, 150);

// Fills first and strokes afterwards, so the 0.8-point outline lies over the fill's edge; the
// painter is left with no pen and no brush.
void fillOutlined(QPainter& p, const QPainterPath& path, const QBrush& brush) {
    p.fillPath(path, brush);
    p.setPen(QPen(outline, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
}

QPainterPath box(double x0, double y0, double x1, double y1, double r = 0) {
    QPainterPath path;
    if (r > 0)
        path.addRoundedRect(QRectF(x0, y0, x1 - x0, y1 - y0), r, r);
    else
        path.addRect(QRectF(x0, y0, x1 - x0, y1 - y0));
    return path;
}

// A tip narrowing from `half` at y0 to `tipHalf` at y1, about the centre cx.
QPainterPath cone(double cx, double y0, double y1, double half, double tipHalf) {
    QPainterPath path;
    path.moveTo(cx - half, y0);
    path.lineTo(cx + half, y0);
    path.lineTo(cx + tipHalf, y1);
    // The quadratic curve closes the tip with a rounded end; its control point sits 0.8 tipHalf
    // below y1, so at the centre the curve reaches 0.4 tipHalf below y1.
    path.quadTo(cx, y1 + tipHalf * 0.8, cx - tipHalf, y1);
    path.closeSubpath();
    return path;
}

double hash(int x, int y) {
    // Unsigned 32-bit arithmetic wraps modulo 2^32, so the mixing is defined for any inputs, and
    // the same cell always gets the same value.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits divided by 65536 give a value from 0 up to, but not including, 1.
    return (h & 0xffff) / 65536.0;
}

const QColor steelLight(236, 234, 228), steelDark(128, 126, 120);

} // namespace

void pageArrow(QPainter& p, QSizeF size, bool left) {
    QPointF c(size.width() / 2, size.height() / 2);
    art::Look look = art::looks::walnut();
    // Lowering the alpha of the look's top and bottom colours to 200 lets what lies behind show
    // through the disc.
    look.top.setAlpha(200);
    look.bottom.setAlpha(200);
    art::disc(p, c, size.width() / 2 - 2.5, look, QColor(250, 243, 226, 190), 1.5);
    double g = size.width() * 0.55;
    // The glyph box is 55% of the width and is nudged one point towards the side the chevron
    // points to.
    QRectF glyphBox(c.x() - g / 2 + (left ? -1 : 1), c.y() - g / 2, g, g);
    art::embossedGlyph(p, glyph::chevron(glyphBox, left, 3.2), art::tone::cream());
}

void palmHandle(QPainter& p, QSizeF size) {
    // Low enough that the page counter centred above it stays readable.
    QPainterPath tab = art::roundedRect(QRectF(0, 0, size.width(), size.height()), 8, art::Corners::Top);
    art::Look look = art::looks::walnut();
    look.top.setAlpha(230);
    look.bottom.setAlpha(230);
    art::fillLook(p, tab, look);
    QRectF ridges(size.width() / 2 - 20, size.height() / 2 - 4, 40, 8);
    art::embossedGlyph(p, glyph::grip(ridges, 3, true), QColor(250, 243, 226, 220));
}

void sideScroller(QPainter& p, QSizeF size) {
    QPainterPath tab =
        art::roundedRect(QRectF(6, 0, size.width() - 6, size.height()), 10, art::Corners::Left);
    // The tab starts 6 points in from the left, which leaves room for the soft shadow cast one
    // point left with a blur of 2.5.
    art::softShadow(p, tab, QPointF(-1, 1), 2.5, 60);
    art::Look look = art::looks::walnut();
    look.top.setAlpha(215);
    look.bottom.setAlpha(215);
    art::fillLook(p, tab, look);
    // The ridge box is 48 points tall, centred vertically, and runs from x = 12 to 6 points short
    // of the right edge.
    QRectF ridges(12, size.height() / 2 - 24, size.width() - 18, 48);
    art::embossedGlyph(p, glyph::grip(ridges, 6, true), QColor(250, 243, 226, 210));
}

void resizeHandle(QPainter& p, QSizeF size) {
    art::roundGlyphButton(p, size, art::looks::slate(), glyph::diagonalArrows(QRectF(0, 0, 24, 24)), 1.35);
}

void penSwatch(QPainter& p, QSizeF size, QColor ink) {
    double cx = size.width() / 2, half = 9.5;
    double bottom = size.height() - 4;
    // Barrel in the ink's colour, a steel grip, a black section and the nib.
    QPainterPath barrel = art::roundedRect(QRectF(cx - half, -6, 2 * half, 64), 3, art::Corners::Bottom);
    fillOutlined(p, barrel, cylinder(ink, cx - half, cx + half));
    // The barrel runs from y = -6 to 58, so the picture's edge cuts off its top; this ring, from
    // 50 to 56, is drawn after it, covers the barrel's rounded bottom and is half a point wider on
    // each side.
    QPainterPath ring = box(cx - half - 0.5, 50, cx + half + 0.5, 56);
    fillOutlined(p, ring, cylinder(QColor(196, 160, 92), cx - half, cx + half));
    // The grip narrows from 8.5 to 5.5 between y = 58 and 78, and the nib from 5 to 1.2 between 78
    // and bottom - 2. With a height of 120, bottom is 116, so the nib ends at 114 and the slit
    // runs from 82 to 112.
    QPainterPath grip = cone(cx, 58, 78, half - 1, 5.5);
    fillOutlined(p, grip, cylinder(QColor(52, 50, 48), cx - half, cx + half));
    QPainterPath nib = cone(cx, 78, bottom - 2, 5, 1.2);
    fillOutlined(p, nib, cylinder(steelLight, cx - 5, cx + 5));
    QPainterPath tip;
    tip.addEllipse(QPointF(cx, bottom - 2), 2, 2);
    p.fillPath(tip, ink);
    p.setPen(QPen(QColor(70, 70, 70), 0.6));
    p.drawLine(QPointF(cx, 82), QPointF(cx, bottom - 4));
    p.setPen(Qt::NoPen);
}

void pencilSwatch(QPainter& p, QSizeF size, QColor lead) {
    double cx = size.width() / 2, half = 9.5;
    double bottom = size.height() - 4;
    // Hexagonal body: three facets in the lead's colour.
    QPainterPath body = box(cx - half, -6, cx + half, 64);
    // Each facet is a third of the width, 2 × 9.5 / 3 ≈ 6.3 points: the left one is darkened by
    // 20%, the middle lightened by 22% and the right darkened by 40%, and one outline then goes
    // around the whole body.
    p.fillPath(box(cx - half, -6, cx - half / 3, 64), mix(lead, Qt::black, 0.2));
    p.fillPath(box(cx - half / 3, -6, cx + half / 3, 64), mix(lead, Qt::white, 0.22));
    p.fillPath(box(cx + half / 3, -6, cx + half, 64), mix(lead, Qt::black, 0.4));
    p.setPen(QPen(outline, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    // Sharpened wood and the lead.
    QPainterPath wood;
    wood.moveTo(cx - half, 64);
    // The wood curves in from the body's full width at y = 64 to half of it at 67, then tapers
    // straight to ±2.6 at bottom - 9, where the lead's wider end begins.
    wood.cubicTo(cx - half + 1, 66, cx - half * 0.6, 67, cx - half * 0.5, 67);
    wood.lineTo(cx - 2.6, bottom - 9);
    wood.lineTo(cx + 2.6, bottom - 9);
    wood.lineTo(cx + half * 0.5, 67);
    wood.cubicTo(cx + half * 0.6, 67, cx + half - 1, 66, cx + half, 64);
    wood.closeSubpath();
    fillOutlined(p, wood, cylinder(QColor(232, 196, 142), cx - half, cx + half));
    QPainterPath tip;
    tip.moveTo(cx - 2.6, bottom - 9);
    tip.lineTo(cx + 2.6, bottom - 9);
    // The lead ends in a flat point one point wide at the bottom edge.
    tip.lineTo(cx + 0.5, bottom);
    tip.lineTo(cx - 0.5, bottom);
    tip.closeSubpath();
    fillOutlined(p, tip, cylinder(lead, cx - 2.6, cx + 2.6));
}

void markerSwatch(QPainter& p, QSizeF size, QColor ink) {
    double cx = size.width() / 2, half = 15;
    double bottom = size.height() - 4;
    QPainterPath barrel = art::roundedRect(QRectF(cx - half, -6, 2 * half, 66), 4, art::Corners::Bottom);
    fillOutlined(p, barrel, cylinder(QColor(238, 234, 226), cx - half, cx + half));
    // The label in the ink's colour tells the colour at a glance.
    QPainterPath label = box(cx - half, 24, cx + half, 52);
    fillOutlined(p, label, cylinder(ink, cx - half, cx + half));
    QPainterPath collar = cone(cx, 60, 72, half - 2, 8);
    fillOutlined(p, collar, cylinder(QColor(70, 66, 62), cx - half, cx + half));
    // A chisel tip, cut at a slant.
    QPainterPath tip;
    tip.moveTo(cx - 7, 72);
    tip.lineTo(cx + 7, 72);
    // The right side stops at bottom - 8 while the left reaches bottom, which cuts the tip at an
    // 8-point slant.
    tip.lineTo(cx + 6, bottom - 8);
    tip.lineTo(cx - 6, bottom);
    tip.closeSubpath();
    fillOutlined(p, tip, cylinder(ink, cx - 7, cx + 7));
}

void eraserItem(QPainter& p, QSizeF size, int kind) {
    double cx = size.width() / 2;
    double bottom = size.height() - 4;
    const QColor rubber(238, 146, 150);
    // Kind 0 draws the pencil and returns; kind 1 gives a block 40 points wide, and any other kind
    // gives one 64 points wide.
    if (kind == 0) {
        // A yellow pencil, its eraser end down.
        double half = 9.5;
        QPainterPath body = box(cx - half, -6, cx + half, 62);
        p.fillPath(box(cx - half, -6, cx - half / 3, 62), QColor(222, 168, 34));
        p.fillPath(box(cx - half / 3, -6, cx + half / 3, 62), QColor(250, 204, 72));
        p.fillPath(box(cx + half / 3, -6, cx + half, 62), QColor(190, 136, 20));
        p.setPen(QPen(outline, 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(body);
        p.setPen(Qt::NoPen);
        QPainterPath ferrule = box(cx - half - 0.5, 62, cx + half + 0.5, 74);
        fillOutlined(p, ferrule, cylinder(steelLight, cx - half, cx + half));
        p.setPen(QPen(steelDark, 0.8));
        // Three crimp lines cross the ferrule, 3 points apart.
        for (double y : {65.0, 68.0, 71.0})
            p.drawLine(QPointF(cx - half, y), QPointF(cx + half, y));
        p.setPen(Qt::NoPen);
        // The rubber end fills from y = 74 to the bottom, half a point narrower than the body on
        // each side, with rounded lower corners.
        QPainterPath end = art::roundedRect(QRectF(cx - half + 0.5, 74, 2 * half - 1, bottom - 74), 4.5,
                                            art::Corners::Bottom);
        fillOutlined(p, end, cylinder(rubber, cx - half, cx + half));
        return;
    }
    // A block eraser in its paper sleeve; the bigger the block, the wider the rub.
    double half = kind == 1 ? 20 : 32;
    QPainterPath sleeve = art::roundedRect(QRectF(cx - half, -6, 2 * half, 64), 2, art::Corners::Bottom);
    fillOutlined(p, sleeve, cylinder(QColor(70, 110, 160), cx - half, cx + half));
    p.fillPath(box(cx - half + 0.4, 30, cx + half - 0.4, 40), QColor(250, 243, 226, 230));
    QPainterPath block =
        art::roundedRect(QRectF(cx - half + 2, 58, 2 * half - 4, bottom - 58), 6, art::Corners::Bottom);
    QLinearGradient g(0, 58, 0, bottom);
    g.setColorAt(0, QColor(250, 250, 246));
    g.setColorAt(1, QColor(222, 218, 210));
    fillOutlined(p, block, g);
    // After the block is drawn, the strip of the sleeve from y = 50 to its end at 58 is filled
    // again with the sleeve's gradient.
    p.fillPath(sleeve.intersected(box(cx - half, 50, cx + half, 64)),
               cylinder(QColor(70, 110, 160), cx - half, cx + half));
}

void colourWell(QPainter& p, QSizeF size) {
    QRectF outer(0, 0, size.width(), size.height() - 1);
    QRectF inner = outer.adjusted(3, 3, -3, -3);
    // The ring is the outer rounded rectangle minus one inset by 3 on each side, so the inside
    // stays transparent.
    QPainterPath ring = art::roundedRect(outer, 5).subtracted(art::roundedRect(inner, 1.5));
    p.fillPath(ring.translated(0, 1), QColor(255, 236, 214, 46));
    art::Look look{QColor(252, 247, 236), QColor(214, 203, 184), QColor(52, 33, 20),
                   QColor(255, 255, 255, 160)};
    art::fillLook(p, ring, look);
    p.setPen(QPen(QColor(52, 33, 20, 160), 0.8));
    p.setBrush(Qt::NoBrush);
    // The rim is stroked 0.4 outside the inner edge, so the 0.8 pen lies over the ring and not
    // over the opening.
    p.drawRoundedRect(inner.adjusted(-0.4, -0.4, 0.4, 0.4), 1.8, 1.8);
}

void linenTile(QPainter& p, QSizeF size) {
    // One-point threads, whole pixels at every scale; every value depends on
    // the cell within the tile, so the tile repeats without a seam.
    const double cell = 1;
    // Antialiasing is switched off so that each one-point cell fills without blended edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The sizes are truncated to whole cells, so any fractional remainder at the right or bottom
    // is left unpainted.
    int nx = static_cast<int>(size.width() / cell), ny = static_cast<int>(size.height() / cell);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Cells are grouped in 2 by 2 blocks that alternate like a chequerboard between warp
            // over and weft over.
            bool warpOver = ((i / 2) + (j / 2)) % 2 == 0;
            // A warp block takes its shade from its column pair alone and a weft block from its
            // row pair alone, so each thread keeps one shade along its length.
            double thread = warpOver ? hash(i / 2, 7) : hash(3, j / 2);
            double fleck = hash(i, j);
            // The tone stays between about 0.73 and 1.13 of the base colour, so red runs from
            // about 52 to 81; the clamps hold each channel within 0 to 255.
            double tone = 0.82 + thread * 0.22 + (fleck - 0.5) * 0.1 + (warpOver ? 0.04 : -0.04);
            QColor c(std::clamp(static_cast<int>(72 * tone), 0, 255),
                     std::clamp(static_cast<int>(52 * tone), 0, 255),
                     std::clamp(static_cast<int>(38 * tone), 0, 255));
            p.fillRect(QRectF(i * cell, j * cell, cell, cell), c);
        }
}

} // namespace scribora::generator::editor
