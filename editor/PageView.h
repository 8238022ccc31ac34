#pragma once
// The view of one page: a stack of layers (paper, images, drawing, live
// stroke, text boxes, selection) and the gestures of the page as a whole:
// pinch zoom, two-finger pan, the overshoot that turns the page and the pinch
// that opens the page grid. It also offers what the notebook view and the
// renderer call: thumbnails, rendering into images and PDF, undo and redo,
// committing the drawing, unfocusing, settling after a gesture.
//
// Every layer works on the page that was current when the page view was
// made, so whoever makes a page view makes the wanted page current first,
// and a page view put away after a turn leaves the new current page alone.
// Main thread only.

#include "editor/PageViewLayers.h"
#include "platform/foundation/TargetAction.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace platform {
struct Notification;
class ImageView;
class PanGestureRecognizer;
class PinchGestureRecognizer;
} // namespace platform

namespace scribora {

class BackgroundLayer;
class MarkerLayer;
class Page;
class PaintLayer;

class PageView : public platform::View {
public:
    static const char* const kClearPageNotification; // "ClearPage"
    // The editor bar's height: a settled page lies below it.
    static constexpr double kEditorBarHeight = 44;
    static constexpr double kMinimumScale = 0.4;
    static constexpr double kMaximumScale = 4;
    // A pinch ending at this scale or below opens the page grid.
    static constexpr double kGridScale = 0.7;
    // How far past its place a page at full size must be dragged to turn.
    static constexpr double kPageTurnDistance = 100;
    static constexpr double kSettleDuration = 0.5;
    static constexpr platform::Size kThumbnailSize{192, 240};

    // A page view for the current notebook's current page.
    static std::shared_ptr<PageView> create(const platform::Rect& frame,
                                            PageViewLayers layers = PageViewLayers::standard());
    PageView(const platform::Rect& frame, PageViewLayers layers);
    ~PageView() override;

    // Set by the notebook view after creation.
    // The page grid, whose alpha follows the pinch; not retained.
    void setTableView(const std::shared_ptr<platform::View>& tableView) { tableView_ = tableView; }
    std::shared_ptr<platform::View> tableView() const { return tableView_.lock(); }
    // Told when a pinch ends small enough to open the page grid (target and handler).
    void setGridViewSelector(platform::TargetAction<const std::shared_ptr<PageView>&> handler) {
        gridViewSelector_ = std::move(handler);
    }
    // The page whose thumbnail storeImage sets.
    void setPage(std::shared_ptr<Page> page) { page_ = std::move(page); }
    const std::shared_ptr<Page>& page() const { return page_; }

    // Unfocuses the boxes and sets the page's thumbnail: the page without
    // its paper at 192 × 240.
    void storeImage();
    // The page as an image of `andSize` points at the screen's scale, with or
    // without its paper; the same whatever the view's zoom.
    platform::Image renderViewToImageWithBackground(bool withBackground, platform::Size andSize);
    platform::Image renderViewToImageWithBackground(bool withBackground);
    // Lays the drawing's read-back into the view, where a render into a PDF
    // context sees it (the drawable itself does not render there).
    void prepareViewToPDF();
    // Commits the drawing to the page's painting element.
    void storeElementContentForPaintLayer();
    void undo();
    void redo();
    void removeFocuseFromEverything();
    // Settles the page after a gesture (always animated).
    void checkSizeAndZoomWithAnimation(bool animated);
    // "ClearPage": empties the drawing and the page's boxes.
    void clearPage();
    // "ToolChanged": the selected tool's layer takes the touches.
    void changeTool();

    // Selection handlers: the selection's rectangle (origin bottom left).
    platform::Image cutSelector();
    platform::Image duplicateSelector();
    void deleteSelector();
    void pastSelector(const platform::Image& image);

    // The layers, bottom to top.
    const std::shared_ptr<BackgroundLayer>& backgroundLayer() const { return backgroundLayer_; }
    const std::shared_ptr<PageViewBoxLayer>& imagesLayer() const { return imagesLayer_; }
    const std::shared_ptr<PaintLayer>& paintLayer() const { return paintLayer_; }
    const std::shared_ptr<MarkerLayer>& markerLayer() const { return testPaintLayer_; }
    const std::shared_ptr<PageViewBoxLayer>& textLayer() const { return textLayer_; }
    const std::shared_ptr<PageViewSelectLayer>& selectLayer() const { return selectLayer_; }
    // The page the layers work on.
    const std::shared_ptr<Page>& workingPage() const { return workingPage_; }
    // Snapshots of a drawing surface are pending: no grid, no page turn.
    bool isBlocked() const;

protected:
    void didCreate() override;

private:
    void buildLayers();
    void pinchDetected(platform::PinchGestureRecognizer& recognizer);
    void moveDetected(platform::PanGestureRecognizer& recognizer);
    void disableTurnButtons(const platform::Notification&) { blocked_ = true; }
    void enableTurnButtons(const platform::Notification&) { blocked_ = false; }
    // The drawable's read-back in an image view just below the text layer.
    std::shared_ptr<platform::ImageView> insertDrawingImage();
    platform::Rect fromOpenGL(const platform::Rect& rect) const;

    PageViewLayers makers_;
    // The size the layers were made at: the page's own size, whatever size
    // the view is shown at.
    platform::Size pageSize_;
    std::shared_ptr<Page> workingPage_;
    std::shared_ptr<BackgroundLayer> backgroundLayer_;
    std::shared_ptr<PageViewBoxLayer> imagesLayer_;
    std::shared_ptr<PaintLayer> paintLayer_;
    std::shared_ptr<MarkerLayer> testPaintLayer_;
    std::shared_ptr<PageViewBoxLayer> textLayer_;
    std::shared_ptr<PageViewSelectLayer> selectLayer_;
    std::shared_ptr<platform::PinchGestureRecognizer> pinchRecognizer_;
    std::shared_ptr<platform::PanGestureRecognizer> panRecognizer_;
    std::shared_ptr<platform::ImageView> pdfDrawing_;
    bool blocked_ = false;
    double lastScale_ = 1;
    platform::Point firstTouchPoint_;
    platform::Point firstCenter_;
    std::weak_ptr<platform::View> tableView_;
    platform::TargetAction<const std::shared_ptr<PageView>&> gridViewSelector_;
    std::shared_ptr<Page> page_;
};

} // namespace scribora
