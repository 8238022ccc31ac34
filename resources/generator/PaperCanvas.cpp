/*
 * Draws through a QPainter opened on the caller's image and scaled so that callers work in page
 * points. Straight rules and rectangles leave that transform: device and snap round their edges to
 * device pixels, and fillDevice fills those whole pixels without antialiasing. A rule, dot or
 * stroke narrower than about one pixel is widened to that minimum and its colour faded by faded.
 * Curves and shapes go through the scaled, antialiased painter, and the rule families are loops
 * over hline, vline and dot. The painter stays active on the image as long as the canvas lives.
 */
#include "resources/generator/PaperCanvas.h"

#include <algorithm>
#include <cmath>

namespace scribora::generator {

PaperCanvas::PaperCanvas(QImage& image, double scale) : scale_(scale), painter_(&image) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.scale(scale, scale);
}

// Rounds half away from zero: at scale 0.5, 101 points becomes pixel 51.
int PaperCanvas::device(double points) const {
    return static_cast<int>(std::lround(points * scale_));
}

// Rounds the width to whole pixels, at least one, and centres them on the position. At scale 2, a
// 1.5-point rule at 100 covers pixels 199 to 201 at full colour. At scale 0.25, a 1-point rule is
// one pixel faded to 0.45. A width rounded down keeps its full colour.
PaperCanvas::Span PaperCanvas::snap(double at, double width) const {
    double exact = width * scale_;
    int length = std::max(1, static_cast<int>(std::lround(exact)));
    int start = static_cast<int>(std::lround(at * scale_ - length / 2.0));
    // Rules thinner than a pixel keep their weight by fading, down to a floor
    // below which they would vanish on a thumbnail.
    double fade = exact < length ? std::max(0.45, exact / length) : 1.0;
    return {start, length, fade};
}

QColor PaperCanvas::faded(const QColor& color, double fade) const {
    QColor c = color;
    c.setAlphaF(static_cast<float>(color.alphaF() * fade));
    return c;
}

void PaperCanvas::fill(const QColor& color) {
    fillRect(page(), color);
}

// Each edge is rounded on its own, so rectangles sharing an edge meet with no gap or overlap; a
// side of at least one pixel keeps a thin rectangle from vanishing.
void PaperCanvas::fillRect(const QRectF& rect, const QColor& color) {
    int x0 = device(rect.left()), y0 = device(rect.top());
    int x1 = device(rect.right()), y1 = device(rect.bottom());
    fillDevice(QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)), color);
}

// Resetting the transform makes the QRect mean device pixels, and turning antialiasing off fills
// exactly those pixels; restore brings back the scale and the hint for later shapes.
void PaperCanvas::fillDevice(const QRect& pixels, const QColor& color) {
    painter_.save();
    painter_.resetTransform();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.fillRect(pixels, color);
    painter_.restore();
}

void PaperCanvas::hline(double x0, double x1, double y, const QColor& color, double width) {
    Span s = snap(y, width);
    int a = device(x0), b = device(x1);
    fillDevice(QRect(a, s.start, std::max(1, b - a), s.length), faded(color, s.fade));
}

void PaperCanvas::vline(double x, double y0, double y1, const QColor& color, double width) {
    Span s = snap(x, width);
    int a = device(y0), b = device(y1);
    fillDevice(QRect(s.start, a, s.length, std::max(1, b - a)), faded(color, s.fade));
}

// The horizontal rules reach half a width past the corners and the verticals stop half a width
// short, so the corners come from the horizontals and the verticals only span between them.
void PaperCanvas::frame(const QRectF& rect, const QColor& color, double width) {
    double half = width / 2;
    hline(rect.left() - half, rect.right() + half, rect.top(), color, width);
    hline(rect.left() - half, rect.right() + half, rect.bottom(), color, width);
    vline(rect.left(), rect.top() + half, rect.bottom() - half, color, width);
    vline(rect.right(), rect.top() + half, rect.bottom() - half, color, width);
}

void PaperCanvas::dashedHline(double x0, double x1, double y, const QColor& color, double dash, double gap,
                              double width) {
    // Each dash starts dash + gap after the last and the final one is cut at the end: from 0 to 10
    // with dash 4 and gap 4 this gives 0–4 and 8–10.
    for (double x = x0; x < x1; x += dash + gap)
        hline(x, std::min(x + dash, x1), y, color, width);
}

void PaperCanvas::dashedVline(double x, double y0, double y1, const QColor& color, double dash, double gap,
                              double width) {
    for (double y = y0; y < y1; y += dash + gap)
        vline(x, y, std::min(y + dash, y1), color, width);
}

// The minimum is 0.6 device pixels; at scale 0.25 that is 2.4 points, so a 1-point dot is drawn at
// 2.4 with its colour faded to the 0.5 floor.
void PaperCanvas::dot(QPointF center, double radius, const QColor& color) {
    double minimum = 0.6 / scale_;
    double fade = radius < minimum ? std::max(0.5, radius / minimum) : 1.0;
    fillEllipse(center, std::max(radius, minimum), std::max(radius, minimum), faded(color, fade));
}

// The pen is never thinner than one device pixel: at scale 0.5 a 1.2-point stroke is drawn 2
// points wide at 0.6 of its alpha.
void PaperCanvas::stroke(const QPainterPath& path, const QColor& color, double width) {
    double minimum = 1.0 / scale_;
    double fade = width < minimum ? std::max(0.45, width / minimum) : 1.0;
    QPen pen(faded(color, fade), std::max(width, minimum), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter_.strokePath(path, pen);
}

void PaperCanvas::fillPath(const QPainterPath& path, const QColor& color) {
    painter_.fillPath(path, color);
}

void PaperCanvas::strokeEllipse(QPointF center, double rx, double ry, const QColor& color, double width) {
    QPainterPath path;
    path.addEllipse(center, rx, ry);
    stroke(path, color, width);
}

void PaperCanvas::fillEllipse(QPointF center, double rx, double ry, const QColor& color) {
    QPainterPath path;
    path.addEllipse(center, rx, ry);
    fillPath(path, color);
}

void PaperCanvas::strokeRoundedRect(const QRectF& rect, double radius, const QColor& color, double width) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    stroke(path, color, width);
}

void PaperCanvas::fillRoundedRect(const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    fillPath(path, color);
}

void PaperCanvas::shadow(const QRectF& rect, double blur, double opacity) {
    // Layered translucent rounded rectangles approximate a gaussian blur and
    // stay deterministic and cheap.
    const int layers = 10;
    // Layers go from the widest to the narrowest, each with a tenth of the opacity and shifted
    // down by 0.4 blur, so they pile up towards the rectangle; with opacity 0.3 the centre reaches
    // about 1 − 0.97¹⁰ ≈ 0.26.
    for (int i = layers; i >= 1; --i) {
        double grow = blur * i / layers;
        QColor c(0, 0, 0);
        c.setAlphaF(static_cast<float>(opacity / layers));
        fillRoundedRect(rect.adjusted(-grow, -grow + blur * 0.4, grow, grow + blur * 0.4), grow, c);
    }
}

// The 0.01 tolerance lets a rule land on the bottom edge despite accumulated rounding; the first
// rule is on the area's top.
void PaperCanvas::ruledLines(const QRectF& area, double spacing, const QColor& color, double width) {
    for (double y = area.top(); y <= area.bottom() + 0.01; y += spacing)
        hline(area.left(), area.right(), y, color, width);
}

void PaperCanvas::grid(const QRectF& area, double spacing, const QColor& color, double width) {
    for (double y = area.top(); y <= area.bottom() + 0.01; y += spacing)
        hline(area.left(), area.right(), y, color, width);
    for (double x = area.left(); x <= area.right() + 0.01; x += spacing)
        vline(x, area.top(), area.bottom(), color, width);
}

void PaperCanvas::dotGrid(const QRectF& area, double spacing, double radius, const QColor& color) {
    for (double y = area.top(); y <= area.bottom() + 0.01; y += spacing)
        for (double x = area.left(); x <= area.right() + 0.01; x += spacing)
            dot({x, y}, radius, color);
}

void PaperCanvas::staff(double x0, double x1, double top, double spacing, const QColor& color, int lines,
                        double width) {
    for (int i = 0; i < lines; ++i)
        hline(x0, x1, top + i * spacing, color, width);
    vline(x0, top, top + (lines - 1) * spacing, color, width);
    vline(x1, top, top + (lines - 1) * spacing, color, width);
}

void PaperCanvas::checkBox(QPointF topLeft, double size, const QColor& color) {
    strokeRoundedRect(QRectF(topLeft, QSizeF(size, size)), size * 0.18, color, 1.2);
}

} // namespace scribora::generator
