#pragma once
// Shared means of the interface images: the palette of the chrome (walnut
// bars, slate blue, brick red, cream paper), bevelled fills, soft shadows and
// embossed glyphs. Everything is drawn in points on a painter that the caller
// scaled to the pixel density, so the 1x and @2x images match.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace scribora::generator::art {

// The two ends of a vertical gradient and the outline of a piece of chrome.
struct Look {
    QColor top;
    QColor bottom;
    QColor border;
    QColor highlight; // the 1-point light line under the top edge
};

namespace looks {
Look walnut();        // buttons on the bars
Look walnutPressed(); // the same, held down or selected
Look slate();         // the confirming blue buttons
Look slatePressed();
Look brick(); // destructive and buying buttons
Look brickPressed();
Look pewter();   // a finished state, not to be pressed
Look charcoal(); // the neutral choice beside a red one
} // namespace looks

namespace tone {
inline QColor cream() {
    return QColor(250, 243, 226);
}
inline QColor ink() {
    return QColor(62, 40, 24);
}
inline QColor gold() {
    return QColor(255, 208, 118);
}
inline QColor shadow(int alpha) {
    return QColor(28, 16, 8, alpha);
}
} // namespace tone

enum class Corners { All, Top, Bottom, Left, Right, None };

// A rectangle with the given corners rounded by `radius`.
QPainterPath roundedRect(const QRectF& rect, double radius, Corners corners = Corners::All);
// Fills `path` with the look: gradient over `path`'s bounds, the highlight
// line inside the top edge and a hairline border.
void fillLook(QPainter& p, const QPainterPath& path, const Look& look);
// A soft shadow of `path`, built of widening translucent strokes so the same
// picture comes out on every machine.
void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, double blur, int alpha);
// A glyph in `color` with a one-point shade below it (embossed look); a
// negative `shadeY` puts the shade above, as for light text on dark chrome.
void embossedGlyph(QPainter& p, const QPainterPath& glyph, const QColor& color, double shadeY = -1,
                   int shadeAlpha = 110);
// The outline of strokes of `width` as a fillable path (for line glyphs).
QPainterPath outlined(const QPainterPath& strokes, double width, Qt::PenCapStyle cap = Qt::RoundCap);
// A round button: shadow, filled disc in the look and a ring of `ring` points.
void disc(QPainter& p, QPointF centre, double radius, const Look& look, const QColor& ring, double ringWidth);

// A round button filling `size`: a disc in the look with a white ring and a
// white glyph (in the 24-point grid of IconGlyphs) at `glyphScale` of its radius.
void roundGlyphButton(QPainter& p, QSizeF size, const Look& look, const QPainterPath& glyph24,
                      double glyphScale);
// A sunken field of `shape`: a light line under it, an inner shadow at its top
// and a dark outline.
void recessedField(QPainter& p, const QPainterPath& shape, const QColor& fill);

} // namespace scribora::generator::art
