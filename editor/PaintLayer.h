#pragma once
// The painting surface of one page view: the page's finished drawing in a GL
// drawable of its own. It loads the page's stored painting, draws eraser
// strokes from touches, composites the pen and marker strokes the live stroke
// overlay hands over, serves the selection's area operations, reads its
// pixels back, keeps the undo history of whole-surface snapshots and commits
// the newest snapshot to the page's painting element.
//
// Two scales meet here: data handed over by the overlay is at the screen's
// scale; the drawable, snapshots, stored paintings and read-backs are at the
// drawing scale. Pixel data is raw premultiplied RGBA, bottom row first.
//
// The surface works on its own page: the page current when it was made.
// Snapshots are read on the main thread when queued and written in the
// background in order; a queued snapshot keeps the surface alive until its
// write has completed. Without a GL context the surface draws nothing and
// keeps no history, and the editor goes on.
//
// A surface made while the renderer runs only shows its stored painting: it
// holds the painting as an image and makes its drawable (context, program,
// brushes, upload) only when something changes the drawing.

#include "editor/PageReadAhead.h"
#include "editor/PaintLayerCanvas.h"
#include "editor/PaintLayerStroke.h"
#include "editor/PaintUndoHistory.h"
#include "editor/SnapshotBufferPool.h"
#include "editor/SnapshotWriter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}

namespace scribora {

class Page;
class StoreElement;

class PaintLayer : public platform::View {
public:
    static const char* const kUserWantsToShareNotification;   // "UserWantsToShare"
    static const char* const kDisableTurnButtonsNotification; // "DisableTurnButtons"
    static const char* const kEnableTurnButtonsNotification;  // "EnableTurnButtons"
    // Strokes and undo are refused while more snapshots than this are pending.
    static constexpr int kMaximumPendingSnapshots = 4;

    // A surface for the current notebook's current page.
    static std::shared_ptr<PaintLayer> create(const platform::Rect& frame);
    // A surface for the given page.
    static std::shared_ptr<PaintLayer> create(const platform::Rect& frame, std::shared_ptr<Page> page);
    // The screen's scale, except 1.5 on a system 5.x with a screen scale of 2.
    static double drawingScaleFor(double screenScale, const std::string& systemVersion);
    // The size a layer of this size on this screen stores its drawing at.
    static PageReadAhead::PaintingSize storedPaintingSize(platform::Size points);

    // Use create(): the surface sets itself up once it is shared.
    PaintLayer(const platform::Rect& frame, std::shared_ptr<Page> page);
    ~PaintLayer() override;

    // Stroke hand-over from the live stroke overlay: its whole bitmap at the
    // screen's scale, drawn over the rectangle without presenting (blended on
    // the CPU when it maps pixel for pixel onto the drawable); then
    // presentRenderBuffer presents, queues a snapshot and marks the page drawn.
    void drawMarkerData(const std::vector<std::uint8_t>& data, const platform::Rect& inRect);
    void presentRenderBuffer();
    // Data of the whole drawable at the drawing scale, drawn and presented.
    void drawiOS5Data(const std::vector<std::uint8_t>& data, const platform::Rect& inRect);

    // Area operations. cutArea and duplicateArea take a rectangle in points
    // with the origin at the bottom left and return an upright image of it;
    // the others take view points (origin top left).
    platform::Image cutArea(const platform::Rect& area);
    platform::Image duplicateArea(const platform::Rect& area);
    void deleteArea(const platform::Rect& area);
    void drawImage(const platform::Image& image, const platform::Rect& inRect, bool withUndoStorage);
    void eraseLayerInRect(const platform::Rect& rect);

    // An upright image of a rectangle of the drawable in pixels (origin
    // bottom left), at the drawing scale; the null image when nothing can be
    // read. The storage flag is not used.
    platform::Image snapshotForRect(const platform::Rect& pixels, bool withStorage = false);
    // The whole drawable as it is now, bottom row first (shared, read once
    // per change); null without a drawable.
    SnapshotPixels currentPixels();

    // Clears to transparent; erase also presents.
    void clear();
    void erase();

    // Commits the newest written snapshot to the painting element.
    void storeElementContent();
    // Commits once every queued snapshot is written (at once when none is
    // pending), so the commit holds the latest change.
    void storeElementContentWhenWritten();
    // The own page's painting element, made (with the surface's frame) and
    // added when the page has none.
    std::shared_ptr<StoreElement> findStoredElements();

    // Undo history.
    void storeHistoryWithChangingButtons(bool changingButtons);
    void undo();
    void redo();
    const PaintUndoHistory& history() const { return history_; }

    // Touches: eraser strokes, from the touch-down point to where the touch
    // ended; a tap stamps one dot.
    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

    // Shows the drawable on screen; image and PDF renders leave it out (they
    // use snapshotForRect instead).
    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;

    const std::shared_ptr<StoreElement>& storeElement() const { return storeElement_; }
    void setStoreElement(std::shared_ptr<StoreElement> element) { storeElement_ = std::move(element); }
    const std::optional<std::string>& lastContentFilePath() const { return lastContentFilePath_; }
    void setLastContentFilePath(std::optional<std::string> path) { lastContentFilePath_ = std::move(path); }
    // Not owned: the live stroke overlay of the same page view.
    std::shared_ptr<platform::View> markerLayer() const { return markerLayer_.lock(); }
    void setMarkerLayer(const std::shared_ptr<platform::View>& layer) { markerLayer_ = layer; }
    int queueCount() const { return queueCount_; }
    void setQueueCount(int count) { queueCount_ = count; }
    int backingWidth() const;
    int backingHeight() const;
    double drawingScale() const { return drawingScale_; }
    double screenScale() const { return screenScale_; }
    const std::shared_ptr<Page>& page() const { return page_; }
    bool hasDrawable() const { return canvas_ || drawableDeferred_; }
    // Nothing drawn on the drawable: a read-back would only give transparent pixels.
    bool isBlank() const;

protected:
    void didCreate() override;

private:
    void userWantsToShare(const platform::Notification& notification);
    void makeDrawable();
    // The drawable, made first when it was deferred; null without a context.
    PaintLayerCanvas* drawable();
    // Reads the stored painting as an image, for a surface that defers its
    // drawable; false when the painting was stored at another scale.
    bool loadStillPainting();
    void loadStoredPainting();
    // Draws data of the page at any of the drawing scales over the bounds.
    bool drawPageData(const std::vector<std::uint8_t>& data, const std::string& what);
    // A stroke bitmap of the drawable's size blended over the drawable's
    // pixels here, its area put on the drawable and the result kept as the
    // read-back; false, with nothing changed, when that cannot be done.
    bool layStrokeOver(const std::vector<std::uint8_t>& stroke);
    void present();
    // The touch's place in location_; false while strokes are refused (too
    // many snapshots pending) or without a touch.
    bool takeTouchLocation(const platform::TouchSet& touches);
    void renderSmoothedLine(const std::vector<platform::Point>& points);
    void snapshotWritten(const std::shared_ptr<HistoryItem>& item, bool written, bool changingButtons,
                         bool commits);
    SnapshotPixels readHistoryItem(const HistoryItem& item) const;
    enum class HistoryStep { Back, Forward };
    void stepThroughHistory(HistoryStep step);
    void showHistoryItem(const HistoryItem& item, SnapshotPixels data);
    void queueSnapshot(bool changingButtons, bool commits);
    void markPageDrawn();

    double screenScale_ = 1;
    double drawingScale_ = 1;
    std::unique_ptr<PaintLayerCanvas> canvas_;
    // The drawable is not made yet; stillPainting_ is what it would show.
    bool drawableDeferred_ = false;
    platform::Image stillPainting_;
    std::shared_ptr<SnapshotBufferPool> buffers_; // read-backs of the whole drawable
    PaintLayerStroke stroke_;
    Brush strokeBrush_;
    platform::Point location_;
    bool wasDrawing_ = false;
    PaintUndoHistory history_;
    int queueCount_ = 0;
    bool commitWhenWritten_ = false;
    std::unique_ptr<SnapshotWriter> writer_;
    std::shared_ptr<Page> page_;
    std::shared_ptr<StoreElement> storeElement_;
    std::optional<std::string> lastContentFilePath_;
    std::weak_ptr<platform::View> markerLayer_;

    // The state the history shows now: what a cancelled stroke goes back to.
    SnapshotPixels knownState_;
    // The last read-back and the drawable generation it shows.
    SnapshotPixels readBack_;
    std::uint64_t readBackGeneration_ = 0;
    platform::Image shownImage_;
    std::uint64_t shownGeneration_ = 0;
};

} // namespace scribora
