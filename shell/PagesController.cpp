/*
 * Runs the notebook editor screen over the page grid. Opening grows a page view out of a grid cell
 * into the page frame while the bar, arrows, counter and wrist guard fade in. Page turns arrive as
 * notifications after the note has changed its current page, and slide a new page view in as the
 * old one leaves. Closing flies the page back, shows a saving overlay, waits until the paint
 * layer's snapshot queue is empty, then commits the page and calls the remove handler. sliding_
 * and closing_ keep turns, arrow taps and shownPage consistent while an animation runs.
 */
#include "shell/PagesController.h"

#include "editor/LeftScroll.h"
#include "editor/MarkerLayer.h"
#include "editor/PageBox.h"
#include "editor/PageView.h"
#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "editor/WristProtection.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/NoteCell.h"
#include "shell/PagesKeyboardHandler.h"
#include "shell/PagesToolBar.h"

#include <algorithm>
#include <cstdio>

namespace scribora {

using namespace platform;

namespace {

double barHeight() {
    return PagesToolBar::getActualSize().height;
}

} // namespace

// May be null; every caller checks it.
std::shared_ptr<Note> PagesController::currentNote() {
    return NotesManager::sharedNotesManager().currentNote();
}

PagesController::PagesController(const Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleSize);
    setAutoresizesSubviews(true);
    setClipsToBounds(true);
    // Computes currentPageFrame_ here because initUI sizes the wrist guard from it; tableView_
    // does not exist yet, so only the frame is set.
    updateGridColumns();
}

PagesController::~PagesController() {
    // A pending pause before postHide is cancelled, so it cannot fire after the controller is
    // gone.
    if (pendingTimer_ != RunLoop::kNoTimer) {
        RunLoop::main().cancel(pendingTimer_);
    }
}

std::shared_ptr<PagesController> PagesController::self() {
    return std::static_pointer_cast<PagesController>(shared_from_this());
}

void PagesController::didCreate() {
    // self() needs shared ownership, so this cannot run in the constructor; the keyboard handler
    // must exist before observe, which calls keyboard_->observe().
    keyboard_ = std::make_shared<PagesKeyboardHandler>(self());
    initUI();
    observe();
}

void PagesController::initUI() {
    initTableView();
    const double width = bounds().width();
    const double height = bounds().height();

    // The guard is built at the bottom but not added here; growPageView and changeTool put it into
    // the view.
    wristProtection_ = View::create<WristProtection>(
        Rect(0, height - WristProtection::getTrackerHeight(), width, currentPageFrame_.height()));
    wristProtection_->setAlpha(0);

    rightArrow_ = Button::buttonWithType(ButtonType::Custom);
    // Each arrow is centred kArrowInset from its bottom corner, and its margins let it stay in
    // that corner as the view resizes.
    rightArrow_->setFrame(Rect(width - kArrowInset - kArrowSize / 2, height - kArrowInset - kArrowSize / 2,
                               kArrowSize, kArrowSize));
    rightArrow_->setImage(imageNamed("arrow_right.png"));
    rightArrow_->setContentMode(ContentMode::Center);
    rightArrow_->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin);
    rightArrow_->addTarget(self(), &PagesController::rightArrowButtonTouchSelector,
                           ControlEventTouchUpInside);
    rightArrow_->setAlpha(0);
    addSubview(rightArrow_);

    leftArrow_ = Button::buttonWithType(ButtonType::Custom);
    leftArrow_->setFrame(
        Rect(kArrowInset - kArrowSize / 2, height - kArrowInset - kArrowSize / 2, kArrowSize, kArrowSize));
    leftArrow_->setImage(imageNamed("arrow_left.png"));
    leftArrow_->setContentMode(ContentMode::Center);
    leftArrow_->setAutoresizingMask(AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin);
    leftArrow_->addTarget(self(), &PagesController::leftArrowButtonTouchSelector, ControlEventTouchUpInside);
    leftArrow_->setAlpha(0);
    addSubview(leftArrow_);

    pagesLabel_ = View::create<Label>(Rect(width / 2 - kCounterSize.width / 2,
                                           height - kCounterBottom - kCounterSize.height / 2,
                                           kCounterSize.width, kCounterSize.height));
    pagesLabel_->setTextAlignment(TextAlignment::Center);
    pagesLabel_->setFont(Font("Helvetica", kCounterFontSize));
    pagesLabel_->setTextColor(Color::fromRGBA(kCounterGrey, kCounterGrey, kCounterGrey, 1));
    pagesLabel_->setBackgroundColor(Color::clear());
    pagesLabel_->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                                     AutoresizingFlexibleTopMargin);
    pagesLabel_->setAlpha(0);
    addSubview(pagesLabel_);

    // The scroller sits at the right edge below the bar and only takes touches in landscape; its
    // alpha is raised while a page is shown.
    leftScroll_ = View::create<LeftScroll>(
        Rect(width - kScrollerWidth, barHeight() + kScrollerGap, kScrollerWidth, height));
    leftScroll_->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    leftScroll_->setAlpha(0);
    leftScroll_->setUserInteractionEnabled(isLandscape());
    addSubview(leftScroll_);

    updatePagesLabel();
}

void PagesController::observe() {
    auto& center = NotificationCenter::defaultCenter();
    std::weak_ptr<PagesController> weak = self();
    // The helper runs only inside observe, so capturing by reference is enough; each handler holds
    // only a weak pointer, so a notification that arrives after the controller is gone does
    // nothing.
    auto on = [&](const char* name, std::function<void(PagesController&, const Notification&)> handler) {
        observers_.push_back(center.addObserverForName(name, [weak, handler](const Notification& n) {
            if (auto strong = weak.lock()) {
                handler(*strong, n);
            }
        }));
    };
    on("MoveToRight", &PagesController::moveToRight);
    on("MoveToLeft", &PagesController::moveToLeft);
    on("NotesEditModeChanged", [](PagesController& c, const Notification&) { c.notesEditModeChanged(); });
    on("PagesUpdate", [](PagesController& c, const Notification&) { c.pagesUpdated(); });
    on(ToolsManager::kToolChangedNotification,
       [](PagesController& c, const Notification&) { c.changeTool(); });
    on(PaintLayer::kDisableTurnButtonsNotification,
       [](PagesController& c, const Notification&) { c.disableTurnButtons(); });
    on(PaintLayer::kEnableTurnButtonsNotification,
       [](PagesController& c, const Notification&) { c.enableTurnButtons(); });
    keyboard_->observe();
}

// The page frame and the grid's columns follow the width; the page view
// itself stays where it is.
void PagesController::layoutSubviews() {
    updateGridColumns();
}

void PagesController::updateGridColumns() {
    const double width = bounds().width();
    const double bar = barHeight();
    currentPageFrame_ =
        Rect((width - kPageWidth) / 2, bar, kPageWidth, kScreenHeight - bar - kStatusBarHeight);
    if (tableView_) {
        // Both common widths give 256-point columns: 1024 / 4 and 768 / 3.
        tableView_->setMinimumColumnWidth(width == 1024 ? width / 4 : width / 3);
    }
}

bool PagesController::isLandscape() const {
    const int orientation = ToolsManager::sharedToolsManager().currentInterfaceOrientation();
    // Only interface orientation values 3 and 4 count as landscape.
    return orientation == 3 || orientation == 4;
}

void PagesController::setPagesToolBar(std::shared_ptr<PagesToolBar> bar) {
    pagesToolBar_ = std::move(bar);
    if (pagesToolBar_) {
        pagesToolBar_->setHomeButtonTouchSelector({self(), &PagesController::homeButtonTouchSelector});
        pagesToolBar_->setUndoButtonTouchSelector({self(), &PagesController::undoButtonTouchSelector});
        pagesToolBar_->setRedoButtonTouchSelector({self(), &PagesController::redoButtonTouchSelector});
    }
}

std::shared_ptr<PageView> PagesController::createPageView() {
    // Each new page view shares the grid and is handed to the side scroller, so the scroller
    // follows the newest view, which during a slide is the incoming one.
    auto pageView = PageView::create(currentPageFrame_);
    pageView->setAlpha(0);
    pageView->setTableView(tableView_);
    pageView->setGridViewSelector({self(), &PagesController::gridViewSelector});
    pageView->setNeedsDisplay();
    leftScroll_->setPageView(pageView);
    return pageView;
}

std::shared_ptr<PageView> PagesController::createPageViewWithID(int position) {
    auto pageView = createPageView();
    auto note = currentNote();
    // With no note or a position out of range, the view is returned without a page.
    if (note && position >= 0 && position < int(note->pages().size())) {
        pageView->setPage(note->pages()[std::size_t(position)]);
    }
    return pageView;
}

void PagesController::updatePagesLabel() {
    auto note = currentNote();
    if (!note) {
        return;
    }
    const int position = positionOfPage(note->currentPage());
    char text[32];
    // For the third of five pages this shows "3/5"; if the current page is not in the note it
    // shows "0/5".
    std::snprintf(text, sizeof text, "%d/%d", position == kNotFound ? 0 : position + 1,
                  int(note->pages().size()));
    pagesLabel_->setText(text);
}

void PagesController::logPageShown() const {
    log("Page shown: " + pagesLabel_->text());
}

std::string PagesController::shownPage() const {
    // Order matters: an animation reports "moving" first, then the grid state with no page view,
    // then the counter for a page that takes touches; a page still growing in also counts as
    // moving.
    if (closing_ || sliding_) {
        return "moving";
    }
    if (pagesToolBar_ && pagesToolBar_->state() == PagesToolBar::StatePageGrid && !currentPageView_) {
        return "grid";
    }
    if (currentPageView_ && currentPageView_->isUserInteractionEnabled()) {
        return pagesLabel_->text();
    }
    return "moving";
}

int PagesController::positionOfPage(const std::shared_ptr<Page>& page) const {
    auto note = currentNote();
    if (!note || !page) {
        return kNotFound;
    }
    const auto& pages = note->pages();
    // Pages are matched by pointer identity, and the first match's index is returned.
    const auto found = std::find(pages.begin(), pages.end(), page);
    return found == pages.end() ? kNotFound : int(found - pages.begin());
}

// The side scroller, the bar, the arrows and the counter above the pages;
// opening puts the bar before the arrows, turning and choosing a page after.
void PagesController::bringControlsToFront(bool barBeforeArrows) {
    // Each later call lands on top: with barBeforeArrows the arrows end above the bar, otherwise
    // the bar is above them; the counter is always topmost.
    bringSubviewToFront(leftScroll_);
    if (barBeforeArrows && pagesToolBar_) {
        bringSubviewToFront(pagesToolBar_);
    }
    bringSubviewToFront(rightArrow_);
    bringSubviewToFront(leftArrow_);
    if (!barBeforeArrows && pagesToolBar_) {
        bringSubviewToFront(pagesToolBar_);
    }
    bringSubviewToFront(pagesLabel_);
}

// A tall picture kept inside the page can end with its resize corner under
// an arrow; the corner stays reachable while the box shows its handles.
std::shared_ptr<View> PagesController::hitTest(Point point, const Event* event) {
    auto hit = View::hitTest(point, event);
    // Only a hit on an arrow is reconsidered, and only when a page is shown and the wrist guard
    // does not claim the point.
    if (!hit || (hit != rightArrow_ && hit != leftArrow_) || !currentPageView_ ||
        wristProtection_->hitTest(convertPointToView(point, wristProtection_.get()), event)) {
        return hit;
    }
    auto under = currentPageView_->hitTest(convertPointToView(point, currentPageView_.get()), event);
    // Walks up from the view under the point to the nearest PageBox; the first box found decides,
    // whether or not its resize zone contains the point.
    for (auto view = under; view && view != currentPageView_; view = view->superview()) {
        if (auto box = std::dynamic_pointer_cast<PageBox>(view)) {
            if (box->isFocuseEnabled() && box->isInResizeZone(convertPointToView(point, box.get()))) {
                return under;
            }
            break;
        }
    }
    return hit;
}

// Opening

void PagesController::show() {
    const double bar = barHeight();
    if (pagesToolBar_) {
        // The bar starts one bar height above the top and slides to y 0 inside growPageView's
        // animation; opening always shows position 0.
        pagesToolBar_->setState(PagesToolBar::StateEditor);
        pagesToolBar_->setFrame(Rect(0, -bar, bounds().width(), bar));
        addSubview(pagesToolBar_);
    }
    growPageView(0, fromRect_, true);
}

// The page of a position grows out of `from` into the page frame while the
// controls fade in; opening also brings the bar down and fades the library.
void PagesController::growPageView(int position, const Rect& from, bool opening) {
    auto pageView = createPageViewWithID(position);
    // Chosen in the grid, the page takes touches once it is in place.
    pageView->setUserInteractionEnabled(opening);
    pageView->setAlpha(1);
    pageView->setFrame(from);
    addSubview(pageView);
    currentPageView_ = pageView;
    // Hiding the cell makes the page seem to lift out of it.
    setCellAlpha(position, 0);
    insertSubviewAbove(wristProtection_, pageView);
    updatePagesLabel();
    bringControlsToFront(opening);

    const bool landscape = isLandscape();
    auto weak = std::weak_ptr<PagesController>(self());
    View::animate(
        kAnimationDuration,
        [&] {
            pageView->setFrame(currentPageFrame_);
            if (opening) {
                if (pagesToolBar_) {
                    pagesToolBar_->setFrame(
                        Rect(0, 0, pagesToolBar_->frame().width(), pagesToolBar_->frame().height()));
                }
                for (const auto& item : itemsToHide_) {
                    item->setAlpha(0);
                }
            }
            tableView_->setAlpha(0);
            setControlsAlpha(1);
            if (landscape) {
                leftScroll_->setAlpha(1);
            }
        },
        [weak, pageView, landscape, opening](bool) {
            auto strong = weak.lock();
            if (!strong) {
                return;
            }
            if (landscape) {
                strong->leftScroll_->setUserInteractionEnabled(true);
            }
            pageView->setUserInteractionEnabled(true);
            strong->logPageShown();
            // Both screen blocks end once the page is in place.
            strong->openingBlock_.end();
            strong->pageBlock_.end();
            auto& defaults = UserDefaults::standardUserDefaults();
            // Auto-save is turned on only when the key exists and is true; a missing key leaves it
            // off.
            if (opening && defaults.objectForKey(NotesManager::kAutoSaveEnabledKey) &&
                defaults.boolForKey(NotesManager::kAutoSaveEnabledKey)) {
                NotesManager::sharedNotesManager().enableAutoSave(true);
            }
        });
}

// Editor bar

void PagesController::undoButtonTouchSelector() {
    if (currentPageView_) {
        currentPageView_->undo();
    }
}

void PagesController::redoButtonTouchSelector() {
    if (currentPageView_) {
        currentPageView_->redo();
    }
}

// Page turns

void PagesController::rightArrowButtonTouchSelector() {
    // A pending snapshot disables the arrows; a tap that slipped through
    // before the event arrived is refused the same way.
    auto note = currentNote();
    // The tap only asks the note to move; the slide itself follows the MoveToRight or MoveToLeft
    // notification.
    if (note && currentPageView_ && !currentPageView_->isBlocked() && !sliding_ && !closing_) {
        note->moveToNextPage();
    }
}

void PagesController::leftArrowButtonTouchSelector() {
    auto note = currentNote();
    if (note && currentPageView_ && !currentPageView_->isBlocked() && !sliding_ && !closing_) {
        note->moveToPrevPage();
    }
}

void PagesController::moveToRight(const Notification& notification) {
    auto note = currentNote();
    if (!note || !currentPageView_) {
        return;
    }
    setUserInteractionEnabled(false);
    // A true object reloads the grid before the slide, so the grid matches the note's pages.
    if (notification.object.asBool()) {
        tableView_->reloadData();
    }
    const int position = positionOfPage(note->currentPage());
    // The note has already advanced, so the page leaving is the one before: if the current page is
    // now at index 3, the slide runs from 2 to 3.
    swithFromPosition(position - 1, position);
}

void PagesController::moveToLeft(const Notification&) {
    auto note = currentNote();
    if (!note || !currentPageView_) {
        return;
    }
    setUserInteractionEnabled(false);
    const int position = positionOfPage(note->currentPage());
    swithFromPosition(position + 1, position);
}

void PagesController::swithFromPosition(int from, int to) {
    sliding_ = true;
    setCellAlpha(to, 0);
    setCellAlpha(from, 1);
    const Rect page = currentPageFrame_;
    // Going back (to < from) starts the new page kTurnDistance to the left and sends the old one
    // off to the right; going forward mirrors this.
    const double startX = to < from ? -kTurnDistance : kTurnDistance;
    const Rect startFrame(startX, page.minY(), page.width(), page.height());
    const Rect leaveFrame(-startX, page.minY(), page.width(), page.height());

    auto oldView = currentPageView_;
    auto newView = createPageViewWithID(to);
    newView->setFrame(startFrame);
    newView->setAlpha(0);
    addSubview(newView);
    insertSubviewAbove(wristProtection_, newView);
    bringControlsToFront(false);
    updatePagesLabel();

    auto weak = std::weak_ptr<PagesController>(self());
    View::animate(
        kAnimationDuration,
        [&] {
            oldView->setFrame(leaveFrame);
            oldView->setAlpha(0);
            newView->setFrame(page);
            newView->setAlpha(1);
            setControlsAlpha(1);
        },
        [weak, oldView, newView, from](bool) {
            auto strong = weak.lock();
            if (!strong) {
                return;
            }
            oldView->setAlpha(1);
            // The old view is shrunk to thumbnail size before storeImage, and its image refreshes
            // the grid cell it came from.
            oldView->setFrame(Rect(Point{}, PageView::kThumbnailSize));
            oldView->storeImage();
            strong->refreshCellImage(from, *oldView);
            oldView->removeFromSuperview();
            strong->currentPageView_ = newView;
            strong->sliding_ = false;
            strong->logPageShown();
            // A close that began during the slide keeps touches off.
            if (!strong->closing_) {
                strong->setUserInteractionEnabled(true);
            }
        });
}

void PagesController::disableTurnButtons() {
    rightArrow_->setEnabled(false);
    leftArrow_->setEnabled(false);
}

void PagesController::enableTurnButtons() {
    rightArrow_->setEnabled(true);
    leftArrow_->setEnabled(true);
}

// Tools

void PagesController::changeTool() {
    const int tool = ToolsManager::sharedToolsManager().selectedToolType();
    auto guard = wristProtection_;
    // Pen, marker and eraser show the wrist guard; any other tool fades it out.
    if (tool == ToolTypePen || tool == ToolTypeMarker || tool == ToolTypeEraser) {
        addSubview(guard);
        View::animate(kAnimationDuration, [&] { guard->setAlpha(1); });
    } else {
        View::animate(
            kAnimationDuration, [&] { guard->setAlpha(0); },
            [guard](bool) {
                // A drawing tool chosen again meanwhile keeps it.
                if (guard->alpha() == 0) {
                    guard->removeFromSuperview();
                }
            });
    }
}

// Closing

void PagesController::hide() {
    // A second hide while one is running is ignored.
    if (closing_) {
        return;
    }
    closing_ = true;
    // Nothing of the notebook may be touched while it is put away and written.
    setUserInteractionEnabled(false);
    auto& defaults = UserDefaults::standardUserDefaults();
    // Auto-save is turned off whenever the key exists, whatever its value.
    if (defaults.objectForKey(NotesManager::kAutoSaveEnabledKey)) {
        NotesManager::sharedNotesManager().enableAutoSave(false);
    }
    if (currentPageView_) {
        hideFromEditor();
    } else {
        hideFromGrid();
    }
}

void PagesController::hideFromEditor() {
    // Focus is dropped first so no box keeps its handles or editing during the flight back.
    currentPageView_->removeFocuseFromEverything();
    auto pageView = currentPageView_;
    auto weak = std::weak_ptr<PagesController>(self());
    View::animate(
        kAnimationDuration,
        [&] {
            pageView->setTransform(AffineTransform());
            pageView->setFrame(fromRect_);
            putAwayControls(true);
        },
        [weak](bool) {
            auto strong = weak.lock();
            if (!strong) {
                return;
            }
            strong->removeGuardAndScroller();
            // The overlay stays while postHide waits; pendingTimer_ records the pause so the
            // destructor can cancel it.
            strong->savingBlock_ = ScreenBlock::begin("Saving Notebook...");
            strong->pendingTimer_ = RunLoop::main().callAfter(kOverlayPause, [weak] {
                if (auto again = weak.lock()) {
                    // Cleared before postHide so the destructor does not cancel a timer that has
                    // already fired.
                    again->pendingTimer_ = RunLoop::kNoTimer;
                    again->postHide();
                }
            });
        });
}

// Inside the closing animation: the bar up, the library back, the controls out.
void PagesController::putAwayControls(bool withScroller) {
    // The reverse of opening: the bar goes back above the top and the library items return to full
    // alpha.
    if (pagesToolBar_) {
        const Rect bar = pagesToolBar_->frame();
        pagesToolBar_->setFrame(Rect(0, -bar.height(), bar.width(), bar.height()));
    }
    for (const auto& item : itemsToHide_) {
        item->setAlpha(1);
    }
    setControlsAlpha(0);
    if (withScroller) {
        leftScroll_->setAlpha(0);
    }
}

void PagesController::setControlsAlpha(double alpha) {
    // The guard, both arrows and the counter; the side scroller is handled separately by its
    // callers.
    for (const auto& control : std::initializer_list<std::shared_ptr<View>>{wristProtection_, rightArrow_,
                                                                            leftArrow_, pagesLabel_}) {
        control->setAlpha(alpha);
    }
}

void PagesController::removeGuardAndScroller() {
    wristProtection_->removeFromSuperview();
    leftScroll_->removeFromSuperview();
}

void PagesController::postHide() {
    auto pageView = currentPageView_;
    if (pageView && pageView->paintLayer() && pageView->paintLayer()->queueCount() > 0) {
        // The last strokes' snapshots are still being written: commit once
        // they are, so the stroke drawn just before closing is saved.
        std::weak_ptr<PagesController> weak = self();
        // The observer is kept in snapshotsDoneObserver_ and checks the queue again on each post,
        // acting only once it is empty.
        snapshotsDoneObserver_ = NotificationCenter::defaultCenter().addObserverForName(
            PaintLayer::kEnableTurnButtonsNotification, [weak](const Notification&) {
                auto strong = weak.lock();
                if (!strong) {
                    return;
                }
                auto view = strong->currentPageView_;
                if (view && view->paintLayer() && view->paintLayer()->queueCount() > 0) {
                    return;
                }
                // Posted from the surface's completion: finish outside it.
                RunLoop::main().post([weak] {
                    if (auto again = weak.lock()) {
                        // The observer is dropped before postHide runs again, which now finds the
                        // queue empty, commits and removes the controller.
                        again->snapshotsDoneObserver_.reset();
                        again->postHide();
                    }
                });
            });
        return;
    }
    commitPage();
    // Runs only after the commit, once nothing is left to write.
    removePagesControllerSelector_();
}

void PagesController::commitPage() {
    if (!currentPageView_) {
        return;
    }
    // The page's image is stored first, then the content of its elements.
    currentPageView_->storeImage();
    currentPageView_->storeElementContentForPaintLayer();
}

void PagesController::commitForQuit() {
    // No main loop turns after this: a stroke ended since the last frame is
    // still waiting in the overlay for that frame, so it is handed over now;
    // then the snapshot writes finish here so the last strokes are committed too
    // (network threads are not waited for: they are stopped at quit).
    if (currentPageView_ && currentPageView_->markerLayer()) {
        currentPageView_->markerLayer()->finishPendingStroke();
    }
    auto surface = currentPageView_ ? currentPageView_->paintLayer() : nullptr;
    // At most kQuitWaitTurns rounds of waiting for the queues and running due main-loop work; the
    // page is committed even if the queue is still not empty.
    for (int turn = 0; surface && surface->queueCount() > 0 && turn < kQuitWaitTurns; ++turn) {
        Dispatch::waitUntilQueuesIdle();
        RunLoop::main().runDue();
    }
    commitPage();
}

// Keyboard

void PagesController::changeCursorPositionInTextBox(const Notification*) {
    keyboard_->changeCursorPositionInTextBox();
}

// Rotation

void PagesController::willRotateToFrame(const Rect& newFrame, double duration) {
    keyboard_->rotationWillBegin();
    const double bar = barHeight();
    if (currentPageView_) {
        auto pageView = currentPageView_;
        const Rect f = pageView->frame();
        // The page moves to just below the bar if its bottom fits in the new height; otherwise it
        // keeps its y, and it is centred horizontally either way.
        const double y = newFrame.height() > f.minY() + f.height() ? bar : f.minY();
        const double x = (newFrame.width() - f.width()) / 2;
        View::animate(duration, [&] { pageView->setFrame(Rect(x, y, f.width(), f.height())); });
    }
    const Rect guard = wristProtection_->frame();
    const double oldHeight = bounds().height();
    // The guard keeps its place in proportion above a 19-point bottom strip: at y 374.5 in a
    // height of 768 it is halfway, so in a height of 1024 it goes to 0.5 × 1005 = 502.5.
    double y = newFrame.minY() + guard.minY() / (oldHeight - 19) * (newFrame.height() - 19);
    // Clamped so the guard stays at least 19 points above the bottom and no higher than 100 below
    // the bar.
    y = std::max(std::min(y, newFrame.height() - 19), bar + 100);
    const bool withPage = currentPageView_ != nullptr;
    const bool landscape = newFrame.width() > newFrame.height();
    auto weak = std::weak_ptr<PagesController>(self());
    View::animate(
        duration,
        [&] {
            wristProtection_->setFrame(Rect(newFrame.minX(), y, newFrame.width(), guard.height()));
            if (withPage) {
                // The scroller shows only in landscape, and only while a page is open.
                leftScroll_->setAlpha(landscape ? 1 : 0);
            }
        },
        [weak, withPage, landscape](bool) {
            auto strong = weak.lock();
            if (strong && withPage) {
                strong->leftScroll_->setUserInteractionEnabled(landscape);
            }
        });
}

void PagesController::didRotateFromInterfaceOrientation(int) {
    keyboard_->rotationDidEnd();
}

} // namespace scribora
