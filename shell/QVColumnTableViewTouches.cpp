// The grid's finger: tap, hold for edit mode, lift, drag and drop.
#include "shell/QVColumnTableView.h"

#include "model/NotesManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using platform::kNotFound;
using platform::Point;
using platform::RunLoop;

namespace {
constexpr double kHoldForEditMode = 0.5;
constexpr double kMoveAnimationDuration = 0.5;
} // namespace

// Only a real change has any effect. The flag goes to each visible cell and to the delegate, and
// scrolling is turned off for as long as the grid is editing, so drags move cells instead of the
// content.
void QVColumnTableView::setEditing(bool editing, bool animated) {
    if (editing == editing_) {
        return;
    }
    editing_ = editing;
    platform::log(editing ? "Grid edit mode: on" : "Grid edit mode: off");
    for (const auto& cell : visibleCells()) {
        cell->setEditing(editing, animated);
    }
    if (auto delegate = delegate_.lock()) {
        delegate->didChangeEditMode(*this, editing);
    }
    setScrollEnabled(!editing);
}

bool QVColumnTableView::isTracking() const {
    // A touch held by the grid counts as tracking even when the scroll view itself is not
    // tracking.
    return trackedTouch_ != nullptr || ScrollView::isTracking();
}

int QVColumnTableView::sourceIndexForMoveAtIndex(int position) {
    // Moving needs a data source that answers MovePosition. The per-position CanMovePosition check
    // is made only when the source answers it, so otherwise every position can move. A source that
    // has gone away refuses.
    if (position == kNotFound || !answers(QVColumnTableViewDataSource::MovePosition)) {
        return kNotFound;
    }
    if (answers(QVColumnTableViewDataSource::CanMovePosition)) {
        auto source = dataSource_.lock();
        if (!source || !source->canMovePositionAtIndex(*this, position)) {
            return kNotFound;
        }
    }
    return position;
}

int QVColumnTableView::actualVisualPositionForPosition(int position) const {
    const int s = sourceIndexForMove_;
    const int d = destIndexForMove_;
    // While a cell is being dragged from s to d, the positions between them report a place shifted
    // by one toward s. With s = 2 and d = 5, positions 3, 4 and 5 give 2, 3 and 4. With s = 4 and
    // d = 1, positions 1, 2 and 3 give 2, 3 and 4.
    if (!cellBeingMoved_ || d == s || s == kNotFound || d == kNotFound) {
        return position;
    }
    if (d < s && position >= d && position < s) {
        return position + 1;
    }
    if (d > s && position > s && position <= d) {
        return position - 1;
    }
    return position;
}

void QVColumnTableView::cancelPendingPerforms() {
    // Without a main run loop no timers can have been scheduled, so there is nothing to cancel.
    if (!RunLoop::hasMain()) {
        return;
    }
    RunLoop::main().cancel(beginMovingTimer_);
    RunLoop::main().cancel(editModeTimer_);
    beginMovingTimer_ = RunLoop::kNoTimer;
    editModeTimer_ = RunLoop::kNoTimer;
}

void QVColumnTableView::beginMovingPosition() {
    // This runs from the beginMovingTimer_ callback, so the handle is cleared first to mark the
    // timer as spent.
    beginMovingTimer_ = RunLoop::kNoTimer;
    const int source = sourceIndexForMove_;
    // Nothing happens if no position was picked, if a move is already under way, or if the data
    // shrank below the source index since the touch began.
    if (source == kNotFound || cellBeingMoved_ || source >= numberOfPositions()) {
        return;
    }
    setHighlighted(false, source);
    auto cell = cellForPositionAtIndex(source);
    if (!cell) {
        return;
    }
    cellBeingMoved_ = cell;
    // The lifted cell is brought to the front, then scaled up by 1.2 and dimmed to 0.75 alpha in
    // one animation so it floats over its neighbours.
    bringSubviewToFront(cell);
    View::beginAnimations();
    cell->setTransform(platform::AffineTransform::scale(1.2, 1.2));
    cell->setAlpha(0.75);
    View::commitAnimations();
}

void QVColumnTableView::insertCellBeingMovedAtIndex(int position) {
    if (!cellBeingMoved_) {
        return;
    }
    auto cell = cellBeingMoved_;
    const int source = sourceIndexForMove_;
    View::beginAnimations();
    cell->setTransform(platform::AffineTransform());
    cell->setFrame(rectForPositionAtIndex(position));
    cell->setAlpha(1);
    View::commitAnimations();
    // The data source is told to move from source to destIndexForMove_. The cancel path passes the
    // source as the position, so it never reaches this branch.
    if (position != source) {
        const int dest = destIndexForMove_;
        if (auto dataSource = dataSource_.lock()) {
            dataSource->movePositionAtIndex(*this, source, dest);
        }
        // The cached cell list is updated in place only when both ends lie in the cached range.
        // For example, with firstVisibleCell_ = 10, source 12 and dest 15, the cell leaves index 2
        // and is reinserted at index 5.
        const bool inCache = hasCache_ && source >= firstVisibleCell_ && source <= lastVisibleCell_ &&
                             dest >= firstVisibleCell_ && dest <= lastVisibleCell_;
        if (inCache) {
            visibleCells_.erase(visibleCells_.begin() + (source - firstVisibleCell_));
            visibleCells_.insert(visibleCells_.begin() + (dest - firstVisibleCell_), cell);
        } else {
            // The cache cannot follow a move it does not cover: ask again.
            cellBeingMoved_.reset();
            reloadData();
        }
    }
    setNeedsLayout();
    lastSize_ = platform::Size();
    cellBeingMoved_.reset();
    // The move state is cleared on every path, so a later touch starts afresh.
    sourceIndexForMove_ = kNotFound;
    destIndexForMove_ = kNotFound;
}

int QVColumnTableView::destinationForPoint(Point point) {
    const int n = numberOfPositions();
    if (n == 0) {
        return kNotFound;
    }
    int dest = positionIndexForCellAtPoint(point);
    // All positions count as on screen when there is no cache, or when the cache spans 0 through n
    // − 1.
    const bool allOnScreen = !hasCache_ || (firstVisibleCell_ <= 0 && lastVisibleCell_ >= n - 1);
    if (dest == kNotFound && allOnScreen) {
        // On no position: the last one.
        dest = n - 1;
    } else if (dest == kNotFound) {
        // Part of the grid is scrolled away, so the last position may be off
        // screen: beside the columns, above the first row or below the last
        // position, the nearest position in the grid, at most the last one.
        const platform::EdgeInsets inset = contentInset();
        const double width = columnWidth();
        const int columns = numberOfColumns();
        dest = n - 1;
        if (width > 0 && rowHeight_ > 0) {
            // The point is turned into a column and a row. For example, with no inset, 100-wide
            // columns, 50-high rows, 3 columns and a point at (250, 120), the column is 2 and the
            // row is 2, giving position 8, which is then capped at n − 1.
            const double column = std::clamp(std::floor((point.x - inset.left) / width), 0.0, columns - 1.0);
            const double row = std::max(0.0, std::floor((point.y - inset.top) / rowHeight_));
            dest = static_cast<int>(std::min(row * columns + column, n - 1.0));
        }
    }
    // Only positions with a place in the cell cache can take the drop.
    if (hasCache_ && lastVisibleCell_ >= firstVisibleCell_) {
        // This clamp needs a non-empty cache range; the result stays at or below n − 1.
        dest = std::clamp(dest, firstVisibleCell_, std::min(lastVisibleCell_, n - 1));
    }
    return dest;
}

void QVColumnTableView::leaveEditModeThroughRegistry() {
    // Leaving edit mode goes through the notes registry instead of setEditing directly.
    NotesManager::sharedNotesManager().setEditNotesMode(false);
}

void QVColumnTableView::touchesBegan(const platform::TouchSet& touches, const platform::Event& event) {
    // Only the first touch is followed; later fingers only reach the scroll view until that touch
    // ends or is cancelled.
    if (!trackedTouch_ && !touches.empty()) {
        trackedTouch_ = touches.anyObject();
        const Point point = trackedTouch_->locationInView(this);
        const int position = positionIndexForCellAtPoint(point);
        // Source and destination start equal, so lifting without dragging moves nothing.
        sourceIndexForMove_ = destIndexForMove_ = sourceIndexForMoveAtIndex(position);
        if (sourceIndexForMove_ != kNotFound) {
            // The timer callbacks hold only a weak pointer, so a pending timer does not keep the
            // grid alive and does nothing once the grid is gone.
            std::weak_ptr<View> weak = weak_from_this();
            if (editing_) {
                sourcePointForMove_ = currentPointForMove_ = point;
                // In edit mode, lifting the cell waits for the next run-loop turn (delay 0)
                // instead of happening inside the touch handler.
                beginMovingTimer_ = RunLoop::main().callAfter(0, [weak] {
                    if (auto self = std::static_pointer_cast<QVColumnTableView>(weak.lock())) {
                        self->beginMovingPosition();
                    }
                });
            } else if (canEdit_) {
                // Outside edit mode, holding a movable position for 0.5 s switches edit mode on,
                // when canEdit_ allows it.
                editModeTimer_ = RunLoop::main().callAfter(kHoldForEditMode, [weak] {
                    if (auto self = std::static_pointer_cast<QVColumnTableView>(weak.lock())) {
                        self->editModeTimer_ = RunLoop::kNoTimer;
                        self->setEditMode();
                    }
                });
            }
        }
        int candidate = position;
        // The delegate may redirect or refuse the highlight, but only outside edit mode; in edit
        // mode the touched position is highlighted as it is.
        if (!editing_ && candidate != kNotFound && answers(QVColumnTableViewDelegate::WillSelectPosition)) {
            if (auto delegate = delegate_.lock()) {
                candidate = delegate->willSelectPositionAtIndex(*this, candidate);
            }
        }
        setHighlighted(true, candidate);
        // A touch that highlights nothing is a candidate for leaving edit mode when it lifts,
        // unless it moves first.
        canDisableEditModeOnTouch_ = candidate == kNotFound;
    }
    ScrollView::touchesBegan(touches, event);
}

void QVColumnTableView::touchesMoved(const platform::TouchSet& touches, const platform::Event& event) {
    if (trackedTouch_ && touches.contains(trackedTouch_)) {
        // Any movement of the tracked finger drops the highlight, so a drag never ends in a
        // selection.
        setHighlighted(false, highlightedIndex_);
        if (cellBeingMoved_) {
            currentPointForMove_ = trackedTouch_->locationInView(this);
            int dest = destinationForPoint(currentPointForMove_);
            if (answers(QVColumnTableViewDelegate::TargetIndexForMove)) {
                if (auto delegate = delegate_.lock()) {
                    dest = delegate->targetIndexForMoveFromPositionAtIndex(*this, sourceIndexForMove_, dest);
                }
                // The delegate's answer is clamped again to the cached range, because the delegate
                // may return any index.
                if (hasCache_ && dest != kNotFound) {
                    dest = std::clamp(dest, firstVisibleCell_,
                                      std::min(lastVisibleCell_, numberOfPositions() - 1));
                }
            }
            // A kNotFound answer keeps the previous destination instead of clearing it.
            if (dest != kNotFound) {
                destIndexForMove_ = dest;
            }
            // The forced layout runs inside a 0.5 s animation block.
            View::beginAnimations();
            View::setAnimationDuration(kMoveAnimationDuration);
            setNeedsLayout();
            layoutIfNeeded();
            View::commitAnimations();
        }
    }
    canDisableEditModeOnTouch_ = false;
    ScrollView::touchesMoved(touches, event);
}

void QVColumnTableView::touchesEnded(const platform::TouchSet& touches, const platform::Event& event) {
    // A strong reference is held for the whole call, because the selection callbacks and the
    // registry call below run outside code while the grid is still in use.
    auto keep = shared_from_this();
    if (trackedTouch_ && touches.contains(trackedTouch_)) {
        // Ending the touch cancels a pending hold-for-edit or begin-move timer, so a quick tap
        // never starts either one.
        cancelPendingPerforms();
        if (cellBeingMoved_) {
            insertCellBeingMovedAtIndex(destIndexForMove_);
        } else if (highlightedIndex_ != kNotFound) {
            const int position = highlightedIndex_;
            selectPositionAtIndex(position, true);
            setHighlighted(false, position);
        }
    }
    trackedTouch_.reset();
    if (editing_ && canDisableEditModeOnTouch_) {
        leaveEditModeThroughRegistry();
    }
    // The flag is reset to true for the next touch; touchesBegan sets it again anyway.
    canDisableEditModeOnTouch_ = true;
    ScrollView::touchesEnded(touches, event);
}

void QVColumnTableView::touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) {
    if (trackedTouch_ && touches.contains(trackedTouch_)) {
        cancelPendingPerforms();
        if (cellBeingMoved_) {
            // Cancelling puts the cell back at its source, so the data source is not asked to move
            // anything.
            insertCellBeingMovedAtIndex(sourceIndexForMove_);
        } else {
            setHighlighted(false, highlightedIndex_);
        }
        trackedTouch_.reset();
        sourceIndexForMove_ = destIndexForMove_ = kNotFound;
    }
    ScrollView::touchesCancelled(touches, event);
}

} // namespace scribora
