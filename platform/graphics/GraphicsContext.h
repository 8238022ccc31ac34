#pragma once
// Drawing contexts over QPainter: a bitmap context (points × screen scale,
// BitmapContext.h) and a PDF context (PdfContext.h). Coordinates are in points
// with the origin top-left, as a view's drawing expects; the context's base
// transformation maps points to device pixels, and transform() is the current
// transformation on top of it. The painter is there for drawing that these
// helpers do not cover; its state changes go through save()/restore().

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;

    QPainter& painter() { return *painter_; }
    Size size() const { return size_; }                 // in points
    virtual double contentScale() const { return 1.0; } // device pixels per point

    // State: transformation, clipping and alpha, saved and restored together.
    void save() { painter_->save(); }
    void restore() { painter_->restore(); }
    void concat(const AffineTransform& t); // t first, then the current one
    void translate(double dx, double dy) { concat(AffineTransform::translation(dx, dy)); }
    void scale(double sx, double sy) { concat(AffineTransform::scale(sx, sy)); }
    void rotate(double radians) { concat(AffineTransform::rotation(radians)); }
    AffineTransform transform() const; // points to points, without the base scale
    void clipTo(const Rect& rect);     // intersects the current clip
    void clipToRoundedRect(const Rect& rect, double cornerRadius);
    void setAlpha(double alpha); // multiplies the current opacity
    double alpha() const;

    // Shapes.
    void fillRect(const Rect& rect, const Color& color);
    void clearRect(const Rect& rect); // makes the pixels transparent
    void fillRoundedRect(const Rect& rect, double cornerRadius, const Color& color);
    void fillEllipse(const Rect& inRect, const Color& color);
    void strokeRect(const Rect& rect, const Color& color, double lineWidth);
    void strokeRoundedRect(const Rect& rect, double cornerRadius, const Color& color, double lineWidth);
    void strokeEllipse(const Rect& inRect, const Color& color, double lineWidth);
    void strokeLine(Point from, Point to, const Color& color, double lineWidth);

    // Images: scaled into the rectangle; a stretchable image is drawn in nine
    // slices. At a point: at the image's own size in points.
    void drawImage(const Image& image, const Rect& rect);
    void drawImage(const Image& image, Point atPoint);

    // Text (TextDrawing.h); each answers the size drawn.
    Size drawText(const std::string& text, const Rect& inRect, const TextStyle& style);
    Size drawText(const std::string& text, Point atPoint, const Font& font, const Color& color);

protected:
    GraphicsContext() = default;
    // Starts the painter on the device (or resets its state when it is already
    // painting there) with the base scale and common hints; false when the
    // device cannot be painted on.
    bool beginPainting(QPaintDevice* device, Size sizeInPoints, double baseScale);
    void endPainting();
    // Told before the painter draws an image (a PDF chooses how to store it).
    virtual void willDrawImage(const QImage&) {}
    // Draws an image into the target (in points) by the context's own means;
    // false leaves it to the painter.
    virtual bool drawImageItself(const QImage&, const QRectF&) { return false; }

    std::unique_ptr<QPainter> painter_;

private:
    bool drawPixelForPixel(const QImage& pixels, const QRectF& target);

    Size size_;
    double baseScale_ = 1.0;
};

} // namespace platform
