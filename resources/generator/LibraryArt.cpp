/*
 * Paints the library's notebook sheets and the small controls around them, each routine drawing in
 * points straight onto the painter it is handed. paperSheet ignores its size and works from the
 * fixed thumbnail geometry, painting back to front: one soft shadow under the whole fanned stack,
 * the pages from the deepest up, an optional veiled lined panel with a brass padlock, and the
 * leather spine last. The buttons draw through the shared looks, discs and glyph paths instead of
 * tracing their own outlines.
 */
#include "resources/generator/LibraryArt.h"

#include "resources/generator/ArtKit.h"
#include "resources/generator/IconGlyphs.h"

#include <QLinearGradient>

namespace scribora::generator::library {

namespace {

// Where the thumbnail sits in the sheet, in points. Pages, veil and spine are all placed from
// these values, so changing them moves the whole drawing.
constexpr double thumbX = 9, thumbY = 2, thumbW = 192, thumbH = 240;

// The outline sits 0.3 inside the edge so the 0.6-wide line stays on the page; the pen is turned
// off again for the caller's fills.
void page(QPainter& p, const QRectF& r, const QColor& colour) {
    QPainterPath shape;
    shape.addRect(r);
    p.fillPath(shape, colour);
    p.setPen(QPen(QColor(120, 96, 70, 110), 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.3, 0.3, -0.3, -0.3));
    p.setPen(Qt::NoPen);
}

} // namespace

void paperSheet(QPainter& p, QSizeF, int pages, bool locked) {
    // The top page spans the thumbnail with a margin of paper around it.
    const QRectF top(thumbX - 4, thumbY - 2, thumbW + 7, thumbH + 4);
    const double fan = 3; // each page below shows this much more at the right and bottom
    // With 3 pages the outline grows 6 at the right and bottom to cover the fanned pages, and -5
    // at the left reaches x 0, where the spine starts.
    QRectF all = top.adjusted(-5, 0, fan * (pages - 1), fan * (pages - 1));
    QPainterPath outline;
    outline.addRoundedRect(all, 3, 3);
    art::softShadow(p, outline, QPointF(1.5, 2.5), 3.2, 80);
    // The deepest page is painted first so each nearer one covers it. With one page the loop never
    // runs.
    for (int i = pages - 1; i >= 1; --i)
        page(p, top.translated(fan * i, fan * i), i == 1 ? QColor(243, 236, 220) : QColor(235, 227, 209));
    page(p, top, art::tone::cream());

    // Lines faintly showing through at the margin, as on a used notebook.
    if (locked) {
        QRectF paper = QRectF(thumbX, thumbY, thumbW, thumbH);
        QLinearGradient veil(paper.topLeft(), paper.bottomLeft());
        veil.setColorAt(0, QColor(226, 214, 192));
        veil.setColorAt(1, QColor(206, 191, 166));
        p.fillRect(paper, veil);
        p.setPen(QPen(QColor(150, 170, 196, 90), 1));
        // Rules start at y 32 and step 18 while below 234, giving twelve lines from 32 to 230.
        for (double y = paper.top() + 30; y < paper.bottom() - 8; y += 18)
            p.drawLine(QPointF(paper.left() + 12, y), QPointF(paper.right() - 12, y));
        p.setPen(Qt::NoPen);
        // An embossed brass padlock in the middle.
        QRectF box(paper.center().x() - 34, paper.center().y() - 38, 68, 68);
        QPainterPath lock = glyph::padlock(box);
        // The white copy 1.2 lower is painted first and shows as a light lip under the brass.
        p.fillPath(lock.translated(0, 1.2), QColor(255, 255, 255, 150));
        QLinearGradient brass(box.topLeft(), box.bottomLeft());
        brass.setColorAt(0, QColor(198, 160, 88));
        brass.setColorAt(1, QColor(136, 98, 42));
        p.fillPath(lock, brass);
    }

    // The leather binding along the left edge, with its stitches.
    QRectF spine(0, top.top(), thumbX + 1, top.height());
    // Painted last so it overlaps the pages' left edge. The dashed stitching at x 4.5 stops 5
    // points short of each end.
    QPainterPath binding = art::roundedRect(spine, 3, art::Corners::Left);
    QLinearGradient leather(spine.topLeft(), spine.topRight());
    leather.setColorAt(0, QColor(26, 50, 74));
    leather.setColorAt(0.55, QColor(46, 82, 114));
    leather.setColorAt(1, QColor(30, 56, 82));
    p.fillPath(binding, leather);
    p.setPen(QPen(QColor(220, 200, 160, 150), 0.7, Qt::DashLine));
    p.drawLine(QPointF(4.5, spine.top() + 5), QPointF(4.5, spine.bottom() - 5));
    p.setPen(Qt::NoPen);
}

void editButton(QPainter& p, QSizeF size, EditGlyph kind, bool pressed) {
    QPointF c(size.width() / 2, size.height() / 2 - 1);
    double r = size.width() / 2 - 4;
    art::Look look = pressed ? art::looks::walnutPressed() : art::looks::walnut();
    look.top.setAlpha(235);
    look.bottom.setAlpha(235);
    art::disc(p, c, r, look, QColor(250, 243, 226, 230), 2.2);
    // A 64-point button has radius 28, so the glyph box is 32.2 points wide, centred one point
    // above the middle.
    double g = r * 1.15;
    QRectF box(c.x() - g / 2, c.y() - g / 2, g, g);
    QPainterPath shape = kind == EditGlyph::Gear ? glyph::gear(box) : glyph::padlock(box);
    art::embossedGlyph(p, shape, pressed ? art::tone::gold() : art::tone::cream());
}

void deleteButton(QPainter& p, QSizeF size) {
    art::roundGlyphButton(p, size, art::looks::brick(), glyph::cross(QRectF(0, 0, 24, 24), 3.6), 1.25);
}

void dragMark(QPainter& p, QSizeF size) {
    QPainterPath tab = art::roundedRect(QRectF(0, 0, size.width(), size.height()), 7, art::Corners::Top);
    p.fillPath(tab, QColor(44, 28, 17, 190));
    // Removing the tab shifted down 1 point leaves a one-point sliver along the rounded top,
    // painted as a highlight.
    p.fillPath(tab.subtracted(tab.translated(0, 1)), QColor(255, 236, 214, 90));
    QRectF ridges(size.width() / 2 - 9, size.height() / 2 - 4.5, 18, 9);
    p.fillPath(glyph::grip(ridges, 3, true), QColor(250, 243, 226, 220));
}

void searchClearButton(QPainter& p, QSizeF size) {
    QPointF c(size.width() / 2, size.height() / 2);
    QPainterPath round;
    round.addEllipse(c, size.width() / 2 - 0.5, size.height() / 2 - 0.5);
    p.fillPath(round, QColor(150, 138, 124));
    double g = size.width() * 0.78;
    p.fillPath(glyph::cross(QRectF(c.x() - g / 2, c.y() - g / 2, g, g), 3.4), Qt::white);
}

void selectionFrame(QPainter& p, QSizeF size) {
    QRectF outer(0, 0, size.width(), size.height());
    QRectF inner(4, 4, size.width() - 8, size.height() - 8);
    QPainterPath ring =
        art::roundedRect(outer, 6).subtracted(art::roundedRect(inner.adjusted(1, 1, -1, -1), 1));
    QLinearGradient gold(outer.topLeft(), outer.bottomLeft());
    gold.setColorAt(0, QColor(255, 220, 130));
    gold.setColorAt(1, QColor(226, 164, 54));
    p.fillPath(ring, gold);
    p.setPen(QPen(QColor(140, 92, 20, 200), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(art::roundedRect(outer.adjusted(0.4, 0.4, -0.4, -0.4), 5.6));
    p.drawRect(inner.adjusted(0.6, 0.6, -0.6, -0.6));
}

void barBackground(QPainter& p, QSizeF size) {
    QRectF r(0, 0, size.width(), size.height());
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(128, 90, 60));
    g.setColorAt(0.5, QColor(98, 67, 43));
    g.setColorAt(1, QColor(72, 48, 30));
    p.fillRect(r, g);
    p.fillRect(QRectF(0, 0, size.width(), 1), QColor(196, 156, 116));
    p.fillRect(QRectF(0, size.height() - 1, size.width(), 1), QColor(34, 21, 12));
}

} // namespace scribora::generator::library
