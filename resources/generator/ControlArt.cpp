/*
 * Paints the panels' control pictures, one function each, into a painter at the origin, filling
 * the given size. Shapes, shadows, looks and glyphs come from the art kit and the glyph helpers,
 * and the functions share no state. Several shapes stop short of the bottom edge so that a shadow
 * or light line drawn a little lower stays inside the picture.
 */
#include "resources/generator/ControlArt.h"

#include "resources/generator/ArtKit.h"
#include "resources/generator/IconGlyphs.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace scribora::generator::controls {

void dropPanel(QPainter& p, QSizeF size) {
    // Insets of 4 at the sides and 6 at the bottom leave room for the soft shadow, which is offset
    // 1.5 down with a blur of 3.
    QRectF panel(4, 0, size.width() - 8, size.height() - 6);
    QPainterPath shape = art::roundedRect(panel, 10, art::Corners::Bottom);
    art::softShadow(p, shape, QPointF(0, 1.5), 3, 110);
    p.fillPath(shape, QColor(66, 46, 31));
    p.save();
    // Clipping keeps the 8-point shadow band inside the rounded panel; save and restore drop the
    // clip again before the edge is drawn.
    p.setClipPath(shape);
    // The bar above casts its shadow on the panel's top.
    QLinearGradient fromBar(0, 0, 0, 8);
    fromBar.setColorAt(0, QColor(16, 9, 4, 150));
    fromBar.setColorAt(1, QColor(16, 9, 4, 0));
    p.fillRect(QRectF(0, 0, size.width(), 8), fromBar);
    p.restore();
    art::Look edge{Qt::transparent, Qt::transparent, QColor(24, 14, 8), Qt::transparent};
    art::fillLook(p, shape, edge);
}

void sliderKnob(QPainter& p, QSizeF size) {
    // The centre sits half a point high and the radius leaves 2.5 points of margin, so a knob 28
    // points wide gets a radius of 11.5 and a dimple of about 3.2.
    QPointF c(size.width() / 2, size.height() / 2 - 0.5);
    double r = size.width() / 2 - 2.5;
    art::Look cream{QColor(255, 252, 244), QColor(220, 208, 188), QColor(80, 56, 36),
                    QColor(255, 255, 255, 200)};
    art::disc(p, c, r, cream, QColor(80, 56, 36), 0.8);
    QPainterPath dimple;
    dimple.addEllipse(c, r * 0.28, r * 0.28);
    QRadialGradient g(c + QPointF(0, r * 0.1), r * 0.3);
    g.setColorAt(0, QColor(190, 174, 150));
    g.setColorAt(1, QColor(150, 132, 108));
    p.fillPath(dimple, g);
}

void sliderMark(QPainter& p, QSizeF size) {
    QPointF c(size.width() / 2, size.height() / 2);
    double r = size.width() / 2 - 1.5;
    QPainterPath hole;
    hole.addEllipse(c, r, r);
    // A lighter copy 0.8 lower shows as a thin lit rim under the dark hole, and the inner disc
    // shifted 0.6 down leaves a darker crescent at the top.
    p.fillPath(hole.translated(0, 0.8), QColor(255, 232, 204, 60));
    p.fillPath(hole, QColor(30, 19, 11));
    QPainterPath inner;
    inner.addEllipse(c + QPointF(0, 0.6), r - 1.2, r - 1.2);
    p.fillPath(inner, QColor(52, 36, 24));
}

void separator(QPainter& p, QSizeF size) {
    p.fillRect(QRectF(0, 0, size.width() / 2, size.height()), QColor(22, 13, 7, 170));
    p.fillRect(QRectF(size.width() / 2, 0, size.width() / 2, size.height()), QColor(255, 232, 204, 50));
}

void keypadKey(QPainter& p, QSizeF size, bool held) {
    QRectF r(0, 0, size.width(), size.height() - 1.5);
    QPainterPath shape = art::roundedRect(r, 7);
    p.fillPath(shape.translated(0, 1.5), QColor(20, 12, 6, 120));
    // While the key is held it uses a darker, flatter look in place of the bright cream one.
    art::Look look = held ? art::Look{QColor(206, 192, 170), QColor(230, 220, 202), QColor(96, 72, 50),
                                      QColor(0, 0, 0, 30)}
                          : art::Look{QColor(255, 252, 244), QColor(226, 216, 198), QColor(96, 72, 50),
                                      QColor(255, 255, 255, 220)};
    art::fillLook(p, shape, look);
}

void digitPlace(QPainter& p, QSizeF size) {
    QRectF r(1, 1, size.width() - 2, size.height() - 2.5);
    art::recessedField(p, art::roundedRect(r, 6), QColor(246, 240, 228));
}

void failureBand(QPainter& p, QSizeF size) {
    QRectF r(0, 0, size.width(), size.height() - 1);
    QPainterPath shape = art::roundedRect(r, 11);
    p.fillPath(shape.translated(0, 1), QColor(20, 12, 6, 90));
    art::fillLook(p, shape, art::looks::brick());
}

void checkMark(QPainter& p, QSizeF size) {
    // The glyph box is a square on the longer side plus 4, so it spills 2 points past the picture
    // on that side: a 20 by 16 picture gets a 24-point box at (-2, -4).
    double side = std::max(size.width(), size.height()) + 4;
    QRectF box((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    art::embossedGlyph(p, glyph::check(box, 3.2), QColor(47, 91, 136), 1, 160);
}

void disclosure(QPainter& p, QSizeF size) {
    double side = size.height() * 1.4;
    QRectF box((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    p.fillPath(glyph::chevron(box, false, 3), QColor(140, 130, 120));
}

} // namespace scribora::generator::controls
