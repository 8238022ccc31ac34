#pragma once
// Drawing on a paper page in points (768 × 960) at any pixel scale.
//
// Straight rules are snapped to whole device pixels so they stay crisp at
// every scale; a rule thinner than one pixel is drawn one pixel wide with its
// colour faded, so a 1/4 scale thumbnail keeps the page's overall tone.
// Curves and shapes go through the painter with antialiasing on.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace scribora::generator {

class PaperCanvas {
public:
    static constexpr double pageWidth = 768;
    static constexpr double pageHeight = 960;

    PaperCanvas(QImage& image, double scale);

    double scale() const { return scale_; }
    QRectF page() const { return {0, 0, pageWidth, pageHeight}; }
    // The painter, transformed to points and antialiased, for shapes.
    QPainter& painter() { return painter_; }

    void fill(const QColor& color);
    void fillRect(const QRectF& rect, const QColor& color);
    // Rules of `width` points, crisp at any scale.
    void hline(double x0, double x1, double y, const QColor& color, double width = 1);
    void vline(double x, double y0, double y1, const QColor& color, double width = 1);
    void frame(const QRectF& rect, const QColor& color, double width = 1);
    // A horizontal rule drawn as dashes of `dash` points with gaps of `gap`.
    void dashedHline(double x0, double x1, double y, const QColor& color, double dash, double gap,
                     double width = 1);
    void dashedVline(double x, double y0, double y1, const QColor& color, double dash, double gap,
                     double width = 1);
    // A round dot, never smaller than about one device pixel.
    void dot(QPointF center, double radius, const QColor& color);
    // Stroked and filled shapes in points.
    void stroke(const QPainterPath& path, const QColor& color, double width);
    void fillPath(const QPainterPath& path, const QColor& color);
    void strokeEllipse(QPointF center, double rx, double ry, const QColor& color, double width);
    void fillEllipse(QPointF center, double rx, double ry, const QColor& color);
    void strokeRoundedRect(const QRectF& rect, double radius, const QColor& color, double width);
    void fillRoundedRect(const QRectF& rect, double radius, const QColor& color);
    // A soft drop shadow under a rectangle, as a card lying on the page.
    void shadow(const QRectF& rect, double blur, double opacity);

    // Families of rules used by many papers.
    void ruledLines(const QRectF& area, double spacing, const QColor& color, double width = 1);
    void grid(const QRectF& area, double spacing, const QColor& color, double width = 1);
    void dotGrid(const QRectF& area, double spacing, double radius, const QColor& color);
    // A five-line staff (or `lines` lines) whose top line is at `top`.
    void staff(double x0, double x1, double top, double spacing, const QColor& color, int lines = 5,
               double width = 1);
    // A square check box for lists.
    void checkBox(QPointF topLeft, double size, const QColor& color);

private:
    struct Span {
        int start;
        int length;
        double fade;
    };
    // The device pixels a rule of `width` points centred on `at` covers.
    Span snap(double at, double width) const;
    int device(double points) const;
    // Fills whole device pixels, outside the painter's transform.
    void fillDevice(const QRect& pixels, const QColor& color);
    QColor faded(const QColor& color, double fade) const;

    double scale_;
    QPainter painter_;
};

// The page's size, short for the papers' drawing code.
inline constexpr double W = PaperCanvas::pageWidth;
inline constexpr double H = PaperCanvas::pageHeight;

} // namespace scribora::generator
