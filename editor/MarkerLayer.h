#pragma once
// The live stroke overlay: a transparent view over the painting surface that
// draws pen and marker strokes into a bitmap of its own while the finger
// moves. When the finger lifts it hands the whole bitmap to the surface,
// which composites it into the drawing; the overlay clears itself on the next
// display and only then asks the surface to present, so the stroke moves
// from the overlay into the drawing without a visible change.
//
// The bitmap is at the screen's scale (the surface's drawing scale may
// differ). What is handed over is raw premultiplied RGBA with the bottom row
// first, the form the surface takes.
//
// A stroke whose end comes while the surface has more than 4 snapshots
// pending stays in the bitmap and goes over with the next stroke, or when the
// page view is put away (finishPendingStroke). Main thread only.

#include "platform/graphics/Color.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace scribora {

class PaintLayer;

// What the overlay needs of the surface it hands strokes to.
class MarkerLayerSurface {
public:
    virtual ~MarkerLayerSurface() = default;
    // Snapshots queued and not yet written.
    virtual int queueCount() const = 0;
    virtual platform::Rect surfaceBounds() const = 0;
    // The overlay's whole bitmap over the rectangle, without presenting.
    virtual void drawMarkerData(const std::vector<std::uint8_t>& data, const platform::Rect& inRect) = 0;
    // Presents, queues an undo snapshot and marks the page drawn.
    virtual void presentRenderBuffer() = 0;
};

class MarkerLayer : public platform::View {
public:
    // Strokes are refused while the surface has more snapshots than this pending.
    static constexpr int kMaximumPendingSnapshots = 4;
    // An empty slot of the four-point window.
    static constexpr platform::Point kEmptyPoint{-1, -1};

    // How a tool's strokes look in the bitmap.
    struct StrokeStyle {
        double baseWidth = 0; // bitmap pixels for a tap dot; segments are half of it, times the scale
        double alpha = 1;
        bool exclusiveOr = false; // else source over
        platform::Color color;

        static StrokeStyle forTool(int toolType, int sizeIndex, const platform::Color& color);
    };

    // The control points of the curve from p1 to p2, smoothed through p0 and
    // p3; coinciding points give finite control points.
    static std::array<platform::Point, 2> controlPoints(platform::Point p0, platform::Point p1,
                                                        platform::Point p2, platform::Point p3);

    static std::shared_ptr<MarkerLayer> create(const platform::Rect& frame);
    explicit MarkerLayer(const platform::Rect& frame);
    ~MarkerLayer() override;

    // The surface of the same page view, not retained.
    void setPaintLayer(const std::shared_ptr<PaintLayer>& paintLayer);
    std::shared_ptr<PaintLayer> paintLayer() const;
    // Any other receiver: the link is held, and holds what it links to weakly.
    void setSurface(std::shared_ptr<MarkerLayerSurface> surface);

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

    // Strokes the segment from the window's second point to its third.
    void drawToCache();
    // At the lift: the segments still owed, up to `end` (in pixels), so the
    // ink reaches where the stroke ended.
    void drawTail(platform::Point end);
    // On screen: clears a handed-over stroke (and lets the surface present),
    // or shows the bitmap. Image and PDF renders never clear; they leave out
    // what the surface already holds.
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

    // For the page view being put away: a stroke still in the bitmap goes to
    // the surface, and a hand-over waiting for its display is presented, so
    // the drawing committed afterwards has every stroke.
    void finishPendingStroke();
    // A hand-over not displayed yet is cleared and presented now, so its
    // snapshot is queued (undo and redo must not step over it).
    void completeHandOver();

    double contentScaleFactor() const { return scale_; }
    // The bitmap is made on the first touch; until then it reads as transparent.
    bool hasBitmap() const { return pixelWidth_ > 0 && pixelHeight_ > 0; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // A copy of the bitmap in the hand-over form (bottom row first).
    std::vector<std::uint8_t> bitmapData() const;
    // The window, oldest first, in bitmap pixels.
    const std::array<platform::Point, 4>& points() const { return points_; }
    bool wasDrawing() const { return wasDrawing_; }
    bool needToClear() const { return needToClear_; }
    bool needToPresent() const { return needToPresent_; }
    // YES while the bitmap holds a finished stroke the surface has not taken.
    bool holdsStroke() const { return heldStroke_; }
    // The area asked to be redrawn since the last display (null when none).
    const platform::Rect& dirtyRect() const { return dirtyRect_; }

private:
    MarkerLayerSurface* surface() const { return surface_.get(); }
    bool surfaceIsBusy() const;
    void handOver();
    void clearBitmap();
    void stampDot(platform::Point pixel);
    void markDirty(const platform::Rect& rect);
    // The finger that draws the stroke, when `touches` holds it.
    std::shared_ptr<platform::Touch> strokeTouchIn(const platform::TouchSet& touches) const;
    // A second finger came: the stroke so far goes, and its finger draws no
    // more; only a finger that comes down alone starts a stroke.
    void abandonStroke();
    // Takes the stroke under way out of the bitmap (a held one stays).
    void dropStroke();
    // Made only when a stroke needs it: a page view that is only rendered never touches it.
    void makeBitmap();

    double scale_ = 1;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    QImage bitmap_; // the painter's format, top row first; turned into the hand-over form
    bool blank_ = true;
    std::shared_ptr<MarkerLayerSurface> surface_;
    std::array<platform::Point, 4> points_{kEmptyPoint, kEmptyPoint, kEmptyPoint, kEmptyPoint};
    StrokeStyle style_;
    bool wasDrawing_ = false;
    bool needToClear_ = false;
    bool needToPresent_ = false;
    bool strokeRefused_ = false;
    bool heldStroke_ = false;
    std::shared_ptr<platform::Touch> strokeTouch_;
    // The held stroke as it was when the next stroke began: what a cancel
    // of that stroke goes back to.
    std::optional<QImage> heldBitmap_;
    platform::Rect dirtyRect_ = platform::Rect::null();
};

} // namespace scribora
