#pragma once
// The vertically scrolling grid of the library, the page grid and the pack
// store: positions 0 … n-1 of a data source laid out in rows of equally wide
// columns, left to right, then top to bottom. Only positions on screen have
// cells (the cell cache, one entry per position in the cached range, a null
// entry until the cell is asked for); cells that leave the screen go to
// reuse queues by identifier, each capped at one screen plus one row.
//
// Touches: a tap selects; holding a movable position for 0.5 s enters edit
// mode; in edit mode a touch lifts a position and a drag moves it; a tap on
// empty space in edit mode asks the registry to leave edit mode.
//
// Asking for a position outside 0 … n-1, or inserting or deleting against a
// data source whose count disagrees, is a programming error and throws.

#include "platform/foundation/NotFound.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "shell/QVColumnTableViewCell.h"
#include "shell/QVColumnTableViewDataSource.h"
#include "shell/QVColumnTableViewDelegate.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace scribora {

class QVColumnTableView : public platform::ScrollView {
public:
    QVColumnTableView(const platform::Rect& frame, int style = 0);
    ~QVColumnTableView() override;

    int style() const { return style_; }
    std::shared_ptr<QVColumnTableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::weak_ptr<QVColumnTableViewDataSource>& dataSource);
    std::shared_ptr<QVColumnTableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::weak_ptr<QVColumnTableViewDelegate>& delegate);

    // Geometry
    int numberOfColumns() const;
    void setNumberOfColumns(int columns);
    double minimumColumnWidth() const { return minimumColumnWidth_; }
    void setMinimumColumnWidth(double width);
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    double columnWidth() const;
    int numberOfPositions();
    int numberOfRows();
    int minimumNumberOfRows() const { return minimumNumberOfRows_; }
    void setMinimumNumberOfRows(int rows);
    platform::Rect rectForPositionAtIndex(int position) const;
    // kNotFound for a point on no position (grid coordinates).
    int positionIndexForCellAtPoint(platform::Point point);
    int firstVisiblePosition();
    int lastVisiblePosition();
    // The grid's own insets: they move the positions inside the content; the
    // scroll view's own inset stays zero.
    platform::EdgeInsets contentInset() const override { return overriddenContentInset_; }
    void setContentInset(const platform::EdgeInsets& inset) override;

    // Whether holding a position may enter edit mode.
    bool canEdit() const { return canEdit_; }
    void setCanEdit(bool canEdit) { canEdit_ = canEdit; }
    // Shown above position 0, seen when the content is pulled down.
    const std::shared_ptr<platform::View>& searchView() const { return searchView_; }
    void setSearchView(const std::shared_ptr<platform::View>& view);
    // While the owner's search is active the grid does not scroll rectangles
    // into view (the search field would jump away).
    bool isSearching() const { return searching_; }
    void setSearching(bool searching) { searching_ = searching; }

    // Cells
    // The cell of a position on screen, made and placed on demand; null for a
    // valid position off screen. Throws std::invalid_argument outside 0 … n-1.
    std::shared_ptr<QVColumnTableViewCell> cellForPositionAtIndex(int position);
    std::shared_ptr<QVColumnTableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    std::vector<std::shared_ptr<QVColumnTableViewCell>> visibleCells() const;
    int positionIndexForCell(const QVColumnTableViewCell* cell) const;
    // Where a position is drawn while a cell is dragged; the position itself otherwise.
    int actualVisualPositionForPosition(int position) const;
    void reloadData();

    // Selection
    void selectPositionAtIndex(int position, bool animated);
    void deselectPositionAtIndex(int position, bool animated);
    int indexOfSelectedPosition() const { return selectedIndex_; }
    int indexOfHighlightedPosition() const { return highlightedIndex_; }
    void setHighlighted(bool highlighted, int forPositionAtIndex);

    // Scrolling
    // Scrolls just enough to show the whole position; true when it scrolled.
    bool scrollToPositionAtIndex(int position, bool animated);
    void scrollRectToVisible(const platform::Rect& rect, bool animated) override;
    void setContentOffset(platform::Point offset, bool animated) override;
    using platform::ScrollView::setContentOffset;

    // Positions the data source gained or lost. Throws std::logic_error when
    // its count disagrees.
    void insertPositionsAtIndexes(const std::set<int>& indexes, bool animated);
    void deletePositionsAtIndexes(const std::set<int>& indexes, bool animated);

    // Edit mode and moving
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);
    void setEditMode() { setEditing(true); }
    bool isTracking() const override;
    int sourceIndexForMoveAtIndex(int position);
    void beginMovingPosition();
    void insertCellBeingMovedAtIndex(int position);
    const std::shared_ptr<QVColumnTableViewCell>& cellBeingMoved() const { return cellBeingMoved_; }
    int sourceIndexForMove() const { return sourceIndexForMove_; }
    int destIndexForMove() const { return destIndexForMove_; }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

    void layoutSubviews() override;

    // For tests and diagnostics: the cached position range and queue sizes.
    int firstCachedPosition() const { return firstVisibleCell_; }
    int lastCachedPosition() const { return lastVisibleCell_; }
    bool hasCellCache() const { return hasCache_; }
    std::size_t cacheEntryCount() const { return visibleCells_.size(); }
    std::size_t reuseQueueSize(const std::string& identifier) const;
    std::size_t reuseQueueCapacity() const;

private:
    using CellPtr = std::shared_ptr<QVColumnTableViewCell>;

    bool answers(unsigned bit) const { return (flags_ & bit) != 0; }
    platform::Size computedContentSize();
    void updateCellCache();
    void queueReusableCell(const CellPtr& cell);
    void dropCellCache();
    void checkCount(int expected, int changed, const char* format);
    void layoutBackgroundRowViews();
    void cancelPendingPerforms();
    // The destination of a drag for a point: the hit position, or for a
    // point on no position the nearest one, always inside the cached range.
    int destinationForPoint(platform::Point point);
    void leaveEditModeThroughRegistry();

    int style_;
    std::weak_ptr<QVColumnTableViewDataSource> dataSource_;
    std::weak_ptr<QVColumnTableViewDelegate> delegate_;
    int numberOfColumns_ = 2;
    double rowHeight_ = 44;
    double minimumColumnWidth_ = 0;
    int numberOfPositions_ = platform::kNotFound;
    std::map<std::string, std::vector<CellPtr>> reusableCells_;
    std::deque<CellPtr> visibleCells_; // null: a position whose cell was not asked for yet
    bool hasCache_ = false;
    int firstVisibleCell_ = 0;
    int lastVisibleCell_ = 0;
    int selectedIndex_ = platform::kNotFound;
    int highlightedIndex_ = platform::kNotFound;
    platform::Size lastSize_;
    int lastFirstVisiblePosition_ = 0;
    int lastLastVisiblePosition_ = 0;
    platform::EdgeInsets overriddenContentInset_;
    std::set<int> indexesToInsertedAnimatedAtLayout_;
    bool editing_ = false;
    std::shared_ptr<platform::Touch> trackedTouch_;
    int sourceIndexForMove_ = platform::kNotFound;
    int destIndexForMove_ = platform::kNotFound;
    platform::Point sourcePointForMove_;
    platform::Point currentPointForMove_;
    CellPtr cellBeingMoved_;
    std::vector<std::shared_ptr<platform::View>> backgroundRowViews_;
    int minimumNumberOfRows_ = 0;
    std::shared_ptr<platform::View> searchView_;
    std::uint16_t flags_ = 0;
    bool canDisableEditModeOnTouch_ = false;
    bool canEdit_ = true;
    bool searching_ = false;
    platform::RunLoop::TimerId beginMovingTimer_ = platform::RunLoop::kNoTimer;
    platform::RunLoop::TimerId editModeTimer_ = platform::RunLoop::kNoTimer;
};

} // namespace scribora
