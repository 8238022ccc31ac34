/*
 * Builds icon outlines as QPainterPaths drawn on a 24 × 24 grid, each public function returning
 * one shape scaled into the caller's box. Shapes are assembled from rectangles, hand-placed
 * polygons and strokes passed through art::outlined with a weight, then combined by united and
 * subtracted, so holes and cut lines become real holes in a single path. Every glyph but grip ends
 * by passing through fit, the one place grid units become box units. grip builds its ridges
 * directly in box coordinates. Pen, marker and eraser are drawn upright and turned by diagonal
 * before fitting.
 */
#include "resources/generator/IconGlyphs.h"

#include "resources/generator/ArtKit.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace scribora::generator::glyph {

namespace {

// Glyphs are designed on a 24 × 24 grid and mapped into the box.
QPainterPath fit(const QPainterPath& path, const QRectF& box) {
    // Translating and then scaling maps a grid point p to box.topLeft + p × box.size / 24. In a
    // 48-unit box at (100, 50), for example, (12, 12) lands at (124, 74). A box that is not square
    // stretches the glyph.
    QTransform t;
    t.translate(box.left(), box.top());
    t.scale(box.width() / 24.0, box.height() / 24.0);
    return t.map(path);
}

QPainterPath rect(double x, double y, double w, double h, double r = 0) {
    QPainterPath path;
    if (r > 0)
        path.addRoundedRect(QRectF(x, y, w, h), r, r);
    else
        path.addRect(QRectF(x, y, w, h));
    return path;
}

QPainterPath line(QPointF a, QPointF b) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

} // namespace

QPainterPath gear(const QRectF& box) {
    const int teeth = 8;
    QPainterPath wheel;
    const QPointF c(12, 12);
    // Trapezoid teeth around a ring, the hub cut out.
    for (int i = 0; i < teeth * 4; ++i) {
        // The wheel has 32 points, four per tooth, 11.25° apart and offset half a step, so tooth
        // 0's outer pair spans -5.6° to 5.6°. Points 0 and 1 of each four sit on radius 11 and
        // points 2 and 3 on 8.2; the straight joins between them form the trapezoid flanks.
        double a = (i - 0.5) * std::numbers::pi * 2 / (teeth * 4);
        double r = (i % 4 == 0 || i % 4 == 1) ? 11 : 8.2;
        QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            wheel.moveTo(pt);
        else
            wheel.lineTo(pt);
    }
    wheel.closeSubpath();
    QPainterPath hub;
    hub.addEllipse(c, 3.6, 3.6);
    return fit(wheel.simplified().subtracted(hub), box);
}

QPainterPath padlock(const QRectF& box) {
    QPainterPath shackle;
    shackle.moveTo(7.5, 11);
    shackle.lineTo(7.5, 7.5);
    // The arc starts at 180 with a sweep of -180. Qt measures angles counter-clockwise, so the
    // negative sweep runs from the left point over the top to (16.5, 7.5).
    shackle.arcTo(QRectF(7.5, 3, 9, 9), 180, -180);
    shackle.lineTo(16.5, 11);
    QPainterPath body = rect(4.5, 10.5, 15, 11.5, 2.2);
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 15.2), 1.7, 1.7);
    hole.addRect(QRectF(11.3, 15.5, 1.4, 3.4));
    // Flat caps stop the legs square at y 11, just inside the body, which starts at 10.5. The
    // keyhole's circle and slot are simplified into one shape before it is cut.
    QPainterPath lock = art::outlined(shackle, 2.6, Qt::FlatCap).united(body).subtracted(hole.simplified());
    return fit(lock, box);
}

QPainterPath cross(const QRectF& box, double weight) {
    QPainterPath strokes = line({6, 6}, {18, 18});
    strokes.addPath(line({18, 6}, {6, 18}));
    // weight is a stroke width in grid units, so fit scales it with the box like the rest of the
    // glyph.
    return fit(art::outlined(strokes, weight), box);
}

QPainterPath plus(const QRectF& box, double weight) {
    QPainterPath strokes = line({12, 4.5}, {12, 19.5});
    strokes.addPath(line({4.5, 12}, {19.5, 12}));
    return fit(art::outlined(strokes, weight), box);
}

QPainterPath check(const QRectF& box, double weight) {
    QPainterPath strokes;
    strokes.moveTo(5, 12.5);
    strokes.lineTo(10, 17.5);
    strokes.lineTo(19, 6.5);
    return fit(art::outlined(strokes, weight), box);
}

QPainterPath magnifier(const QRectF& box) {
    QPainterPath ring;
    ring.addEllipse(QPointF(10, 10), 6, 6);
    QPainterPath glyph = art::outlined(ring, 2.4);
    glyph = glyph.united(art::outlined(line({14.5, 14.5}, {20, 20}), 3.4));
    return fit(glyph, box);
}

QPainterPath chevron(const QRectF& box, bool left, double weight) {
    QPainterPath strokes;
    if (left) {
        strokes.moveTo(15, 4.5);
        strokes.lineTo(7.5, 12);
        strokes.lineTo(15, 19.5);
    } else {
        strokes.moveTo(9, 4.5);
        strokes.lineTo(16.5, 12);
        strokes.lineTo(9, 19.5);
    }
    return fit(art::outlined(strokes, weight), box);
}

QPainterPath diagonalArrows(const QRectF& box) {
    QPainterPath shaft = art::outlined(line({8.5, 8.5}, {15.5, 15.5}), 2.2);
    QPainterPath heads;
    heads.moveTo(5, 5);
    heads.lineTo(12, 5.5);
    heads.lineTo(5.5, 12);
    heads.closeSubpath();
    heads.moveTo(19, 19);
    heads.lineTo(12, 18.5);
    heads.lineTo(18.5, 12);
    heads.closeSubpath();
    return fit(shaft.united(heads), box);
}

QPainterPath textLines(const QRectF& box, int alignment) {
    const double widths[] = {16, 10, 13, 8};
    QPainterPath path;
    for (int i = 0; i < 4; ++i) {
        double w = widths[i];
        // alignment 0 starts at 4, and 1 centres on 12 (a 10-wide bar starts at 7). Any other
        // value ends the bar at 20.
        double x = alignment == 0 ? 4 : alignment == 1 ? 12 - w / 2 : 20 - w;
        path.addPath(rect(x, 5 + i * 4.2, w, 2.2, 1.1));
    }
    return fit(path.simplified(), box);
}

QPainterPath blockInFrame(const QRectF& box, int alignment) {
    QPainterPath frame = rect(3.5, 3.5, 17, 17, 2.5).subtracted(rect(5.3, 5.3, 13.4, 13.4, 1.2));
    // Two 1.5-high bars sit 2.2 apart at the top, middle or bottom of the frame's 13.4-wide
    // opening. Any alignment other than 0 or 1 gives the bottom.
    double y = alignment == 0 ? 7.5 : alignment == 1 ? 10.4 : 13.3;
    QPainterPath block = rect(8, y, 8, 1.5, 0.75);
    block.addPath(rect(8, y + 2.2, 8, 1.5, 0.75));
    return fit(frame.united(block.simplified()), box);
}

QPainterPath grip(const QRectF& box, int ridges, bool vertical) {
    // Ridges spread over the box's long side, evenly and centred.
    QPainterPath path;
    double longSide = vertical ? box.height() : box.width();
    double shortSide = vertical ? box.width() : box.height();
    // Each ridge is centred in a step-long slot. Its thickness is 45% of the slot but never over
    // half the short side, and its radius is half the thickness, so the ends are fully round. For
    // example, a 40 by 10 box with 4 ridges across its width gives step 10, thickness 4.5 and a
    // first ridge at 2.75.
    double step = longSide / ridges;
    double thickness = std::min(step * 0.45, shortSide * 0.5);
    for (int i = 0; i < ridges; ++i) {
        double at = (i + 0.5) * step - thickness / 2;
        QRectF r = vertical ? QRectF(box.left(), box.top() + at, box.width(), thickness)
                            : QRectF(box.left() + at, box.top(), thickness, box.height());
        path.addRoundedRect(r, thickness / 2, thickness / 2);
    }
    return path;
}

QPainterPath envelope(const QRectF& box) {
    QPainterPath body = rect(2.5, 5.5, 19, 13.5, 2);
    QPainterPath flap;
    flap.moveTo(3.5, 7);
    flap.lineTo(12, 13.2);
    flap.lineTo(20.5, 7);
    // The flap's V is outlined at 1.5 and cut from the body, so it shows as a gap line.
    return fit(body.subtracted(art::outlined(flap, 1.5)), box);
}

QPainterPath picture(const QRectF& box) {
    QPainterPath frame = rect(2.5, 4.5, 19, 15, 2);
    QPainterPath inside = rect(4.3, 6.3, 15.4, 11.4, 0.8);
    QPainterPath hills;
    hills.moveTo(4.3, 17.7);
    hills.lineTo(9.5, 11);
    hills.lineTo(13, 14.8);
    hills.lineTo(15.3, 12.6);
    hills.lineTo(19.7, 17.7);
    hills.closeSubpath();
    QPainterPath sun;
    sun.addEllipse(QPointF(15.5, 9.4), 1.8, 1.8);
    return fit(frame.subtracted(inside).united(hills).united(sun), box);
}

QPainterPath folder(const QRectF& box) {
    QPainterPath back;
    back.moveTo(2.5, 6.5);
    back.lineTo(9, 6.5);
    back.lineTo(11, 8.5);
    back.lineTo(21.5, 8.5);
    back.lineTo(21.5, 19.5);
    back.lineTo(2.5, 19.5);
    back.closeSubpath();
    QPainterPath slot = rect(4.2, 10.2, 15.6, 1.2);
    return fit(back.subtracted(slot), box);
}

QPainterPath openBox(const QRectF& box) {
    // A box seen from the front with its two flaps open.
    QPainterPath body;
    body.moveTo(4.5, 11);
    body.lineTo(19.5, 11);
    body.lineTo(18.5, 20.5);
    body.lineTo(5.5, 20.5);
    body.closeSubpath();
    QPainterPath flaps;
    flaps.moveTo(4.5, 10);
    flaps.lineTo(1.5, 5.5);
    flaps.lineTo(10.5, 5.5);
    flaps.lineTo(11.5, 10);
    flaps.closeSubpath();
    flaps.moveTo(12.5, 10);
    flaps.lineTo(13.5, 5.5);
    flaps.lineTo(22.5, 5.5);
    flaps.lineTo(19.5, 10);
    flaps.closeSubpath();
    QPainterPath band = rect(10, 13.5, 4, 1.4, 0.7);
    return fit(body.subtracted(band).united(flaps), box);
}

QPainterPath notePage(const QRectF& box) {
    QPainterPath page;
    page.moveTo(5, 3);
    page.lineTo(14.5, 3);
    page.lineTo(19, 7.5);
    page.lineTo(19, 21);
    page.lineTo(5, 21);
    page.closeSubpath();
    QPainterPath fold;
    fold.moveTo(14.5, 3);
    fold.lineTo(14.5, 7.5);
    fold.lineTo(19, 7.5);
    QPainterPath rules;
    for (int i = 0; i < 3; ++i)
        rules.addPath(rect(7.5, 11 + i * 3.3, 9, 1.3, 0.6));
    // The folded corner is clipped from the page outline and also cut as a line, and the three
    // rule bars are cut as holes.
    return fit(page.subtracted(art::outlined(fold, 1.2, Qt::FlatCap)).subtracted(rules.simplified()), box);
}

QPainterPath printer(const QRectF& box) {
    QPainterPath sheetIn = rect(7, 3, 10, 6);
    QPainterPath body = rect(2.5, 8.5, 19, 9, 2);
    QPainterPath slot = rect(5.5, 14, 13, 1.4);
    QPainterPath sheetOut = rect(7, 14.7, 10, 6.3);
    QPainterPath cutOut = rect(8.2, 16.5, 7.6, 1, 0.5);
    cutOut.addPath(rect(8.2, 18.5, 5.5, 1, 0.5));
    // The incoming sheet overlaps the body top (3–9 against 8.5), so the two merge. The outgoing
    // sheet covers part of the slot and carries two cut-out text lines.
    return fit(sheetIn.united(body.subtracted(slot)).united(sheetOut.subtracted(cutOut.simplified())), box);
}

namespace {

// A shape designed pointing down the y axis from (12, 2), turned to lie
// along the rising diagonal with its tip at the lower left.
QPainterPath diagonal(const QPainterPath& upright) {
    // The last translate applies first to points, so this rotates about (12, 12). The upright top
    // (12, 2) moves to about (19.1, 4.9).
    QTransform t;
    t.translate(12, 12);
    t.rotate(45);
    t.translate(-12, -12);
    return t.map(upright);
}

} // namespace

QPainterPath pen(const QRectF& box) {
    // The barrel starts above the grid at y -1. Once turned, its end (12, -1) lands near (21.2,
    // 2.8), back inside the grid. The final (0.5, -0.5) shift nudges the whole pen up and right.
    QPainterPath barrel = rect(9.2, -1, 5.6, 13, 1.2);
    QPainterPath section;
    section.moveTo(9.2, 13);
    section.lineTo(14.8, 13);
    section.lineTo(13.6, 17);
    section.lineTo(10.4, 17);
    section.closeSubpath();
    QPainterPath nib;
    nib.moveTo(10.4, 17.8);
    nib.lineTo(13.6, 17.8);
    nib.lineTo(12, 23.5);
    nib.closeSubpath();
    QPainterPath slit = rect(11.7, 19.5, 0.6, 3);
    QPainterPath shape = barrel.united(section).united(nib.subtracted(slit));
    return fit(diagonal(shape).translated(0.5, -0.5), box);
}

QPainterPath marker(const QRectF& box) {
    QPainterPath body = rect(8, -1, 8, 15, 1.6);
    QPainterPath collar;
    collar.moveTo(8, 14.8);
    collar.lineTo(16, 14.8);
    collar.lineTo(14.5, 18);
    collar.lineTo(9.5, 18);
    collar.closeSubpath();
    QPainterPath tip;
    tip.moveTo(10, 18.8);
    tip.lineTo(14, 18.8);
    tip.lineTo(14, 21);
    tip.lineTo(10, 23.8);
    tip.closeSubpath();
    QPainterPath band = rect(8, 5, 8, 1.2);
    return fit(diagonal(body.subtracted(band).united(collar).united(tip)).translated(0.5, -0.5), box);
}

QPainterPath eraser(const QRectF& box) {
    QPainterPath block = rect(7, 1.5, 10, 21, 2);
    QPainterPath sleeveEdge = rect(6, 12.3, 12, 1.3);
    return fit(diagonal(block.subtracted(sleeveEdge)), box);
}

QPainterPath letterT(const QRectF& box) {
    QPainterPath t;
    t.moveTo(4.5, 4);
    t.lineTo(19.5, 4);
    t.lineTo(19.5, 8.2);
    t.lineTo(18, 8.2);
    t.quadTo(17.6, 6.4, 15.5, 6.4);
    t.lineTo(13.5, 6.4);
    t.lineTo(13.5, 18.5);
    t.quadTo(13.5, 19.6, 15.5, 19.8);
    t.lineTo(15.5, 21);
    t.lineTo(8.5, 21);
    t.lineTo(8.5, 19.8);
    t.quadTo(10.5, 19.6, 10.5, 18.5);
    t.lineTo(10.5, 6.4);
    t.lineTo(8.5, 6.4);
    t.quadTo(6.4, 6.4, 6, 8.2);
    t.lineTo(4.5, 8.2);
    t.closeSubpath();
    return fit(t, box);
}

QPainterPath selection(const QRectF& box) {
    QPainterPath dashes;
    const QRectF r(3.5, 3.5, 14, 14);
    const double dash = 2.6, gap = 1.6;
    // Top and bottom dashes repeat every 4.2 from the left, with the last one clamped to the right
    // edge. They start at 3.5, 7.7, 11.9 and 16.1, and the last ends at 17.5.
    for (double x = r.left(); x < r.right(); x += dash + gap) {
        double end = std::min(x + dash, r.right());
        dashes.addPath(line({x, r.top()}, {end, r.top()}));
        dashes.addPath(line({x, r.bottom()}, {end, r.bottom()}));
    }
    // Side dashes start one period down and stop before bottom - gap, so the corners the top and
    // bottom rows already cover are not doubled. That leaves only 7.7 and 11.9.
    for (double y = r.top() + dash + gap; y < r.bottom() - gap; y += dash + gap) {
        double end = std::min(y + dash, r.bottom());
        dashes.addPath(line({r.left(), y}, {r.left(), end}));
        dashes.addPath(line({r.right(), y}, {r.right(), end}));
    }
    QPainterPath handle = rect(15.5, 15.5, 6, 6, 1.2);
    return fit(art::outlined(dashes, 1.6, Qt::FlatCap).united(handle), box);
}

QPainterPath turnArrow(const QRectF& box, bool redo) {
    QPainterPath curve;
    curve.moveTo(8, 9);
    curve.lineTo(14, 9);
    curve.cubicTo(18.5, 9, 20.5, 12, 20.5, 14.5);
    curve.cubicTo(20.5, 17, 18.5, 20, 14, 20);
    curve.lineTo(10, 20);
    QPainterPath head;
    head.moveTo(2.5, 9);
    head.lineTo(9.5, 3.5);
    head.lineTo(9.5, 14.5);
    head.closeSubpath();
    QPainterPath arrow = art::outlined(curve, 3, Qt::FlatCap).united(head);
    if (redo) {
        // x becomes 24 - x, mirroring within the grid, so the head's tip moves from (2.5, 9) to
        // (21.5, 9).
        QTransform mirror(-1, 0, 0, 1, 24, 0);
        arrow = mirror.map(arrow);
    }
    return fit(arrow, box);
}

QPainterPath share(const QRectF& box) {
    QPainterPath tray;
    // The tray's open top leaves 8 to 16 free for the shaft, which rises from 15 to 5, past the
    // head's base at 7, so the two merge.
    tray.moveTo(8, 10);
    tray.lineTo(4.5, 10);
    tray.lineTo(4.5, 21);
    tray.lineTo(19.5, 21);
    tray.lineTo(19.5, 10);
    tray.lineTo(16, 10);
    QPainterPath shaft = line({12, 15}, {12, 5});
    QPainterPath head;
    head.moveTo(12, 1.5);
    head.lineTo(17, 7);
    head.lineTo(7, 7);
    head.closeSubpath();
    return fit(
        art::outlined(tray, 2, Qt::FlatCap).united(art::outlined(shaft, 2.4, Qt::FlatCap)).united(head), box);
}

QPainterPath house(const QRectF& box) {
    QPainterPath roof;
    roof.moveTo(12, 2.5);
    roof.lineTo(22.5, 12);
    roof.lineTo(20, 12);
    roof.lineTo(12, 5.3);
    roof.lineTo(4, 12);
    roof.lineTo(1.5, 12);
    roof.closeSubpath();
    QPainterPath walls;
    // The walls' peak at 6.2 sits just under the roof's inner apex at 5.3, leaving a thin gap. The
    // door reaches the bottom at 21, so it opens the wall.
    walls.moveTo(5.5, 11.5);
    walls.lineTo(12, 6.2);
    walls.lineTo(18.5, 11.5);
    walls.lineTo(18.5, 21);
    walls.lineTo(5.5, 21);
    walls.closeSubpath();
    QPainterPath door = rect(10, 14, 4, 7, 0.8);
    return fit(roof.united(walls.subtracted(door)), box);
}

QPainterPath digitOne(const QRectF& box) {
    QPainterPath one;
    // The outline traces a foot bar from 8.2 to 15.8, a stem from 10.6 to 13.4, and a flag sloping
    // down to the left from the top.
    one.moveTo(10.4, 5);
    one.lineTo(13.4, 5);
    one.lineTo(13.4, 17);
    one.lineTo(15.8, 17);
    one.lineTo(15.8, 19);
    one.lineTo(8.2, 19);
    one.lineTo(8.2, 17);
    one.lineTo(10.6, 17);
    one.lineTo(10.6, 8.4);
    one.lineTo(8, 9.6);
    one.lineTo(7.6, 7.4);
    one.closeSubpath();
    return fit(one, box);
}

} // namespace scribora::generator::glyph
