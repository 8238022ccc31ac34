#pragma once
// Drawing contexts over QPainter: a bitmap context (points × screen scale) and
// a PDF context. Coordinates are in points with the origin top-left, as a
// view's drawing expects; the current transformation maps points to pixels.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <QPainter>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;

    // The painter for drawing; state changes go through save()/restore().
    QPainter& painter() { return *painter_; }

    void save() { painter_->save(); }
    void restore() { painter_->restore(); }
    void concat(const AffineTransform& t);
    void translate(double dx, double dy) { concat(AffineTransform::translation(dx, dy)); }
    void scale(double sx, double sy) { concat(AffineTransform::scale(sx, sy)); }
    void clipTo(const Rect& rect);
    void setAlpha(double alpha); // multiplies the current opacity
    void fillRect(const Rect& rect, const Color& color);
    void drawImage(const Image& image, const Rect& rect);

protected:
    std::unique_ptr<QPainter> painter_;
};

} // namespace platform
