/*
 * Keeps one page's painting on a pixel canvas, draws eraser strokes from touches, and keeps an
 * undo history of full-canvas snapshots. The painting loads from the page's painting element as
 * raw RGBA. While tools are processing, it may load as a still image and make the canvas only on
 * first use through drawable(). Each change queues a snapshot that a writer saves in the
 * background; turn buttons are disabled until the last one is saved, and the newest committing
 * snapshot's file becomes the element's content. One pixel read-back, keyed by the canvas
 * generation, is shared by snapshots, the stroke blend and drawRect.
 */
#include "editor/PaintLayer.h"

#include "editor/PaintLayerCanvas.h"
#include "editor/ParallelBands.h"
#include "editor/ToolsManager.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Device.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewRenderer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

namespace scribora {

using platform::Image;
using platform::Point;
using platform::Rect;

const char* const PaintLayer::kUserWantsToShareNotification = "UserWantsToShare";
const char* const PaintLayer::kDisableTurnButtonsNotification = "DisableTurnButtons";
const char* const PaintLayer::kEnableTurnButtonsNotification = "EnableTurnButtons";

namespace {

void post(const char* name, platform::NotificationObject object = {}) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

std::shared_ptr<Page> currentPage() {
    auto note = NotesManager::sharedNotesManager().currentNote();
    // Null when there is no current note; a layer for a null page finds no element and never
    // commits its content.
    return note ? note->currentPage() : nullptr;
}

// A page's painting is megabytes: read in one piece of its own size rather
// than grown chunk by chunk.
std::optional<std::vector<std::uint8_t>> readPainting(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error); // fails for a folder too
    std::ifstream file(path, std::ios::binary);
    // A missing file, a folder or a file that cannot be opened all give nothing.
    if (error || !file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    // The read must fill exactly the queried size and leave nothing after it, so a file that
    // changed length between the size query and the read gives nothing rather than a partial
    // painting.
    if (!file.read(reinterpret_cast<char*>(data.data()), std::streamsize(size)) ||
        file.peek() != std::ifstream::traits_type::eof()) {
        return std::nullopt;
    }
    return data;
}

} // namespace

std::shared_ptr<PaintLayer> PaintLayer::create(const Rect& frame) {
    return create(frame, currentPage());
}

std::shared_ptr<PaintLayer> PaintLayer::create(const Rect& frame, std::shared_ptr<Page> page) {
    return View::create<PaintLayer>(frame, std::move(page));
}

// A 5.x system on a scale-2 screen draws at 1.5, so "5.1" with 2.0 gives 1.5; "6.0" with 2.0 gives
// 2.0, and "5.1" with 1.0 gives 1.0.
double PaintLayer::drawingScaleFor(double screenScale, const std::string& systemVersion) {
    using platform::Device;
    const bool fiveX = Device::compareVersions(systemVersion, "5.0") >= 0 &&
                       Device::compareVersions(systemVersion, "6.0") < 0;
    return fiveX && screenScale == 2.0 ? 1.5 : screenScale;
}

// Only stores the page; setup that needs shared_from_this, such as observer registration, waits
// for didCreate.
PaintLayer::PaintLayer(const Rect& frame, std::shared_ptr<Page> page)
    : View(frame), writer_(std::make_unique<SnapshotWriter>()), page_(std::move(page)) {}

void PaintLayer::didCreate() {
    setAutoresizesSubviews(true);
    setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);

    // Every other surface commits its drawing; this one is not listening yet.
    post(kUserWantsToShareNotification, false);
    auto self = std::static_pointer_cast<PaintLayer>(shared_from_this());
    platform::NotificationCenter::defaultCenter().addObserver(self, &PaintLayer::userWantsToShare,
                                                              kUserWantsToShareNotification);

    setOpaque(false);
    screenScale_ = platform::Screen::mainScreen().scale();
    drawingScale_ = drawingScaleFor(screenScale_, platform::Device::currentDevice().systemVersion());
    // The element must exist before loading, since both loaders read its content file.
    storeElement_ = findStoredElements();
    const bool processing = ToolsManager::sharedToolsManager().isProcessing();
    // When loadStillPainting reports a size mismatch, the canvas is made at once so drawPageData
    // can scale the file.
    drawableDeferred_ = processing && loadStillPainting();
    if (!drawableDeferred_) {
        makeDrawable();
        loadStoredPainting();
    }

    // While tools are processing, the buttons are left alone and no base snapshot is queued; a
    // deferred canvas could not give one anyway.
    if (processing) {
        return;
    }
    post(PaintUndoHistory::kEnableUndoButtonNotification, false);
    post(PaintUndoHistory::kEnableRedoButtonNotification, false);
    // The drawing as loaded: the base of the history, not a change to commit.
    queueSnapshot(false, false);
}

PaintLayer::~PaintLayer() {
    // Removed first, so no share notification reaches a layer being torn down.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    stroke_.clear();
    if (canvas_) {
        erase();
        canvas_.reset();
    }
    // Commits the last written snapshot's path, if any, before the element is dropped.
    storeElementContent();
    storeElement_.reset();
    history_.clearStack();
}

void PaintLayer::makeDrawable() {
    canvas_ = PaintLayerCanvas::create(bounds().size, drawingScale_);
    if (canvas_) {
        // The buffer pool is chosen by byte count, so buffers can be reused between surfaces of
        // the same size. A failed canvas leaves canvas_ null, which every user checks.
        buffers_ = SnapshotBufferPool::forSize(canvas_->byteCount());
    }
}

PaintLayerCanvas* PaintLayer::drawable() {
    if (drawableDeferred_) {
        drawableDeferred_ = false;
        makeDrawable();
        // The still image is drawn in once and then released; after this, the canvas is the only
        // copy.
        if (canvas_ && !stillPainting_.isNull() && canvas_->drawImage(stillPainting_, bounds())) {
            present();
        }
        stillPainting_ = Image();
    }
    return canvas_.get();
}

int PaintLayer::backingWidth() const {
    if (drawableDeferred_) {
        // While deferred, this gives the same pixel size that loadStillPainting reads the stored
        // file at.
        return pixelsOf(bounds().width(), drawingScale_);
    }
    return canvas_ ? canvas_->backingWidth() : 0;
}
int PaintLayer::backingHeight() const {
    if (drawableDeferred_) {
        return pixelsOf(bounds().height(), drawingScale_);
    }
    return canvas_ ? canvas_->backingHeight() : 0;
}

bool PaintLayer::isBlank() const {
    if (drawableDeferred_) {
        // While deferred, the page is blank only when no still image was loaded.
        return stillPainting_.isNull();
    }
    return !canvas_ || canvas_->isBlank();
}

void PaintLayer::userWantsToShare(const platform::Notification&) {
    storeElementContent();
}

std::shared_ptr<StoreElement> PaintLayer::findStoredElements() {
    // Null page: no element, so storeElementContent has nothing to set.
    if (!page_) {
        return nullptr;
    }
    for (const auto& element : page_->elements()) {
        if (element && element->elementType() == StoreElement::Painting) {
            return element;
        }
    }
    // No painting element yet: one is made at the layer's frame and added to the page, and later
    // snapshots commit into it.
    auto element = std::make_shared<StoreElement>();
    element->setElementType(StoreElement::Painting);
    element->setElementFrame(frame());
    page_->addElement(element);
    return element;
}

PageReadAhead::PaintingSize PaintLayer::storedPaintingSize(platform::Size points) {
    // Uses the same scale rule as didCreate, so a read-ahead request matches the size
    // loadStillPainting asks for. For example, 768 × 1024 points at 1.5 give 1152 × 1536 pixels.
    const double scale = drawingScaleFor(platform::Screen::mainScreen().scale(),
                                         platform::Device::currentDevice().systemVersion());
    return {pixelsOf(points.width, scale), pixelsOf(points.height, scale), scale};
}

bool PaintLayer::loadStillPainting() {
    if (!storeElement_ || !storeElement_->contentFileName()) {
        // No content file means an empty page, still served as deferred with a null image.
        return true;
    }
    const auto path = storeElement_->contentFilePath();
    std::error_code error;
    const auto size = path ? std::filesystem::file_size(*path, error) : 0;
    const int width = pixelsOf(bounds().width(), drawingScale_);
    const int height = pixelsOf(bounds().height(), drawingScale_);
    // The stored file is RGBA at 4 bytes a pixel. For example, 1152 × 1536 pixels need 7,077,888
    // bytes; any other size returns false.
    if (path && !error && size != std::uintmax_t(width) * std::uintmax_t(height) * 4) {
        return false; // the drawable scales it
    }
    if (!path) {
        stillPainting_ = Image();
    } else if (auto readAhead = PageReadAhead::shared().painting(*path, {width, height, drawingScale_})) {
        stillPainting_ = std::move(*readAhead);
    } else {
        stillPainting_ = Image::fromRawRGBAFile(*path, width, height, drawingScale_);
    }
    if (stillPainting_.isNull()) {
        platform::log("PaintLayer: the stored painting " + *storeElement_->contentFileName() +
                      " cannot be read; the page starts empty");
    }
    return true;
}

void PaintLayer::loadStoredPainting() {
    // Needs a canvas; callers make it first.
    if (!canvas_ || !storeElement_ || !storeElement_->contentFileName()) {
        return;
    }
    const auto path = storeElement_->contentFilePath();
    const auto data = path ? readPainting(*path) : std::nullopt;
    if (!data) {
        platform::log("PaintLayer: the stored painting " + *storeElement_->contentFileName() +
                      " cannot be read; the page starts empty");
        return;
    }
    drawPageData(*data, "stored painting " + *storeElement_->contentFileName());
}

bool PaintLayer::drawPageData(const std::vector<std::uint8_t>& data, const std::string& what) {
    const Rect area = bounds();
    // Written at another drawing scale (a system update changes it): scaled
    // to the drawable rather than read beyond its length.
    for (double scale : {drawingScale_, 1.0, 1.5, 2.0}) {
        const int width = pixelsOf(area.width(), scale), height = pixelsOf(area.height(), scale);
        if (data.size() == std::size_t(width) * std::size_t(height) * 4) {
            const bool drawn = canvas_->drawData(data.data(), data.size(), width, height, area);
            if (drawn) {
                present();
            }
            return drawn;
        }
    }
    platform::log(platform::stringWithFormat("PaintLayer: %s skipped, %zu bytes fit no %g x %g page",
                                             what.c_str(), data.size(), area.width(), area.height()));
    return false;
}

void PaintLayer::drawMarkerData(const std::vector<std::uint8_t>& data, const Rect& inRect) {
    auto* canvas = drawable();
    if (!canvas) {
        return;
    }
    // Sized at the screen scale, so the one-to-one path applies only when the drawing scale equals
    // the screen scale.
    const int width = pixelsOf(bounds().width(), screenScale_),
              height = pixelsOf(bounds().height(), screenScale_);
    // Pixel for pixel over the whole drawable, the blend is done here and
    // only the stroke's area goes up; the read-back a snapshot needs is then
    // already there.
    const bool oneToOne = inRect.minX() == 0 && inRect.minY() == 0 && width == canvas->backingWidth() &&
                          height == canvas->backingHeight() && inRect.width() * drawingScale_ == width &&
                          inRect.height() * drawingScale_ == height;
    // Any mismatch or a failed blend falls back to the canvas's own sparse draw of the same data.
    if (!oneToOne || data.size() != canvas->byteCount() || !layStrokeOver(data)) {
        canvas->drawSparseData(data.data(), data.size(), width, height, inRect);
    }
}

bool PaintLayer::layStrokeOver(const std::vector<std::uint8_t>& stroke) {
    if (!canvas_->hasProgram()) {
        return false;
    }
    // The cached read-back is reused when the canvas has not changed since it was taken.
    const auto below = currentPixels();
    if (!below) {
        return false;
    }
    // Bands of rows, with up to three pool threads helping on a drawable of
    // scale 2 (12 MB): the blend is bound by memory, which several cores move
    // faster than one. On smaller ones waking the helpers costs more than it
    // saves.
    constexpr int kBandRows = 64;
    constexpr std::size_t kHelpedBytes = 8 << 20;
    // 8 << 20 is 8,388,608 bytes. A scale-2 canvas of 12,582,912 bytes gets three helpers; a 1.5
    // canvas of 7,077,888 bytes gets none.
    const std::size_t helpers = canvas_->byteCount() >= kHelpedBytes ? 3 : 0;
    const int width = canvas_->backingWidth(), height = canvas_->backingHeight();
    // Rounds up. A height of 2048 gives 32 bands; a height of 2000 also gives 32, and the last
    // band starts at row 1984 with 16 rows.
    std::vector<PixelArea> bandAreas(std::size_t((height + kBandRows - 1) / kBandRows));
    auto composed = buffers_->acquire([&](std::uint8_t* out, std::size_t) {
        runParallelBands(bandAreas.size(), helpers, [&](std::size_t band) {
            const int first = int(band) * kBandRows;
            // Each band writes only its own slot of bandAreas, so the helpers share nothing else.
            bandAreas[band] = layStrokeOverRows(stroke.data(), below->data(), out, width, first,
                                                std::min(kBandRows, height - first));
        });
        return true;
    });
    PixelArea area;
    for (const auto& bandArea : bandAreas) {
        area = unite(area, bandArea);
    }
    if (!composed) {
        return false;
    }
    // An empty union uploads nothing and leaves the read-back as it was.
    if (area.isEmpty()) {
        return true; // nothing drawn
    }
    if (!canvas_->replaceArea(composed->data(), composed->size(), area)) {
        return false;
    }
    // The blended buffer is the canvas's content, so it becomes the read-back under the new
    // generation, and the next snapshot skips a readback.
    readBack_ = std::move(composed);
    readBackGeneration_ = canvas_->generation();
    return true;
}

void PaintLayer::presentRenderBuffer() {
    // Shows the stroke, queues a committing snapshot and clears the page's clear flag.
    present();
    storeHistoryWithChangingButtons(true);
    markPageDrawn();
}

void PaintLayer::drawiOS5Data(const std::vector<std::uint8_t>& data, const Rect& inRect) {
    auto* canvas = drawable();
    if (!canvas) {
        return;
    }
    // The data must cover the whole backing store; drawData's result decides whether to present.
    if (canvas->drawData(data.data(), data.size(), backingWidth(), backingHeight(), inRect)) {
        present();
    }
}

Image PaintLayer::cutArea(const Rect& area) {
    Image image = duplicateArea(area);
    // The area's origin is at the bottom left, and erasing works from the top left. For example,
    // with a height of 1024, y 100 and height 200 erase from y 724.
    const double h = bounds().height();
    eraseLayerInRect(Rect(area.minX(), h - (area.minY() + area.height()), area.width(), area.height()));
    storeHistoryWithChangingButtons(true);
    return image;
}

Image PaintLayer::duplicateArea(const Rect& area) {
    const double s = drawingScale_;
    // Both edges are rounded and the size is their difference, so adjacent areas meet without
    // gaps. For example, at 1.5, x 10.3 to 20.3 gives pixels 15 to 30, a width of 15.
    const double left = std::round(area.minX() * s), bottom = std::round(area.minY() * s);
    return snapshotForRect(
        Rect(left, bottom, std::round(area.maxX() * s) - left, std::round(area.maxY() * s) - bottom));
}

void PaintLayer::deleteArea(const Rect& area) {
    // Erases and queues a committing snapshot.
    eraseLayerInRect(area);
    storeHistoryWithChangingButtons(true);
}

void PaintLayer::drawImage(const Image& image, const Rect& inRect, bool withUndoStorage) {
    auto* canvas = drawable();
    if (canvas && canvas->drawImage(image, inRect)) {
        present();
    }
    // Only callers that want an undo step queue a snapshot; the caller decides.
    if (withUndoStorage) {
        storeHistoryWithChangingButtons(true);
    }
}

void PaintLayer::eraseLayerInRect(const Rect& rect) {
    auto* canvas = drawable();
    if (!canvas) {
        return;
    }
    canvas->eraseRect(rect);
    present();
}

Image PaintLayer::snapshotForRect(const Rect& pixels, bool) {
    const int x = int(std::lround(pixels.minX())), y = int(std::lround(pixels.minY()));
    const int width = int(std::lround(pixels.width())), height = int(std::lround(pixels.height()));
    // The rectangle is in pixels. The whole backing store is served from the still image while
    // deferred, so the canvas is not made for it.
    const bool whole = x == 0 && y == 0 && width == backingWidth() && height == backingHeight();
    if (whole && !stillPainting_.isNull()) {
        return stillPainting_;
    }
    if (!drawable()) {
        return Image();
    }
    if (whole) {
        // A read-back from the current generation is reused rather than read again.
        if (readBack_ && readBackGeneration_ == canvas_->generation()) {
            return Image::fromRawRGBA(*readBack_, width, height, drawingScale_);
        }
        // Nothing else needs this read-back: straight into the image, no buffer between.
        return canvas_->readImage();
    }
    const auto data = canvas_->readPixels(x, y, width, height);
    // A failed read gives a null image.
    return data.empty() ? Image() : Image::fromRawRGBA(data, width, height, drawingScale_);
}

SnapshotPixels PaintLayer::currentPixels() {
    if (!drawable()) {
        return nullptr;
    }
    // The read-back is refreshed only when the canvas generation has moved on; callers share the
    // returned buffer.
    if (!readBack_ || readBackGeneration_ != canvas_->generation()) {
        readBack_.reset(); // back to the pool unless a snapshot still holds it
        readBack_ = buffers_->acquire(
            [this](std::uint8_t* data, std::size_t length) { return canvas_->readPixels(data, length); });
        readBackGeneration_ = canvas_->generation();
    }
    return readBack_;
}

void PaintLayer::clear() {
    // Makes a deferred canvas first.
    if (auto* canvas = drawable()) {
        canvas->clear();
    }
}

void PaintLayer::erase() {
    clear();
    present();
}

void PaintLayer::present() {
    // Only marks the view; drawRect builds the image from the canvas.
    setNeedsDisplay();
}

void PaintLayer::drawRect(platform::GraphicsContext& context, const Rect&) {
    // Draws only for the on-screen presentation render; any other render gets nothing from this
    // method.
    if (platform::ViewRenderer::currentValues() != platform::ViewRenderer::Values::Presentation) {
        return;
    }
    if (drawableDeferred_) {
        if (!stillPainting_.isNull()) {
            context.drawImage(stillPainting_, bounds());
        }
        return;
    }
    if (!canvas_) {
        return;
    }
    // Rebuilt only when the canvas changed, and the previous image is passed to fromRawRGBA.
    if (shownImage_.isNull() || shownGeneration_ != canvas_->generation()) {
        const auto pixels = currentPixels();
        shownImage_ = pixels ? Image::fromRawRGBA(*pixels, backingWidth(), backingHeight(), drawingScale_,
                                                  std::move(shownImage_))
                             : Image();
        shownGeneration_ = canvas_->generation();
    }
    if (!shownImage_.isNull()) {
        context.drawImage(shownImage_, bounds());
    }
}

void PaintLayer::storeElementContent() {
    // Runs only when a committing snapshot was written since the last commit; the path is then
    // forgotten, so repeated calls do nothing.
    if (!lastContentFilePath_) {
        return;
    }
    if (storeElement_) {
        storeElement_->setElementContent(*lastContentFilePath_);
    }
    lastContentFilePath_.reset();
}

void PaintLayer::markPageDrawn() {
    if (page_) {
        // Any drawing clears the page's clear flag.
        page_->setClearPage(false);
    }
}

// Undo history

void PaintLayer::storeHistoryWithChangingButtons(bool changingButtons) {
    // Committing snapshot: once written, its file becomes the page's content.
    queueSnapshot(changingButtons, true);
}

void PaintLayer::queueSnapshot(bool changingButtons, bool commits) {
    if (!canvas_) {
        // A deferred or failed canvas queues nothing and leaves the buttons enabled.
        return; // nothing to snapshot
    }
    // Each queued snapshot posts a disable; the enable is posted only when the count returns to
    // zero.
    post(kDisableTurnButtonsNotification);
    queueCount_ += 1;
    // The item joins the history at once, marked written or failed only when the write reports
    // back.
    auto item = history_.createHistoryItem();
    history_.addOperation(item);
    // Read now, so the snapshot holds the drawing as it is when queued.
    auto pixels = currentPixels();
    // A cancelled stroke restores this state.
    knownState_ = pixels;
    auto self = std::static_pointer_cast<PaintLayer>(shared_from_this());
    // The callback holds a shared pointer, keeping the layer alive until the write reports back.
    writer_->write(std::move(pixels), item->filePath,
                   [self = std::move(self), item, changingButtons, commits](bool written) {
                       self->snapshotWritten(item, written, changingButtons, commits);
                   });
}

void PaintLayer::snapshotWritten(const std::shared_ptr<HistoryItem>& item, bool written, bool changingButtons,
                                 bool commits) {
    item->state = written ? HistoryItem::State::written : HistoryItem::State::failed;
    // The loading base snapshot never becomes page content, and a failed write leaves the last
    // committed path.
    if (written && commits) {
        lastContentFilePath_ = item->filePath;
    }
    if (changingButtons) {
        post(PaintUndoHistory::kEnableUndoButtonNotification, true);
    }
    queueCount_ -= 1;
    if (queueCount_ == 0) {
        if (commitWhenWritten_) {
            commitWhenWritten_ = false;
            // A commit held back by storeElementContentWhenWritten runs before the turn buttons
            // come back.
            storeElementContent();
        }
        post(kEnableTurnButtonsNotification);
    }
}

void PaintLayer::storeElementContentWhenWritten() {
    // With writes pending, the commit waits, so it names the newest snapshot rather than an older
    // one.
    if (queueCount_ > 0) {
        commitWhenWritten_ = true;
        return;
    }
    storeElementContent();
}

SnapshotPixels PaintLayer::readHistoryItem(const HistoryItem& item) const {
    // A failed or unfinished item stops undo and redo at that point.
    if (item.state != HistoryItem::State::written) {
        platform::log("PaintLayer: snapshot " + item.filePath + " was not written; undo and redo stop there");
        return nullptr;
    }
    auto data = readPainting(item.filePath);
    // A snapshot must be the canvas's exact size to be drawn as a full frame.
    if (!data || data->size() != canvas_->byteCount()) {
        platform::log("PaintLayer: snapshot " + item.filePath + " cannot be read; undo and redo stop there");
        return nullptr;
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(*data));
}

void PaintLayer::showHistoryItem(const HistoryItem& item, SnapshotPixels data) {
    // The canvas is cleared first because the draw blends over it.
    clear();
    drawiOS5Data(*data, bounds());
    knownState_ = std::move(data);
    // The page names a copy of what is shown.
    lastContentFilePath_ = item.filePath;
    // The page names the shown snapshot at once, so a share after undo gets what is shown.
    storeElementContent();
}

void PaintLayer::undo() {
    stepThroughHistory(HistoryStep::Back);
}

void PaintLayer::redo() {
    stepThroughHistory(HistoryStep::Forward);
}

void PaintLayer::stepThroughHistory(HistoryStep step) {
    const bool back = step == HistoryStep::Back;
    auto item = back ? history_.peekUndo() : history_.peekRedo();
    // Refused while snapshots are pending, at either end of the history, or without a canvas.
    if (queueCount_ > 0 || !item || !drawable()) {
        return;
    }
    auto data = readHistoryItem(*item);
    if (!data) {
        return;
    }
    // The history moves only after the read succeeds, so a failed read leaves its position
    // unchanged.
    if (back) {
        history_.getHistoryItemForUndo();
    } else {
        history_.getHistoryItemForRedo();
    }
    showHistoryItem(*item, std::move(data));
    // A step back makes a step forward possible, and the other way round.
    post(back ? PaintUndoHistory::kEnableRedoButtonNotification
              : PaintUndoHistory::kEnableUndoButtonNotification,
         true);
}

// Eraser strokes

void PaintLayer::touchesBegan(const platform::TouchSet& touches, const platform::Event&) {
    // The stroke's tool and brush hold until it ends, whatever changes meanwhile.
    auto& tools = ToolsManager::sharedToolsManager();
    // Tool and brush are taken once per stroke; a tool without a colour draws white.
    stroke_.begin(tools.selectedToolType());
    strokeBrush_ =
        Brush::forTool(tools.selectedToolType(), tools.getToolColor().value_or(platform::Color::white()),
                       tools.getToolSize());
    // The erase starts where the finger came down, however fast it moves on.
    if (takeTouchLocation(touches)) {
        stroke_.addDownPoint(location_);
    }
}

bool PaintLayer::takeTouchLocation(const platform::TouchSet& touches) {
    // Touches are dropped while more than kMaximumPendingSnapshots snapshots are pending, so the
    // write backlog cannot grow without bound.
    if (queueCount_ > kMaximumPendingSnapshots) {
        return false;
    }
    const auto touch = touches.anyObject();
    if (!touch) {
        return false;
    }
    location_ = touch->locationInView(this);
    return true;
}

void PaintLayer::touchesMoved(const platform::TouchSet& touches, const platform::Event&) {
    if (!takeTouchLocation(touches)) {
        return;
    }
    // Measured before the new point is added, so smoothing starts once three points are already
    // stored.
    const bool smoothing = stroke_.storedPoints().size() >= 3;
    if (!stroke_.addMovePoint(location_) || !smoothing) {
        return;
    }
    const auto points = stroke_.calculateSmoothLinePoints();
    if (!points.empty()) {
        renderSmoothedLine(points);
    }
}

void PaintLayer::touchesEnded(const platform::TouchSet& touches, const platform::Event&) {
    if (!takeTouchLocation(touches)) {
        return;
    }
    // The curves still owed, up to where the finger lifted (a tap: one dot).
    stroke_.addEndPoint(location_);
    const auto points = stroke_.calculateSmoothLinePoints();
    if (!points.empty()) {
        renderSmoothedLine(points);
    }
    stroke_.clear();
    // Each completed stroke is one undo step, committed when written.
    storeHistoryWithChangingButtons(true);
    wasDrawing_ = false;
}

void PaintLayer::touchesCancelled(const platform::TouchSet&, const platform::Event&) {
    // Only a stroke that has drawn since the last end is undone, by redrawing the last known state
    // or, without one, by presenting the cleared canvas.
    if (wasDrawing_) {
        wasDrawing_ = false;
        clear();
        if (knownState_ && canvas_) {
            drawiOS5Data(*knownState_, bounds());
        } else {
            present();
        }
    }
    stroke_.clear();
}

void PaintLayer::renderSmoothedLine(const std::vector<Point>& points) {
    auto* canvas = drawable();
    if (!canvas) {
        return;
    }
    if (!knownState_) {
        // No snapshot yet (a surface made for rendering): what a cancel goes back to.
        knownState_ = currentPixels();
    }
    // The first point repeats the previous batch's last one.
    std::vector<Point> pixels;
    pixels.reserve(points.size());
    // Index 0 is skipped, and points go from view points to canvas pixels at the drawing scale.
    for (std::size_t i = 1; i < points.size(); ++i) {
        pixels.push_back({points[i].x * drawingScale_, points[i].y * drawingScale_});
    }
    canvas->drawPoints(pixels, strokeBrush_);
    present();
    wasDrawing_ = true;
    // Marks the page as drawn as soon as ink lands, before the stroke ends.
    markPageDrawn();
}

} // namespace scribora
