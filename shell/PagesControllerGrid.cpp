// The page grid side of the notebook view: the grid of the notebook's
// pages, its data source and delegate answers, and the transitions between
// a page and the grid.

#include "editor/LeftScroll.h"
#include "editor/PageView.h"
#include "editor/WristProtection.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/NoteCell.h"
#include "shell/PageImageCell.h"
#include "shell/PagesController.h"
#include "shell/PagesToolBar.h"

#include <mutex>

namespace scribora {

using namespace platform;

namespace {

// Reuse identifier given both to dequeueReusableCellWithIdentifier and to each NoteCell made here,
// so cells made here come back from the queue.
const char* const kCellID = "CellID";

// Treats a present but null image like no image, so callers hold either a usable image or nullopt.
std::optional<Image> nonNull(std::optional<Image> image) {
    return image && !image->isNull() ? image : std::nullopt;
}

} // namespace

// Shared through shared_ptr, so a background read keeps its GridPaper alive even after gridPaper_
// moves to a new path. The once_flag lets only the first of several concurrent cell loads read the
// file; the others wait for it and then copy the cached image.
struct PagesController::GridPaper {
    std::string path;
    std::once_flag read;
    std::optional<Image> image;
};

// The grid sits below the bar: with a bar 44 high in 768x1024 bounds it spans y 44 to 1024. It
// starts at alpha 0 and stays invisible until gridViewSelector fades it in.
void PagesController::initTableView() {
    const double bar = PagesToolBar::getActualSize().height;
    tableView_ = View::create<QVColumnTableView>(Rect(0, bar, bounds().width(), bounds().height() - bar), 0);
    tableView_->setAlpha(0);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setRowHeight(kGridRowHeight);
    tableView_->setAutoresizingMask(AutoresizingFlexibleSize);
    tableView_->setDataSource(std::static_pointer_cast<QVColumnTableViewDataSource>(self()));
    tableView_->setDelegate(std::static_pointer_cast<QVColumnTableViewDelegate>(self()));
    updateGridColumns();
    addSubview(tableView_);
}

// With no current notebook the grid is empty.
int PagesController::numberOfPositionsInColumnTableView(QVColumnTableView&) {
    auto note = currentNote();
    return note ? int(note->pages().size()) : 0;
}

// A position outside the page list leaves the cell with no page, so loadCellImages returns at once
// for it.
std::shared_ptr<QVColumnTableViewCell> PagesController::cellForPositionAtIndex(QVColumnTableView& tableView,
                                                                               int position) {
    auto cell = std::dynamic_pointer_cast<NoteCell>(tableView.dequeueReusableCellWithIdentifier(kCellID));
    if (!cell) {
        cell = View::create<NoteCell>(1, std::string(kCellID));
        cell->setCellType(0);
    }
    auto note = currentNote();
    std::shared_ptr<Page> page;
    if (note && position >= 0 && position < int(note->pages().size())) {
        page = note->pages()[std::size_t(position)];
    }
    cell->setUserData(page);
    // Hidden cells are set to alpha 0, so a recycled cell would otherwise stay invisible.
    cell->setAlpha(1);
    loadCellImages(cell);
    return cell;
}

// A new GridPaper is made only when the paper path differs from the cached one. With no path, no
// paper is passed and the cell gets nullopt for its paper. The images are read off the main thread
// and set back on the main queue.
void PagesController::loadCellImages(const std::shared_ptr<NoteCell>& cell) {
    auto note = currentNote();
    auto page = cell->page();
    if (!note || !page) {
        return;
    }
    const std::optional<std::string> paperPath = note->backgroundThumbFilePath();
    if (paperPath && (!gridPaper_ || gridPaper_->path != *paperPath)) {
        gridPaper_ = std::make_shared<GridPaper>();
        gridPaper_->path = *paperPath;
    }
    auto paper = paperPath ? gridPaper_ : nullptr;
    std::weak_ptr<NoteCell> weakCell = cell;
    Dispatch::globalQueue(QueuePriority::Default).async([weakCell, page, paper] {
        std::optional<Image> pageImage = nonNull(page->getPageImage());
        std::optional<Image> paperImage;
        if (paper) {
            std::call_once(paper->read, [&] { paper->image = nonNull(Image::fromFile(paper->path)); });
            paperImage = paper->image;
        }
        Dispatch::mainQueue().async([weakCell, page, pageImage, paperImage] {
            auto cell = weakCell.lock();
            // A cell reused for another page meanwhile keeps its own images.
            if (!cell || cell->page() != page) {
                return;
            }
            cell->setPageImage(pageImage);
            cell->setPaperImage(paperImage);
        });
    });
}

// Both interfaces ask; each reads only its own bits.
unsigned PagesController::answeredOperations() const {
    // Both interfaces ask; each reads only its own bits.
    return QVColumnTableViewDataSource::CanMovePosition | QVColumnTableViewDataSource::MovePosition |
           QVColumnTableViewDelegate::DidSelectPosition;
}

// Every page can be dragged in the grid.
bool PagesController::canMovePositionAtIndex(QVColumnTableView&, int) {
    return true;
}

// Works on a copy of the page list and writes it back through setPages. For pages A B C D, moving
// 0 to 2 erases A to give B C D, then inserts it at 2 to give B C A D. Out-of-range or
// same-position moves change nothing.
void PagesController::movePositionAtIndex(QVColumnTableView&, int position, int toIndex) {
    auto note = currentNote();
    if (!note) {
        return;
    }
    auto pages = note->pages();
    const int count = int(pages.size());
    if (position < 0 || position >= count || toIndex < 0 || toIndex >= count || position == toIndex) {
        return;
    }
    auto page = pages[std::size_t(position)];
    pages.erase(pages.begin() + position);
    pages.insert(pages.begin() + toIndex, page);
    note->setPages(std::move(pages));
}

void PagesController::didSelectPositionAtIndex(QVColumnTableView& tableView, int position) {
    tableView.deselectPositionAtIndex(position, true);
    // A bar already in editor state means a page is already opening, so a second tap is ignored.
    if (tableView.isEditing() || closing_ || !pagesToolBar_ ||
        pagesToolBar_->state() == PagesToolBar::StateEditor) {
        return;
    }
    // The bar state is set before the delay, so taps during the pause are dropped by the check
    // above.
    pagesToolBar_->setState(PagesToolBar::StateEditor);
    // Any earlier "Opening Page..." overlay is ended before a new one begins, so only one stays
    // up.
    pageBlock_.end();
    pageBlock_ = ScreenBlock::begin("Opening Page...");
    std::weak_ptr<PagesController> weak = self();
    // The pause lets the overlay show before the page grows. The weak capture means a controller
    // that is gone by then does nothing. The timer id is cleared before the page is shown.
    pendingTimer_ = RunLoop::main().callAfter(kOverlayPause, [weak, position] {
        if (auto strong = weak.lock()) {
            strong->pendingTimer_ = RunLoop::kNoTimer;
            strong->showPageWithIndex(position);
        }
    });
}

void PagesController::notesEditModeChanged() {
    // Grid editing follows NotesManager's notebook edit mode.
    tableView_->setEditing(NotesManager::sharedNotesManager().editNotesMode());
}

// A notebook that is gone or has no pages left closes the view instead of showing an empty grid.
void PagesController::pagesUpdated() {
    auto note = currentNote();
    if (note && !note->pages().empty()) {
        tableView_->reloadData();
    } else {
        hide();
    }
}

// Positions outside the grid give no cell.
std::shared_ptr<NoteCell> PagesController::cellShowing(int position) {
    if (position < 0 || position >= tableView_->numberOfPositions()) {
        return nullptr;
    }
    auto cell = std::dynamic_pointer_cast<NoteCell>(tableView_->cellForPositionAtIndex(position));
    if (!cell) {
        // Off screen: scroll to it, so the page has a cell to shrink into.
        tableView_->scrollToPositionAtIndex(position, false);
        tableView_->layoutIfNeeded();
        cell = std::dynamic_pointer_cast<NoteCell>(tableView_->cellForPositionAtIndex(position));
    }
    return cell;
}

Rect PagesController::thumbnailFrame(int position) {
    auto cell = cellShowing(position);
    if (!cell) {
        // With no cell, the rect is zero-sized at the page frame's center, so the page shrinks
        // into or grows out of a point.
        return Rect(currentPageFrame_.center(), Size{});
    }
    return PageImageCell::getActualFrameForCell(*cell, *tableView_);
}

void PagesController::setCellAlpha(int position, double alpha) {
    if (position < 0 || position >= tableView_->numberOfPositions()) {
        return;
    }
    if (auto cell = tableView_->cellForPositionAtIndex(position)) {
        cell->setAlpha(alpha);
    }
}

// Reads the page image synchronously, so the caller must store the image first.
void PagesController::refreshCellImage(int position, const PageView& pageView) {
    auto page = pageView.page();
    if (!page || position < 0 || position >= tableView_->numberOfPositions()) {
        return;
    }
    if (auto cell = std::dynamic_pointer_cast<NoteCell>(tableView_->cellForPositionAtIndex(position))) {
        cell->setPageImage(page->getPageImage());
    }
}

void PagesController::gridViewSelector(const std::shared_ptr<PageView>& pageView) {
    // Only the page view shown, and only while no turn slides and the view is not closing.
    if (pageView != currentPageView_ || closing_ || sliding_) {
        return;
    }
    pageView->setUserInteractionEnabled(false);
    auto note = currentNote();
    // The target is taken before the bar changes state. A position with no cell shrinks the page
    // to the frame's center.
    const int position = note ? positionOfPage(note->currentPage()) : kNotFound;
    const Rect target = thumbnailFrame(position);
    if (pagesToolBar_) {
        pagesToolBar_->setState(PagesToolBar::StatePageGrid);
    }
    auto weak = std::weak_ptr<PagesController>(self());
    View::animate(
        kAnimationDuration,
        [&] {
            // The transform is cleared so the frame set next is the frame that ends up on screen.
            pageView->setTransform(AffineTransform());
            pageView->setFrame(target);
            tableView_->setAlpha(1);
            for (const auto& control : std::initializer_list<std::shared_ptr<View>>{
                     leftScroll_, wristProtection_, rightArrow_, leftArrow_, pagesLabel_}) {
                control->setAlpha(0);
            }
        },
        [weak, pageView, position](bool) {
            auto strong = weak.lock();
            if (!strong) {
                return;
            }
            // The cell under the landed page view is made visible again.
            strong->setCellAlpha(position, 1);
            strong->wristProtection_->removeFromSuperview();
            // storeImage runs before refreshCellImage, so the cell shows the drawing as it was
            // left.
            pageView->storeImage();
            strong->refreshCellImage(position, *pageView);
            pageView->removeFromSuperview();
            // currentPageView_ is cleared only if it is still this view, because showPageWithIndex
            // refuses while any page view is current.
            if (strong->currentPageView_ == pageView) {
                strong->currentPageView_ = nullptr;
            }
            if (strong->pagesToolBar_) {
                strong->bringSubviewToFront(strong->pagesToolBar_);
            }
            // The grid takes touches only once the page has fully shrunk.
            strong->tableView_->setUserInteractionEnabled(true);
        });
}

void PagesController::showPageWithIndex(int position) {
    auto note = currentNote();
    if (closing_ || currentPageView_ || !note || position < 0 || position >= int(note->pages().size())) {
        return;
    }
    tableView_->setUserInteractionEnabled(false);
    // The thumbnail frame is taken before the current page changes; it may scroll the grid to the
    // cell. The page is then made current, since growPageView builds its view from the current
    // page.
    const Rect from = thumbnailFrame(position);
    note->setCurrentPage(note->pages()[std::size_t(position)]);
    growPageView(position, from, false);
}

// Each visible cell is hidden and replaced by two image views at its thumbnail frame, paper first
// and page image on top. All of them fly into fromRect_ while the controls are put away.
// Afterwards the guard and scroller are removed and the owner's close handler runs.
void PagesController::hideFromGrid() {
    std::vector<std::shared_ptr<View>> flying;
    for (const auto& visible : tableView_->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<NoteCell>(visible);
        if (!cell) {
            continue;
        }
        cell->setAlpha(0);
        const Rect frame = PageImageCell::getActualFrameForCell(*cell, *tableView_);
        auto paper = View::create<ImageView>(frame);
        paper->setImage(cell->getPaperImage());
        addSubview(paper);
        flying.push_back(paper);
        auto thumbnail = View::create<ImageView>(frame);
        if (auto page = cell->page()) {
            if (auto image = page->getPageImage()) {
                thumbnail->setImage(*image);
            }
        }
        addSubview(thumbnail);
        flying.push_back(thumbnail);
    }
    auto weak = std::weak_ptr<PagesController>(self());
    View::animate(
        kAnimationDuration,
        [&] {
            for (const auto& view : flying) {
                view->setFrame(fromRect_);
            }
            putAwayControls(false);
        },
        [weak](bool) {
            auto strong = weak.lock();
            if (!strong) {
                return;
            }
            strong->removeGuardAndScroller();
            strong->removePagesControllerSelector_();
        });
}

} // namespace scribora
