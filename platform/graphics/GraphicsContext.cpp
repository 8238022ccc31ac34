/*
 * Drawing calls are turned into QPainter operations in point coordinates; a base scale set once in
 * beginPainting maps points to device pixels. Each shape helper standardizes its rectangle, so
 * negative sizes draw the same as positive ones, and strokes share one pen style. Transform, clip
 * and opacity calls change the painter's state, which save()/restore() bracket. drawImage tries
 * cheaper routes first: an exact pixel copy, then a subclass's own drawing. Only when both decline
 * does it tell the subclass through willDrawImage and draw, in nine slices for stretchable images.
 */
#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/QtConversions.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QPen strokePen(const Color& color, double lineWidth) {
    // The platform's defaults: butt caps and mitred joins.
    QPen pen(toQt(color), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

QPainterPath roundedRectPath(const Rect& rect, double cornerRadius) {
    QPainterPath path;
    const QRectF r = toQt(rect.standardized());
    // The radius is at most half the shorter side, and negative radii become 0: a 100×40 rectangle
    // asked for radius 30 gets 20.
    const double radius = std::clamp(cornerRadius, 0.0, std::min(r.width(), r.height()) / 2);
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Draws a stretchable image in nine slices: the corners at their size in
// points, the edges stretched along one axis and the centre along both. When
// the rectangle is smaller than the caps, the caps shrink in proportion.
void drawNineSlice(QPainter& painter, const Image& image, const QRectF& target) {
    const QImage& pixels = image.qimage();
    const double scale = image.scale();
    const EdgeInsets& caps = image.capInsets();
    const Size size = image.size();

    // Each cap is clipped to the image's size, and the right and bottom caps to what the left and
    // top leave, so opposite caps never overlap in the source.
    const double left = std::min(caps.left, size.width);
    const double right = std::min(caps.right, size.width - left);
    const double top = std::min(caps.top, size.height);
    const double bottom = std::min(caps.bottom, size.height - top);

    // For example, left and right caps of 10 points in a target 15 wide give shrinkX 0.75. Each
    // cap is drawn 7.5 wide and the centre column gets no width, so it is skipped below.
    const double shrinkX =
        left + right > target.width() && left + right > 0 ? target.width() / (left + right) : 1.0;
    const double shrinkY =
        top + bottom > target.height() && top + bottom > 0 ? target.height() / (top + bottom) : 1.0;

    // The source edges are in pixels (caps in points times the image scale), while the destination
    // edges are in points, in the target's space.
    const double sx[4] = {0, left * scale, pixels.width() - right * scale, double(pixels.width())};
    const double sy[4] = {0, top * scale, pixels.height() - bottom * scale, double(pixels.height())};
    const double dx[4] = {target.left(), target.left() + left * shrinkX, target.right() - right * shrinkX,
                          target.right()};
    const double dy[4] = {target.top(), target.top() + top * shrinkY, target.bottom() - bottom * shrinkY,
                          target.bottom()};

    // Antialiased pieces meeting on a fractional pixel each cover it partly,
    // which leaves a seam of lighter pixels across the image.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF source(sx[column], sy[row], sx[column + 1] - sx[column], sy[row + 1] - sy[row]);
            const QRectF destination(dx[column], dy[row], dx[column + 1] - dx[column], dy[row + 1] - dy[row]);
            // Empty source or destination pieces are skipped rather than drawn.
            if (source.width() <= 0 || source.height() <= 0 || destination.width() <= 0 ||
                destination.height() <= 0)
                continue;
            painter.drawImage(destination, pixels, source);
        }
    }
    painter.restore();
}

} // namespace

bool GraphicsContext::beginPainting(QPaintDevice* device, Size sizeInPoints, double baseScale) {
    size_ = sizeInPoints;
    baseScale_ = baseScale;
    // The painter is created on first use and kept across paintings. An active painter is not
    // begun again; only the state below is reset.
    if (!painter_)
        painter_ = std::make_unique<QPainter>();
    if (!painter_->isActive() && !painter_->begin(device))
        return false;
    painter_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                             QPainter::TextAntialiasing);
    // Every later transform is concatenated on top of this base scale, which transform() removes
    // again.
    painter_->setWorldTransform(QTransform::fromScale(baseScale, baseScale));
    painter_->setClipping(false);
    painter_->setOpacity(1.0);
    return true;
}

void GraphicsContext::endPainting() {
    if (painter_ && painter_->isActive())
        painter_->end();
}

void GraphicsContext::concat(const AffineTransform& t) {
    // With combine set to true, Qt multiplies t before the current matrix. translate, scale and
    // rotate all come through here.
    painter_->setWorldTransform(toQt(t), true);
}

AffineTransform GraphicsContext::transform() const {
    const QTransform base = QTransform::fromScale(baseScale_, baseScale_);
    // Qt's world matrix is the user transform times the base scale, so multiplying by the inverse
    // scale leaves just the user part. With base 2 after translate(10, 0), this returns
    // translation(10, 0).
    return fromQt(painter_->worldTransform() * base.inverted());
}

void GraphicsContext::clipTo(const Rect& rect) {
    // IntersectClip against no clip at all would clip everything away.
    painter_->setClipRect(toQt(rect.standardized()),
                          painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void GraphicsContext::clipToRoundedRect(const Rect& rect, double cornerRadius) {
    // The same rule as clipTo applies: the path replaces the clip only when there is none.
    painter_->setClipPath(roundedRectPath(rect, cornerRadius),
                          painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void GraphicsContext::setAlpha(double alpha) {
    // Opacities multiply: 0.5 followed by setAlpha(0.5) gives 0.25, and restore() brings back the
    // earlier value.
    painter_->setOpacity(painter_->opacity() * std::clamp(alpha, 0.0, 1.0));
}

double GraphicsContext::alpha() const {
    // This is the combined opacity of every setAlpha since beginPainting, not the last value
    // passed in.
    return painter_->opacity();
}

void GraphicsContext::fillRect(const Rect& rect, const Color& color) {
    painter_->fillRect(toQt(rect.standardized()), toQt(color));
}

void GraphicsContext::clearRect(const Rect& rect) {
    QPaintEngine* engine = painter_->paintEngine();
    if (engine == nullptr || !engine->hasFeature(QPaintEngine::PorterDuff)) {
        // A PDF page has no transparent pixels: cleared is blank paper.
        fillRect(rect, Color::white());
        return;
    }
    // In Clear mode the fill colour is ignored; save/restore puts the composition mode back for
    // later drawing.
    painter_->save();
    painter_->setCompositionMode(QPainter::CompositionMode_Clear);
    painter_->fillRect(toQt(rect.standardized()), Qt::black);
    painter_->restore();
}

void GraphicsContext::fillRoundedRect(const Rect& rect, double cornerRadius, const Color& color) {
    painter_->fillPath(roundedRectPath(rect, cornerRadius), toQt(color));
}

void GraphicsContext::fillEllipse(const Rect& inRect, const Color& color) {
    QPainterPath path;
    path.addEllipse(toQt(inRect.standardized()));
    painter_->fillPath(path, toQt(color));
}

void GraphicsContext::strokeRect(const Rect& rect, const Color& color, double lineWidth) {
    QPainterPath path;
    path.addRect(toQt(rect.standardized()));
    painter_->strokePath(path, strokePen(color, lineWidth));
}

void GraphicsContext::strokeRoundedRect(const Rect& rect, double cornerRadius, const Color& color,
                                        double lineWidth) {
    painter_->strokePath(roundedRectPath(rect, cornerRadius), strokePen(color, lineWidth));
}

void GraphicsContext::strokeEllipse(const Rect& inRect, const Color& color, double lineWidth) {
    QPainterPath path;
    path.addEllipse(toQt(inRect.standardized()));
    painter_->strokePath(path, strokePen(color, lineWidth));
}

void GraphicsContext::strokeLine(Point from, Point to, const Color& color, double lineWidth) {
    QPainterPath path(toQt(from));
    path.lineTo(toQt(to));
    painter_->strokePath(path, strokePen(color, lineWidth));
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    // A null image, a null rectangle or an empty target draws nothing.
    if (image.isNull() || rect.isNull())
        return;
    const QRectF target = toQt(rect.standardized());
    if (target.isEmpty())
        return;
    // Stretchable images skip both shortcuts. When either shortcut draws, willDrawImage is not
    // called.
    if (!image.isStretchable() &&
        (drawPixelForPixel(image.qimage(), target) || drawImageItself(image.qimage(), target)))
        return;
    willDrawImage(image.qimage());
    if (image.isStretchable()) {
        drawNineSlice(*painter_, image, target);
        return;
    }
    painter_->drawImage(target, image.qimage());
}

bool GraphicsContext::drawPixelForPixel(const QImage& pixels, const QRectF& target) {
    // A raster image that lands on whole device pixels at its own size needs no
    // resampling; smoothing it anyway costs a full-page filter pass. A flipped
    // or mirrored context must turn the image over, so it takes the slow path.
    const QTransform& world = painter_->worldTransform();
    // Only translation and positive scaling on a raster engine qualify, because only there does a
    // device rectangle map to whole pixels without turning the image over.
    if (world.type() > QTransform::TxScale || world.m11() <= 0 || world.m22() <= 0 ||
        !painter_->paintEngine() || painter_->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    // For example, a 200×100-pixel image at scale 2 is 100×50 points; drawn at (10, 5) under base
    // scale 2, it maps to (20, 10, 200, 100), matches, and is copied at pixel (20, 10).
    const QRectF device = world.mapRect(target);
    const QPointF origin = device.topLeft();
    // A tolerance of a thousandth of a pixel absorbs floating-point error from the scale.
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-3; };
    if (std::abs(device.width() - pixels.width()) > 1e-3 ||
        std::abs(device.height() - pixels.height()) > 1e-3 || !whole(origin.x()) || !whole(origin.y()))
        return false;
    painter_->save();
    // The identity transform makes the QPoint a device pixel, so Qt copies the pixels without any
    // scaling.
    painter_->resetTransform();
    painter_->drawImage(
        QPoint(static_cast<int>(std::round(origin.x())), static_cast<int>(std::round(origin.y()))), pixels);
    painter_->restore();
    return true;
}

void GraphicsContext::drawImage(const Image& image, Point atPoint) {
    // The image's size in points, its pixels divided by its scale, sets the rectangle.
    drawImage(image, Rect(atPoint, image.size()));
}

Size GraphicsContext::drawText(const std::string& text, const Rect& inRect, const TextStyle& style) {
    return drawTextInRect(*painter_, text, inRect, style);
}

Size GraphicsContext::drawText(const std::string& text, Point atPoint, const Font& font, const Color& color) {
    return drawTextAtPoint(*painter_, text, atPoint, font, color);
}

} // namespace platform
