#include "editor/PageView.h"

#include "editor/BackgroundLayer.h"
#include "editor/MarkerLayer.h"
#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;
using State = platform::GestureRecognizerState;

const char* const PageView::kClearPageNotification = "ClearPage";

namespace {

// A pinch rarely ends at exactly 1: less than a point across the page counts
// as full size.
constexpr double kFullSizeTolerance = 1e-3;
// Offsets below this are rounding, not a misplaced page.
constexpr double kNoOffset = 1e-6;

double offsetOrZero(double value) {
    return std::abs(value) < kNoOffset ? 0 : value;
}

} // namespace

std::shared_ptr<PageView> PageView::create(const Rect& frame, PageViewLayers layers) {
    return View::create<PageView>(frame, std::move(layers));
}

PageView::PageView(const Rect& frame, PageViewLayers layers) : View(frame), makers_(std::move(layers)) {}

void PageView::didCreate() {
    setMultipleTouchEnabled(true);
    setClipsToBounds(true);
    setAutoresizesSubviews(true);
    blocked_ = false;

    // Observed before the layers exist, so the new surface's first snapshot blocks too.
    auto self = std::static_pointer_cast<PageView>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        self, [](PageView& view, const platform::Notification&) { view.changeTool(); },
        ToolsManager::kToolChangedNotification);
    center.addObserver(
        self, [](PageView& view, const platform::Notification&) { view.clearPage(); },
        kClearPageNotification);
    center.addObserver(self, &PageView::disableTurnButtons, PaintLayer::kDisableTurnButtonsNotification);
    center.addObserver(self, &PageView::enableTurnButtons, PaintLayer::kEnableTurnButtonsNotification);

    buildLayers();

    pinchRecognizer_ = std::make_shared<platform::PinchGestureRecognizer>();
    pinchRecognizer_->addTarget(self, &PageView::pinchDetected);
    addGestureRecognizer(pinchRecognizer_);
    panRecognizer_ = std::make_shared<platform::PanGestureRecognizer>();
    panRecognizer_->setMinimumNumberOfTouches(2);
    panRecognizer_->setMaximumNumberOfTouches(2);
    panRecognizer_->addTarget(self, &PageView::moveDetected);
    addGestureRecognizer(panRecognizer_);

    changeTool();
}

void PageView::buildLayers() {
    auto note = NotesManager::sharedNotesManager().currentNote();
    workingPage_ = note ? note->currentPage() : nullptr;
    const Rect area = bounds();
    pageSize_ = area.size;

    backgroundLayer_ = BackgroundLayer::create(area, note.get());
    addSubview(backgroundLayer_);
    imagesLayer_ = makers_.makeImagesLayer(area, workingPage_);
    addSubview(imagesLayer_);
    paintLayer_ = PaintLayer::create(area, workingPage_);
    addSubview(paintLayer_);
    testPaintLayer_ = MarkerLayer::create(area);
    addSubview(testPaintLayer_);
    testPaintLayer_->setPaintLayer(paintLayer_);
    paintLayer_->setMarkerLayer(testPaintLayer_);
    textLayer_ = makers_.makeTextLayer(area, workingPage_);
    addSubview(textLayer_);
    selectLayer_ = makers_.makeSelectLayer(area, workingPage_);
    addSubview(selectLayer_);
    selectLayer_->setTarget(std::static_pointer_cast<PageView>(shared_from_this()));
}

PageView::~PageView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Every stroke reaches the surface before its destruction commits the drawing.
    if (testPaintLayer_) {
        testPaintLayer_->finishPendingStroke();
    }
    ToolsManager::sharedToolsManager().setCanEdit(true);
    page_.reset();
}

bool PageView::isBlocked() const {
    return blocked_ || (paintLayer_ && paintLayer_->queueCount() > 0);
}

// Tools

void PageView::changeTool() {
    const std::shared_ptr<platform::View> layers[] = {imagesLayer_, paintLayer_, testPaintLayer_, textLayer_,
                                                      selectLayer_};
    for (const auto& layer : layers) {
        layer->setUserInteractionEnabled(false);
    }
    removeFocuseFromEverything();
    switch (ToolsManager::sharedToolsManager().selectedToolType()) {
    case ToolTypePen:
    case ToolTypeMarker:
        testPaintLayer_->setUserInteractionEnabled(true);
        break;
    case ToolTypeEraser:
        paintLayer_->setUserInteractionEnabled(true);
        break;
    case ToolTypeText:
        textLayer_->setUserInteractionEnabled(true);
        break;
    case ToolTypeImage:
        imagesLayer_->setUserInteractionEnabled(true);
        break;
    case ToolTypeSelect:
        selectLayer_->setUserInteractionEnabled(true);
        break;
    default: // the pencil draws nowhere
        break;
    }
}

void PageView::removeFocuseFromEverything() {
    textLayer_->removeFocuseFromAll();
    imagesLayer_->removeFocuseFromAll();
    selectLayer_->removeFocuseFromAll();
}

// Gestures

void PageView::pinchDetected(platform::PinchGestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case State::Began:
        lastScale_ = 1;
        if (recognizer.scale() == 1) {
            return;
        }
        removeFocuseFromEverything();
        ToolsManager::sharedToolsManager().setCanEdit(false);
        return;
    case State::Ended:
    case State::Cancelled:
        lastScale_ = 1;
        // A pinch that ended at its first step never scaled the page: there
        // is no zoom to come back from, so editing comes back at once.
        if (transform().a == 1) {
            ToolsManager::sharedToolsManager().setCanEdit(true);
        }
        checkSizeAndZoomWithAnimation(true);
        return;
    default:
        break;
    }
    const double scaleBefore = transform().a;
    const double factor = 1 + (recognizer.scale() - lastScale_);
    auto scaled = transform().scaledBy(factor, factor);
    if (scaled.a > kMaximumScale) {
        scaled.a = scaled.d = kMaximumScale;
    } else if (scaled.a < kMinimumScale) {
        scaled.a = scaled.d = kMinimumScale;
    }
    setTransform(scaled);
    lastScale_ = recognizer.scale();
    if (auto grid = tableView()) {
        grid->setAlpha(std::clamp(1 - scaleBefore, 0.0, 1.0));
    }
}

void PageView::moveDetected(platform::PanGestureRecognizer& recognizer) {
    const auto state = recognizer.state();
    if (state == State::Began) {
        removeFocuseFromEverything();
        firstTouchPoint_ = recognizer.translationInView(this);
        firstCenter_ = center();
    }
    if (state == State::Ended || state == State::Cancelled) {
        checkSizeAndZoomWithAnimation(true);
        return;
    }
    const double s = transform().a;
    const Point translation = recognizer.translationInView(this);
    setCenter({s * translation.x - firstTouchPoint_.x + firstCenter_.x,
               s * translation.y - firstTouchPoint_.y + firstCenter_.y});
}

void PageView::checkSizeAndZoomWithAnimation(bool) {
    auto container = superview();
    if (!container) {
        return;
    }
    const double s = transform().a;
    const double width = container->bounds().width(), height = container->bounds().height();
    const Rect shown = frame();
    const double x0 = (width - bounds().width()) / 2;
    auto self = std::static_pointer_cast<PageView>(shared_from_this());

    if (s < 1) {
        if (s <= kGridScale && !isBlocked() && gridViewSelector_) {
            gridViewSelector_(self);
            return;
        }
        // Back to full size; with no grid to open a page left small would be stranded.
        if (auto grid = tableView()) {
            grid->setAlpha(0);
        }
        std::weak_ptr<PageView> weak = self;
        View::animate(
            kSettleDuration,
            [&] {
                setTransform(platform::AffineTransform::identity());
                setFrame(Rect(x0, kEditorBarHeight, bounds().width(), bounds().height()));
            },
            [weak](bool) {
                auto view = weak.lock();
                // A pinch that started meanwhile keeps editing off.
                const auto pinch = view ? view->pinchRecognizer_->state() : State::Possible;
                if (pinch != State::Began && pinch != State::Changed) {
                    ToolsManager::sharedToolsManager().setCanEdit(true);
                    platform::log("Page back at full size");
                }
            });
        return;
    }

    double dx = 0, dy = 0;
    if (shown.minX() > x0) {
        dx = x0 - shown.minX();
    } else if (shown.maxX() < width - x0) {
        dx = (width - x0) - shown.maxX();
    }
    if (shown.minY() > kEditorBarHeight) {
        dy = kEditorBarHeight - shown.minY();
    } else if (shown.maxY() < height) {
        dy = height - shown.maxY();
    }
    dx = offsetOrZero(dx);
    dy = offsetOrZero(dy);

    if (std::abs(s - 1) < kFullSizeTolerance && !isBlocked()) {
        bool moved = false;
        if (auto note = NotesManager::sharedNotesManager().currentNote()) {
            if (dx > kPageTurnDistance) {
                moved = note->moveToNextPage();
            } else if (dx < -kPageTurnDistance) {
                moved = note->moveToPrevPage();
            }
        }
        if (moved) {
            return; // the notebook's events turn the page
        }
    }
    if (dx == 0 && dy == 0) {
        return;
    }
    const Point target{center().x + dx, center().y + dy};
    View::animate(kSettleDuration, [&] { setCenter(target); });
}

// Operations for the notebook view and the renderer

std::shared_ptr<platform::ImageView> PageView::insertDrawingImage() {
    Image drawing;
    if (paintLayer_ && paintLayer_->hasDrawable() && !paintLayer_->isBlank()) {
        drawing = paintLayer_->snapshotForRect(
            Rect(0, 0, paintLayer_->backingWidth(), paintLayer_->backingHeight()));
    }
    // From the bounds, so a zoomed page renders as at full size.
    auto view = View::create<platform::ImageView>(Rect(0, 0, bounds().width(), bounds().height()));
    view->setBackgroundColor(platform::Color::clear());
    view->setOpaque(false);
    view->setImage(drawing);
    insertSubviewBelow(view, textLayer_);
    return view;
}

Image PageView::renderViewToImageWithBackground(bool withBackground, Size andSize) {
    // A view sized down (to a thumbnail's frame) shrinks its layers, but its
    // text boxes and pictures keep their size: the page is drawn at its own
    // size, then the view is given its size back.
    const Rect shownBounds = bounds();
    const bool resized = pageSize_.width > 0 && pageSize_.height > 0 && shownBounds.size != pageSize_;
    if (resized) {
        setBounds(Rect(shownBounds.origin, pageSize_));
    }
    const bool paperHidden = backgroundLayer_->isHidden();
    if (!withBackground) {
        backgroundLayer_->setHidden(true);
    }
    auto drawing = insertDrawingImage();
    Image image;
    const Size pageSize = bounds().size;
    if (andSize.width > 0 && andSize.height > 0 && pageSize.width > 0 && pageSize.height > 0) {
        const double scale = platform::Screen::mainScreen().scale();
        // Smaller than the page (a thumbnail), the page is drawn at its own
        // size and then shrunk by averaging: drawn straight into the small
        // image its drawing would be sampled, and a thin line come out dashed.
        const bool shrinking = andSize.width < pageSize.width || andSize.height < pageSize.height;
        platform::BitmapContext context(shrinking ? pageSize : andSize, scale,
                                        platform::Opacity::Transparent);
        if (!shrinking) {
            // The whole page fills the image whatever size the view has now.
            context.scale(andSize.width / pageSize.width, andSize.height / pageSize.height);
        }
        renderInContext(context);
        image = context.takeImage();
        if (shrinking) {
            // As many pixels as a context of that size has.
            const auto pixels = [scale](double points) { return int(std::ceil(points * scale - 1e-6)); };
            image = Image(image.qimage().scaled(pixels(andSize.width), pixels(andSize.height),
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                          scale);
        }
    }
    drawing->removeFromSuperview();
    backgroundLayer_->setHidden(paperHidden);
    if (resized) {
        setBounds(shownBounds);
    }
    return image;
}

Image PageView::renderViewToImageWithBackground(bool withBackground) {
    return renderViewToImageWithBackground(withBackground, kThumbnailSize);
}

void PageView::storeImage() {
    removeFocuseFromEverything();
    const auto& target = page_ ? page_ : workingPage_;
    if (target) {
        target->setPageImage(renderViewToImageWithBackground(false));
    }
}

void PageView::prepareViewToPDF() {
    if (pdfDrawing_) {
        pdfDrawing_->removeFromSuperview();
    }
    pdfDrawing_ = insertDrawingImage();
}

void PageView::storeElementContentForPaintLayer() {
    paintLayer_->storeElementContent();
}

void PageView::undo() {
    // A stroke handed over but not displayed yet has no snapshot: it gets one
    // first, so undo cannot step over it (and waits while it is written).
    testPaintLayer_->completeHandOver();
    paintLayer_->undo();
}

void PageView::redo() {
    testPaintLayer_->completeHandOver();
    paintLayer_->redo();
}

void PageView::clearPage() {
    // A stroke still in the overlay is part of what the user clears (and of what undo brings back).
    testPaintLayer_->finishPendingStroke();
    paintLayer_->deleteArea(paintLayer_->bounds());
    if (workingPage_) {
        workingPage_->removeAllElements();
    }
    paintLayer_->setStoreElement(paintLayer_->findStoredElements());
}

// Selection handlers

Rect PageView::fromOpenGL(const Rect& rect) const {
    const double h = bounds().height();
    return Rect(rect.minX(), h - (rect.minY() + rect.height()), rect.width(), rect.height());
}

Image PageView::cutSelector() {
    Image image = paintLayer_->cutArea(selectLayer_->rectForOpenGL());
    // The cut's snapshot is still being written: the commit waits for it.
    paintLayer_->storeElementContentWhenWritten();
    return image;
}

Image PageView::duplicateSelector() {
    return paintLayer_->duplicateArea(selectLayer_->rectForOpenGL());
}

void PageView::deleteSelector() {
    paintLayer_->deleteArea(fromOpenGL(selectLayer_->rectForOpenGL()));
}

void PageView::pastSelector(const Image& image) {
    paintLayer_->drawImage(image, fromOpenGL(selectLayer_->rectForOpenGL()), true);
}

} // namespace scribora
