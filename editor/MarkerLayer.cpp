#include "editor/MarkerLayer.h"

#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/QtConversions.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace scribora {

using platform::Point;
using platform::Rect;

namespace {

// The painting surface of the page view, linked without owning it.
class PaintLayerLink : public MarkerLayerSurface {
public:
    explicit PaintLayerLink(const std::shared_ptr<PaintLayer>& layer) : layer_(layer) {}

    int queueCount() const override {
        auto layer = layer_.lock();
        return layer ? layer->queueCount() : 0;
    }
    Rect surfaceBounds() const override {
        auto layer = layer_.lock();
        return layer ? layer->bounds() : Rect();
    }
    void drawMarkerData(const std::vector<std::uint8_t>& data, const Rect& inRect) override {
        if (auto layer = layer_.lock()) {
            layer->drawMarkerData(data, inRect);
        }
    }
    void presentRenderBuffer() override {
        if (auto layer = layer_.lock()) {
            layer->presentRenderBuffer();
        }
    }
    std::shared_ptr<PaintLayer> paintLayer() const { return layer_.lock(); }

private:
    std::weak_ptr<PaintLayer> layer_;
};

double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

Point midpoint(Point a, Point b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Where the next segment goes: lengths of 0 on both sides leave the point
// where it is instead of dividing by zero.
double ratio(double first, double second) {
    const double sum = first + second;
    return sum > 0 ? first / sum : 0.5;
}

Rect squareAround(Point center, double halfSide) {
    return Rect(center.x - halfSide, center.y - halfSide, 2 * halfSide, 2 * halfSide);
}

void preparePainter(QPainter& painter, const MarkerLayer::StrokeStyle& style) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Exclusive or keeps a marker that crosses itself at an even half coverage.
    painter.setCompositionMode(style.exclusiveOr ? QPainter::CompositionMode_Xor
                                                 : QPainter::CompositionMode_SourceOver);
}

// Paints into the part of the bitmap an area covers, through an image over
// that part of its memory: a painter on the whole page costs more than the
// few pixels a segment touches.
struct PartPainter {
    PartPainter(QImage& bitmap, const QRectF& area) {
        const QRect part = area.toAlignedRect().intersected(bitmap.rect());
        if (part.isEmpty()) {
            return;
        }
        uchar* bits = bitmap.bits() + std::size_t(part.y()) * std::size_t(bitmap.bytesPerLine()) +
                      std::size_t(part.x()) * 4;
        image = QImage(bits, part.width(), part.height(), bitmap.bytesPerLine(), bitmap.format());
        painter.begin(&image);
        painter.translate(-part.x(), -part.y());
    }
    QImage image;
    QPainter painter;
};

QColor strokeColor(const MarkerLayer::StrokeStyle& style) {
    return platform::toQt(style.color.withAlpha(style.color.alpha * style.alpha));
}

} // namespace

MarkerLayer::StrokeStyle MarkerLayer::StrokeStyle::forTool(int toolType, int sizeIndex,
                                                           const platform::Color& color) {
    StrokeStyle style;
    style.color = color;
    if (toolType == ToolTypeMarker) {
        style.baseWidth = 5.0 * sizeIndex + 32;
        style.alpha = 0.5;
        style.exclusiveOr = true;
    } else if (toolType == ToolTypePen) {
        style.baseWidth = 2.0 * sizeIndex + 1;
    }
    return style;
}

std::array<Point, 2> MarkerLayer::controlPoints(Point p0, Point p1, Point p2, Point p3) {
    const Point m01 = midpoint(p0, p1), m12 = midpoint(p1, p2), m23 = midpoint(p2, p3);
    const double k1 = ratio(distance(p0, p1), distance(p1, p2));
    const double k2 = ratio(distance(p1, p2), distance(p2, p3));
    const Point b1{m01.x + k1 * (m12.x - m01.x), m01.y + k1 * (m12.y - m01.y)};
    const Point b2{m12.x + k2 * (m23.x - m12.x), m12.y + k2 * (m23.y - m12.y)};
    constexpr double smoothing = 0.8;
    return {Point{p1.x + smoothing * (m12.x - b1.x), p1.y + smoothing * (m12.y - b1.y)},
            Point{p2.x + smoothing * (m12.x - b2.x), p2.y + smoothing * (m12.y - b2.y)}};
}

std::shared_ptr<MarkerLayer> MarkerLayer::create(const Rect& frame) {
    return View::create<MarkerLayer>(frame);
}

MarkerLayer::MarkerLayer(const Rect& frame) : View(frame) {
    setBackgroundColor(platform::Color::clear());
    setOpaque(false);
    setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    // Told of every finger, so a second one can call the stroke off.
    setMultipleTouchEnabled(true);
    scale_ = platform::Screen::mainScreen().scale();
    pixelWidth_ = std::max(pixelsOf(bounds().width(), scale_), 0);
    pixelHeight_ = std::max(pixelsOf(bounds().height(), scale_), 0);
}

void MarkerLayer::makeBitmap() {
    if (!bitmap_.isNull() || !hasBitmap()) {
        return;
    }
    // A failed allocation leaves a null image: no bitmap, nothing drawn.
    // The painter's own format, so strokes and redraws need no conversion.
    bitmap_ = QImage(pixelWidth_, pixelHeight_, QImage::Format_ARGB32_Premultiplied);
    if (!bitmap_.isNull()) {
        bitmap_.fill(Qt::transparent);
    }
    blank_ = true;
}

MarkerLayer::~MarkerLayer() {
    finishPendingStroke();
}

void MarkerLayer::setPaintLayer(const std::shared_ptr<PaintLayer>& paintLayer) {
    surface_ = paintLayer ? std::make_shared<PaintLayerLink>(paintLayer) : nullptr;
}

std::shared_ptr<PaintLayer> MarkerLayer::paintLayer() const {
    auto link = std::dynamic_pointer_cast<PaintLayerLink>(surface_);
    return link ? link->paintLayer() : nullptr;
}

void MarkerLayer::setSurface(std::shared_ptr<MarkerLayerSurface> surface) {
    surface_ = std::move(surface);
}

bool MarkerLayer::surfaceIsBusy() const {
    return surface_ && surface_->queueCount() > kMaximumPendingSnapshots;
}

// Touches

void MarkerLayer::touchesBegan(const platform::TouchSet& touches, const platform::Event& event) {
    const auto touch = touches.anyObject();
    if (!touch) {
        return;
    }
    // Two fingers on the layer are a pinch, a pan or a two-finger tap: never ink.
    if (event.touchesForView(this).size() > 1) {
        abandonStroke();
        return;
    }
    strokeTouch_ = touch;
    // A stroke ended before the last one was displayed: its hand-over is
    // finished now, so it is not handed over twice.
    completeHandOver();
    // Refused as a whole, so its later moves never join it to another stroke.
    strokeRefused_ = surfaceIsBusy();
    if (strokeRefused_) {
        return;
    }
    makeBitmap();
    if (heldStroke_) {
        heldBitmap_ = bitmap_.copy();
    }
    wasDrawing_ = false;
    needToClear_ = false;
    const Point location = touch->locationInView(this);
    points_ = {kEmptyPoint, kEmptyPoint, kEmptyPoint, Point{location.x * scale_, location.y * scale_}};
    auto& tools = ToolsManager::sharedToolsManager();
    // The look holds for the whole stroke.
    style_ = StrokeStyle::forTool(tools.selectedToolType(), tools.getToolSize(),
                                  tools.getToolColor().value_or(platform::Color::black()));
}

void MarkerLayer::touchesMoved(const platform::TouchSet& touches, const platform::Event&) {
    const auto touch = strokeTouchIn(touches);
    if (!touch || strokeRefused_) {
        return;
    }
    needToPresent_ = true;
    if (surfaceIsBusy()) {
        return;
    }
    const Point location = touch->locationInView(this);
    points_ = {points_[1], points_[2], points_[3], Point{location.x * scale_, location.y * scale_}};
    drawToCache();
}

void MarkerLayer::touchesEnded(const platform::TouchSet& touches, const platform::Event&) {
    const auto touch = strokeTouchIn(touches);
    if (!touch) {
        return;
    }
    strokeTouch_.reset();
    if (strokeRefused_) {
        strokeRefused_ = false;
        return;
    }
    const Point location = touch->locationInView(this);
    drawTail({location.x * scale_, location.y * scale_});
    if (surfaceIsBusy()) {
        // Kept in the bitmap until a stroke can take it along.
        heldStroke_ = heldStroke_ || wasDrawing_;
        heldBitmap_.reset();
        return;
    }
    if (wasDrawing_) {
        wasDrawing_ = false;
    } else {
        stampDot({location.x * scale_, location.y * scale_});
    }
    handOver();
    setNeedsDisplay();
    platform::log("Stroke ended");
}

void MarkerLayer::touchesCancelled(const platform::TouchSet& touches, const platform::Event&) {
    if (!strokeTouchIn(touches)) {
        return;
    }
    strokeTouch_.reset();
    if (strokeRefused_) {
        strokeRefused_ = false;
        return;
    }
    dropStroke();
}

std::shared_ptr<platform::Touch> MarkerLayer::strokeTouchIn(const platform::TouchSet& touches) const {
    return strokeTouch_ && touches.contains(strokeTouch_) ? strokeTouch_ : nullptr;
}

void MarkerLayer::abandonStroke() {
    const bool drawing = strokeTouch_ && !strokeRefused_;
    strokeTouch_.reset();
    strokeRefused_ = false;
    if (drawing) {
        dropStroke();
    }
}

void MarkerLayer::dropStroke() {
    if (wasDrawing_) {
        wasDrawing_ = false;
        needToPresent_ = false;
        if (heldBitmap_) {
            // Only this stroke vanishes; the one held before it stays for the next.
            bitmap_ = std::move(*heldBitmap_);
            blank_ = false;
            markDirty(bounds());
        } else {
            needToClear_ = true;
        }
        setNeedsDisplay();
    }
    heldBitmap_.reset();
}

// Drawing

void MarkerLayer::drawToCache() {
    if (points_[1].x <= -1) {
        return;
    }
    Point p0 = points_[0];
    if (p0.x <= -1) {
        p0.x = points_[1].x;
    }
    if (p0.y <= -1) {
        p0.y = points_[1].y;
    }
    const Point p1 = points_[1], p2 = points_[2], p3 = points_[3];
    const double width = style_.baseWidth * 0.5 * scale_;
    if (!bitmap_.isNull() && width > 0) {
        const auto control = controlPoints(p0, p1, p2, p3);
        QPainterPath path(QPointF(p1.x, p1.y));
        path.cubicTo(QPointF(float(control[0].x), float(control[0].y)),
                     QPointF(float(control[1].x), float(control[1].y)), QPointF(p2.x, p2.y));
        // The curve stays inside its control points' hull.
        const double reach = width / 2 + 1;
        PartPainter part(bitmap_, path.controlPointRect().adjusted(-reach, -reach, reach, reach));
        QPainter& painter = part.painter;
        if (painter.isActive()) {
            preparePainter(painter, style_);
            if (path.controlPointRect().size().isNull()) {
                // A finger standing still: the round caps of a zero-length curve make a dot.
                painter.setPen(Qt::NoPen);
                painter.setBrush(strokeColor(style_));
                painter.drawEllipse(QPointF(p1.x, p1.y), width / 2, width / 2);
            } else {
                painter.strokePath(
                    path, QPen(strokeColor(style_), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            }
            blank_ = false;
        }
    }
    wasDrawing_ = true;
    // The width in pixels taken as points: enough around either end for any scale.
    markDirty(squareAround({p1.x / scale_, p1.y / scale_}, width)
                  .unionWith(squareAround({p2.x / scale_, p2.y / scale_}, width)));
}

void MarkerLayer::drawTail(Point end) {
    // A tap (no move, or moves that never left the place) is left to its dot.
    const bool moved = points_[2] != kEmptyPoint && (points_[2] != points_[3] || end != points_[3]);
    if (!wasDrawing_ && !moved) {
        return;
    }
    // Where the finger lifted, if it moved on from its last move.
    if (end != points_[3]) {
        points_ = {points_[1], points_[2], points_[3], end};
        drawToCache();
    }
    // The last segment, smoothed towards its own end.
    points_ = {points_[1], points_[2], points_[3], points_[3]};
    drawToCache();
}

void MarkerLayer::stampDot(Point pixel) {
    needToClear_ = true;
    needToPresent_ = true;
    const double diameter = style_.baseWidth;
    if (!bitmap_.isNull() && diameter > 0) {
        const double reach = diameter / 2 + 1;
        PartPainter part(bitmap_, QRectF(pixel.x - reach, pixel.y - reach, 2 * reach, 2 * reach));
        QPainter& painter = part.painter;
        if (painter.isActive()) {
            preparePainter(painter, style_);
            painter.setPen(Qt::NoPen);
            painter.setBrush(strokeColor(style_));
            painter.drawEllipse(QPointF(pixel.x, pixel.y), diameter / 2, diameter / 2);
            blank_ = false;
        }
    }
    markDirty(squareAround({pixel.x / scale_, pixel.y / scale_}, diameter));
}

void MarkerLayer::drawRect(platform::GraphicsContext& context, const Rect& rect) {
    const bool screen =
        platform::ViewRenderer::currentValues() == platform::ViewRenderer::Values::Presentation;
    if (needToClear_) {
        // The surface holds the stroke already: nothing to show in any render.
        if (screen) {
            completeHandOver();
            dirtyRect_ = Rect::null();
        }
        return;
    }
    if (screen) {
        dirtyRect_ = Rect::null();
    }
    if (bitmap_.isNull() || blank_) {
        return;
    }
    const Rect area = rect.intersection(bounds());
    if (area.isNull() || area.isEmpty()) {
        return;
    }
    // Whole bitmap pixels, so the screen can copy them one to one.
    const QRect source =
        QRectF((area.minX() - bounds().minX()) * scale_, (area.minY() - bounds().minY()) * scale_,
               area.width() * scale_, area.height() * scale_)
            .toAlignedRect()
            .intersected(bitmap_.rect());
    const QRectF target(bounds().minX() + source.x() / scale_, bounds().minY() + source.y() / scale_,
                        source.width() / scale_, source.height() / scale_);
    QPainter& painter = context.painter();
    const QTransform toDevice = painter.worldTransform();
    const QRectF device = toDevice.mapRect(target);
    if (toDevice.type() <= QTransform::TxScale && std::abs(device.width() - source.width()) < 1e-6 &&
        std::abs(device.height() - source.height()) < 1e-6 &&
        std::abs(device.x() - std::round(device.x())) < 1e-6 &&
        std::abs(device.y() - std::round(device.y())) < 1e-6) {
        painter.save();
        painter.resetTransform();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QPoint(int(std::lround(device.x())), int(std::lround(device.y()))), bitmap_,
                          source);
        painter.restore();
    } else {
        painter.drawImage(target, bitmap_, QRectF(source));
    }
}

// Hand-over

void MarkerLayer::handOver() {
    if (auto* target = surface(); target && !bitmap_.isNull()) {
        target->drawMarkerData(bitmapData(), target->surfaceBounds());
    }
    heldStroke_ = false;
    heldBitmap_.reset();
    needToClear_ = true;
    needToPresent_ = true;
}

void MarkerLayer::completeHandOver() {
    if (!needToClear_) {
        return;
    }
    needToClear_ = false;
    clearBitmap();
    if (needToPresent_) {
        needToPresent_ = false;
        if (auto* target = surface()) {
            target->presentRenderBuffer();
        }
    }
}

void MarkerLayer::finishPendingStroke() {
    if (heldStroke_) {
        // The page view is going: past the snapshot limit rather than lost.
        handOver();
    }
    completeHandOver();
}

void MarkerLayer::clearBitmap() {
    if (!bitmap_.isNull() && !blank_) {
        bitmap_.fill(Qt::transparent);
    }
    blank_ = true;
    setNeedsDisplay();
}

void MarkerLayer::markDirty(const Rect& rect) {
    dirtyRect_ = dirtyRect_.isNull() ? rect : dirtyRect_.unionWith(rect);
    setNeedsDisplayInRect(rect);
}

std::vector<std::uint8_t> MarkerLayer::bitmapData() const {
    if (!hasBitmap()) {
        return {};
    }
    const int width = pixelWidth_, height = pixelHeight_;
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> data(row * std::size_t(height));
    if (blank_ || bitmap_.isNull()) {
        return data;
    }
    for (int y = 0; y < height; ++y) {
        // Bottom row first, bytes in R, G, B, A order.
        const auto* source = reinterpret_cast<const QRgb*>(bitmap_.constScanLine(y));
        std::uint8_t* target = data.data() + std::size_t(height - 1 - y) * row;
        for (int x = 0; x < width; ++x, target += 4) {
            const QRgb pixel = source[x];
            target[0] = std::uint8_t(qRed(pixel));
            target[1] = std::uint8_t(qGreen(pixel));
            target[2] = std::uint8_t(qBlue(pixel));
            target[3] = std::uint8_t(qAlpha(pixel));
        }
    }
    return data;
}

} // namespace scribora
