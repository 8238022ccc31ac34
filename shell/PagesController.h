#pragma once
// The view of an open notebook: the editor bar at its top, one page view at
// a time in a fixed page frame below it (two while a turn slides), the palm
// guard and the side scroller, two turn arrows and the "n/m" counter at its
// bottom, and the page grid that takes the page's place when the page is
// pinched small.
//
// It grows the first page out of the notebook's library cell, turns pages by
// sliding page views, keeps a text cursor above the keyboard (its
// PagesKeyboardHandler does), follows rotations and closes the notebook (the
// page shrinks back into the cell, its thumbnail and drawing are stored, then
// the owner is told to save).
// Everything it changes in the notebook goes through the page view and the
// notebook's own paging. The notebook shown is the registry's current one.
// Main thread only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"
#include "shell/QVColumnTableView.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Button;
class Label;
} // namespace platform

namespace scribora {

class LeftScroll;
class Note;
class NoteCell;
class Page;
class PageView;
class PagesKeyboardHandler;
class PagesToolBar;
class WristProtection;

class PagesController : public platform::View,
                        public QVColumnTableViewDataSource,
                        public QVColumnTableViewDelegate {
public:
    static constexpr double kPageWidth = 768;
    static constexpr double kScreenHeight = 1024;
    static constexpr double kStatusBarHeight = 20;
    static constexpr double kAnimationDuration = 0.5;
    // Lets the overlay show before the work it covers starts.
    static constexpr double kOverlayPause = 0.1;
    // How far a turning page starts or leaves beside the page frame.
    static constexpr double kTurnDistance = 1024;
    static constexpr double kGridRowHeight = 332;
    static constexpr double kArrowSize = 44;
    static constexpr double kArrowInset = 30;
    static constexpr double kScrollerWidth = 30;
    static constexpr double kScrollerGap = 13;
    static constexpr platform::Size kCounterSize{150, 37};
    static constexpr double kCounterBottom = 28;
    static constexpr double kCounterFontSize = 15;
    static constexpr double kCounterGrey = 0.484375;
    // How often quitting lets pending snapshot writes finish before it commits.
    static constexpr int kQuitWaitTurns = 8;

    explicit PagesController(const platform::Rect& frame);
    ~PagesController() override;

    // Set by the owner before show.
    void setFromRect(const platform::Rect& rect) { fromRect_ = rect; }
    const platform::Rect& fromRect() const { return fromRect_; }
    void setItemsToHide(std::vector<std::shared_ptr<platform::View>> items) {
        itemsToHide_ = std::move(items);
    }
    const std::vector<std::shared_ptr<platform::View>>& itemsToHide() const { return itemsToHide_; }
    // Makes this view the bar's target for home, undo and redo.
    void setPagesToolBar(std::shared_ptr<PagesToolBar> bar);
    const std::shared_ptr<PagesToolBar>& pagesToolBar() const { return pagesToolBar_; }
    // The owner's close handler (target and operation), performed when the
    // closing animation has ended and the page is stored.
    void setRemovePagesControllerSelector(platform::TargetAction<> handler) {
        removePagesControllerSelector_ = std::move(handler);
    }

    // The owner's overlay over the opening, ended once the page is shown.
    void setOpeningBlock(platform::ScreenBlock block) { openingBlock_ = block; }
    // The "Saving Notebook..." overlay, handed to the owner when it is asked
    // to close: it ends once the notebook is written.
    platform::ScreenBlock takeSavingBlock() { return std::exchange(savingBlock_, {}); }
    // "n/m" while a page is shown and takes touches, "grid", or "moving".
    std::string shownPage() const;

    // Opens the notebook: its current page grows out of fromRect.
    void show();
    // Closes the notebook, from the editor or from the page grid. From here
    // on the view takes no touches.
    void hide();
    bool isClosing() const { return closing_; }
    // Quitting with the notebook open: stores the thumbnail and the drawing
    // at once, without animation.
    void commitForQuit();

    // Editor bar and arrows.
    void homeButtonTouchSelector() { hide(); }
    void undoButtonTouchSelector();
    void redoButtonTouchSelector();
    void rightArrowButtonTouchSelector();
    void leftArrowButtonTouchSelector();

    // Rotation, around the owner's own.
    void willRotateToFrame(const platform::Rect& frame, double duration);
    void didRotateFromInterfaceOrientation(int fromOrientation);
    void didReceiveMemoryWarning() {}

    // Page views for the page frame; the ID form also makes the page at the
    // position its page (the caller made it current first).
    std::shared_ptr<PageView> createPageView();
    std::shared_ptr<PageView> createPageViewWithID(int position);
    void updatePagesLabel();

    // Page grid.
    void gridViewSelector(const std::shared_ptr<PageView>& pageView);
    void showPageWithIndex(int position);
    void notesEditModeChanged();
    void pagesUpdated();

    // "ChangeCursorPosition", or after a rotation with none: moves the page
    // view so the editing text box's cursor stays above the keyboard.
    void changeCursorPositionInTextBox(const platform::Notification* notification);

    // Grid data source and delegate.
    int numberOfPositionsInColumnTableView(QVColumnTableView& tableView) override;
    std::shared_ptr<QVColumnTableViewCell> cellForPositionAtIndex(QVColumnTableView& tableView,
                                                                  int position) override;
    unsigned answeredOperations() const override;
    bool canMovePositionAtIndex(QVColumnTableView& tableView, int position) override;
    void movePositionAtIndex(QVColumnTableView& tableView, int position, int toIndex) override;
    void didSelectPositionAtIndex(QVColumnTableView& tableView, int position) override;

    void layoutSubviews() override;
    // The page-turn arrows lie over the page's bottom corners; a touch there
    // in a focused box's resize zone goes to the box.
    std::shared_ptr<platform::View> hitTest(platform::Point point, const platform::Event* event) override;

    const std::shared_ptr<QVColumnTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<PageView>& currentPageView() const { return currentPageView_; }
    const platform::Rect& currentPageFrame() const { return currentPageFrame_; }
    const std::shared_ptr<WristProtection>& wristProtection() const { return wristProtection_; }
    const std::shared_ptr<platform::Button>& rightArrow() const { return rightArrow_; }
    const std::shared_ptr<platform::Button>& leftArrow() const { return leftArrow_; }
    const std::shared_ptr<platform::Label>& pagesLabel() const { return pagesLabel_; }
    const std::shared_ptr<LeftScroll>& leftScroll() const { return leftScroll_; }
    bool isSliding() const { return sliding_; }

protected:
    void didCreate() override;

private:
    // The notebook open in the editor.
    static std::shared_ptr<Note> currentNote();

    std::shared_ptr<PagesController> self();
    void initUI();
    void initTableView();
    void observe();
    void updateGridColumns();
    void logPageShown() const;
    // Positions of the current notebook's pages; kNotFound for none.
    int positionOfPage(const std::shared_ptr<Page>& page) const;
    // The cell of a position, scrolled into view first when it is off screen.
    std::shared_ptr<NoteCell> cellShowing(int position);
    platform::Rect thumbnailFrame(int position);
    void setCellAlpha(int position, double alpha);
    // The grid cell of a position shows the page view's freshly stored image.
    void refreshCellImage(int position, const PageView& pageView);
    void loadCellImages(const std::shared_ptr<NoteCell>& cell);
    void bringControlsToFront(bool barBeforeArrows);
    bool isLandscape() const;

    void moveToRight(const platform::Notification& notification);
    void moveToLeft(const platform::Notification& notification);
    void swithFromPosition(int from, int to);
    void changeTool();
    void disableTurnButtons();
    void enableTurnButtons();
    void growPageView(int position, const platform::Rect& from, bool opening);
    void putAwayControls(bool withScroller);
    // The palm guard, the arrows and the counter.
    void setControlsAlpha(double alpha);
    void removeGuardAndScroller();
    void hideFromEditor();
    void hideFromGrid();
    // Stores the thumbnail and the drawing once no snapshot is pending, then
    // tells the owner.
    void postHide();
    void commitPage();

    // The notebook's paper thumbnail, read once for all the grid's cells.
    struct GridPaper;

    std::shared_ptr<QVColumnTableView> tableView_;
    std::shared_ptr<GridPaper> gridPaper_;
    std::shared_ptr<PageView> currentPageView_;
    platform::Rect currentPageFrame_;
    std::shared_ptr<WristProtection> wristProtection_;
    std::shared_ptr<platform::Button> rightArrow_;
    std::shared_ptr<platform::Button> leftArrow_;
    std::shared_ptr<platform::Label> pagesLabel_;
    std::shared_ptr<LeftScroll> leftScroll_;
    std::vector<std::shared_ptr<platform::View>> itemsToHide_;
    std::shared_ptr<PagesToolBar> pagesToolBar_;
    platform::TargetAction<> removePagesControllerSelector_;
    platform::Rect fromRect_;
    bool closing_ = false;
    bool sliding_ = false;
    platform::ScreenBlock openingBlock_;
    platform::ScreenBlock pageBlock_; // "Opening Page..." from the grid
    platform::ScreenBlock savingBlock_;
    std::shared_ptr<PagesKeyboardHandler> keyboard_;
    std::vector<platform::ObserverToken> observers_;
    platform::ObserverToken snapshotsDoneObserver_;
    platform::RunLoop::TimerId pendingTimer_ = platform::RunLoop::kNoTimer;
};

} // namespace scribora
