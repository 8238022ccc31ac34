/*
 * Lays out positions 0 … n-1 of a data source as a vertically scrolling grid and keeps cells only
 * for the rows on screen. Geometry comes from the column count, which is either fixed or derived
 * from a minimum column width, together with the row height and the grid's own content inset. The
 * cell cache is a deque whose entry i belongs to position firstVisibleCell_ + i, and it slides
 * with the visible range. Cells that fall out of the range go to per-identifier reuse queues.
 * layoutSubviews redoes the cache, content size and cell placement only when the visible range or
 * size changed, or while a cell is dragged. Insert and delete first check the data source's new
 * count, then shift the cache indexes before laying out again.
 */
#include "shell/QVColumnTableView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace scribora {

using platform::EdgeInsets;
using platform::kNotFound;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// Clamps in double before converting, so a negative row from a pulled-down offset becomes 0 and a
// row past the end becomes last (value -3 → 0; 57 with last 40 → 40). Callers pass n-1 with n > 0,
// so the range is never empty.
int clampPosition(double value, int last) {
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(last)));
}

} // namespace

QVColumnTableView::QVColumnTableView(const Rect& frame, int style) : ScrollView(frame), style_(style) {
    setAutoresizingMask(platform::AutoresizingFlexibleSize);
    setMultipleTouchEnabled(false);
    setExclusiveTouch(true);
    setAlwaysBounceVertical(true);
    setBackgroundColor(platform::Color::white());
}

QVColumnTableView::~QVColumnTableView() {
    cancelPendingPerforms();
}

void QVColumnTableView::setDataSource(const std::weak_ptr<QVColumnTableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // Only the data source's two move bits are replaced in flags_; the other bits are kept. A null
    // or expired source clears these two bits.
    constexpr unsigned kBits =
        QVColumnTableViewDataSource::CanMovePosition | QVColumnTableViewDataSource::MovePosition;
    const auto source = dataSource.lock();
    flags_ =
        static_cast<std::uint16_t>((flags_ & ~kBits) | (source ? source->answeredOperations() & kBits : 0));
}

void QVColumnTableView::setDelegate(const std::weak_ptr<QVColumnTableViewDelegate>& delegate) {
    delegate_ = delegate;
    const auto strong = delegate.lock();
    // The same object also becomes the scroll view's delegate. An expired delegate yields an empty
    // weak pointer there too.
    ScrollView::setDelegate(std::weak_ptr<platform::ScrollViewDelegate>(strong));
    // The low seven bits of flags_ hold the delegate answers that answers() tests.
    constexpr unsigned kBits = 0x7f;
    flags_ =
        static_cast<std::uint16_t>((flags_ & ~kBits) | (strong ? strong->answeredOperations() & kBits : 0));
}

// ---- Geometry ----

int QVColumnTableView::numberOfColumns() const {
    // A minimum width of 0 means the fixed count is used, never below 1.
    if (minimumColumnWidth_ == 0) {
        return std::max(1, numberOfColumns_);
    }
    const EdgeInsets inset = contentInset();
    // Otherwise the count is as many columns of at least that width as fit inside the insets. For
    // example, width 320, insets 10 + 10 and minimum 100 give 3.0, so 3 columns. Fewer than one
    // becomes 1, and the 1e6 cap keeps the int conversion in range.
    const double columns = (bounds().size.width - inset.left - inset.right) / minimumColumnWidth_;
    return columns < 1 ? 1 : static_cast<int>(std::min(columns, 1e6));
}

void QVColumnTableView::setNumberOfColumns(int columns) {
    numberOfColumns_ = columns;
    setNeedsLayout();
}

void QVColumnTableView::setMinimumColumnWidth(double width) {
    minimumColumnWidth_ = width;
    setNeedsLayout();
}

double QVColumnTableView::columnWidth() const {
    const EdgeInsets inset = contentInset();
    // Flooring keeps columns on whole points; the leftover stays at the right. For example, 301 /
    // 2 = 150.5 gives 150.
    return std::floor((bounds().size.width - inset.left - inset.right) / numberOfColumns());
}

int QVColumnTableView::numberOfPositions() {
    // kNotFound marks the count as unknown, so the data source is asked once and the answer is
    // cached until reloadData or checkCount clears it. Without a source, 0 is returned but not
    // cached, so a later source is still asked. A negative answer is stored as 0.
    if (numberOfPositions_ == kNotFound) {
        auto source = dataSource_.lock();
        if (!source) {
            return 0;
        }
        numberOfPositions_ = std::max(0, source->numberOfPositionsInColumnTableView(*this));
    }
    return numberOfPositions_;
}

int QVColumnTableView::numberOfRows() {
    const int columns = numberOfColumns();
    // Ceiling division: 7 positions in 3 columns give 3 rows. Zero positions still count as one
    // row.
    return std::max(1, (numberOfPositions() + columns - 1) / columns);
}

void QVColumnTableView::setMinimumNumberOfRows(int rows) {
    if (rows != minimumNumberOfRows_) {
        minimumNumberOfRows_ = rows;
        setNeedsLayout();
    }
}

Rect QVColumnTableView::rectForPositionAtIndex(int position) const {
    const EdgeInsets inset = contentInset();
    const int columns = numberOfColumns();
    const double width = columnWidth();
    // Column is position % columns and row is position / columns. For example, position 5 with 2
    // columns of width 150, row height 44 and insets left 10, top 20 gives x = 160, y = 108. The
    // height is one less than the row height, which leaves a one-point gap between rows.
    return Rect(inset.left + width * (position % columns), inset.top + rowHeight_ * (position / columns),
                width, rowHeight_ - 1);
}

int QVColumnTableView::positionIndexForCellAtPoint(Point point) {
    const int n = numberOfPositions();
    const EdgeInsets inset = contentInset();
    const double width = columnWidth();
    // A grid without width (or rows without height) has no positions to touch.
    if (n == 0 || point.y < inset.top || !(width > 0) || !(rowHeight_ > 0)) {
        return kNotFound;
    }
    const double column = std::trunc((point.x - inset.left) / width);
    const double row = std::trunc((point.y - inset.top) / rowHeight_);
    const int columns = numberOfColumns();
    // The row is checked against n before multiplying, which keeps the product small. The final
    // check rejects empty slots in the last row: with 5 positions in 2 columns, row 2 column 1
    // would be position 5, so kNotFound.
    if (!(column >= 0 && column < columns) || !(row < n)) {
        return kNotFound;
    }
    const double position = row * columns + column;
    return position < n ? static_cast<int>(position) : kNotFound;
}

int QVColumnTableView::firstVisiblePosition() {
    const int n = numberOfPositions();
    if (n == 0) {
        return kNotFound;
    }
    // Takes the first position of the row at the top of the scrolled area. For example, offset
    // 100, top inset 12 and row height 44 give row 2, so position 6 with 3 columns. A pulled-down
    // offset gives a negative row, which clamps to 0.
    const double row = rowHeight_ > 0 ? std::trunc((contentOffset().y - contentInset().top) / rowHeight_) : 0;
    return clampPosition(numberOfColumns() * row, n - 1);
}

int QVColumnTableView::lastVisiblePosition() {
    const int n = numberOfPositions();
    if (n == 0) {
        return kNotFound;
    }
    const int columns = numberOfColumns();
    // Takes the bottom edge of the visible area in grid coordinates and returns the last column of
    // the row there. For example, offset 0, frame height 480 and row height 44 give row 10, so
    // position 32 with 3 columns, then clamped to n-1.
    const double bottom = contentOffset().y + frame().size.height - contentInset().top;
    const double row = rowHeight_ > 0 ? std::trunc(bottom / rowHeight_) : 0;
    return clampPosition(columns * row + columns - 1, n - 1);
}

void QVColumnTableView::setContentInset(const EdgeInsets& inset) {
    overriddenContentInset_ = inset;
    // Clearing lastSize_ makes the next layoutSubviews see a changed size and do the full pass
    // with the new inset.
    lastSize_ = Size{};
    setNeedsLayout();
}

Size QVColumnTableView::computedContentSize() {
    const EdgeInsets inset = contentInset();
    const int n = numberOfPositions();
    const int columns = numberOfColumns();
    // Rows are (n-1) / columns + 1, so 7 positions in 3 columns give 3 rows. Insets are added to
    // the height; layoutSubviews calls this only when n > 0.
    return Size{bounds().size.width - inset.left - inset.right,
                rowHeight_ * ((n - 1) / columns + 1) + inset.top + inset.bottom};
}

void QVColumnTableView::setSearchView(const std::shared_ptr<View>& view) {
    if (searchView_) {
        searchView_->removeFromSuperview();
    }
    searchView_ = view;
    if (view) {
        const double height = view->frame().size.height;
        // Placed at y = -height, above content origin 0, so the view shows only when the content
        // is pulled down.
        view->setFrame(Rect(0, -height, bounds().size.width, height));
        addSubview(view);
    }
    setNeedsLayout();
}

// ---- The cell cache ----

void QVColumnTableView::queueReusableCell(const CellPtr& cell) {
    // Null cache entries, for positions whose cell was never asked for, are ignored.
    if (!cell) {
        return;
    }
    // A cell without a reuse identifier is never queued; it is only removed from the view.
    if (const auto& identifier = cell->reuseIdentifier()) {
        auto& queue = reusableCells_[*identifier];
        if (queue.empty()) {
            queue.reserve(static_cast<std::size_t>(numberOfColumns()));
        }
        // Once a queue holds reuseQueueCapacity() cells, further cells are dropped rather than
        // queued.
        if (queue.size() < reuseQueueCapacity()) {
            queue.push_back(cell);
        }
    }
    // The cell leaves the view whether or not it was queued.
    cell->removeFromSuperview();
}

std::size_t QVColumnTableView::reuseQueueCapacity() const {
    // Capacity is one screen of rows plus one, times the column count. For example, height 480 and
    // row height 44 give ceil(11.9) = 12 rows, so 36 cells with 3 columns.
    const double rows = rowHeight_ > 0 ? std::ceil(bounds().size.height / rowHeight_ + 1) : 1;
    return static_cast<std::size_t>(std::clamp(rows, 1.0, 1e4)) * static_cast<std::size_t>(numberOfColumns());
}

std::size_t QVColumnTableView::reuseQueueSize(const std::string& identifier) const {
    auto it = reusableCells_.find(identifier);
    return it == reusableCells_.end() ? 0 : it->second.size();
}

void QVColumnTableView::dropCellCache() {
    // Every cached cell goes to the reuse queues. With hasCache_ false, the next updateCellCache
    // rebuilds the range from scratch.
    for (const auto& cell : visibleCells_) {
        queueReusableCell(cell);
    }
    visibleCells_.clear();
    hasCache_ = false;
}

void QVColumnTableView::updateCellCache() {
    const int first = firstVisiblePosition();
    const int last = lastVisiblePosition();
    if (first == kNotFound || last == kNotFound) {
        return;
    }
    // When the new range does not overlap the old one, nothing can be kept, so the whole cache is
    // dropped.
    if (hasCache_ && (lastVisibleCell_ < first || last < firstVisibleCell_)) {
        dropCellCache();
    }
    if (!hasCache_) {
        // A fresh cache holds only null entries; cellForPositionAtIndex fills them on demand.
        visibleCells_.assign(static_cast<std::size_t>(last - first + 1), nullptr);
        firstVisibleCell_ = first;
        lastVisibleCell_ = last;
        hasCache_ = true;
        return;
    }
    // These four loops grow or shrink each end until the cache matches first … last, keeping size
    // == last - first + 1. For example, cache 6..11 moving to 9..14 queues the cells of 6, 7 and 8
    // from the front and appends three nulls at the back.
    for (; firstVisibleCell_ > first; --firstVisibleCell_) {
        visibleCells_.push_front(nullptr);
    }
    for (; firstVisibleCell_ < first; ++firstVisibleCell_) {
        queueReusableCell(visibleCells_.front());
        visibleCells_.pop_front();
    }
    for (; lastVisibleCell_ < last; ++lastVisibleCell_) {
        visibleCells_.push_back(nullptr);
    }
    for (; lastVisibleCell_ > last; --lastVisibleCell_) {
        queueReusableCell(visibleCells_.back());
        visibleCells_.pop_back();
    }
}

std::shared_ptr<QVColumnTableViewCell> QVColumnTableView::cellForPositionAtIndex(int position) {
    const int n = numberOfPositions();
    if (position < 0 || position >= n) {
        throw std::invalid_argument(
            platform::stringWithFormat("Position %d ouside of range 0..%d", position, n - 1));
    }
    // The dragged cell is returned for its source position even outside the cache, so layout never
    // replaces it.
    if (cellBeingMoved_ && position == sourceIndexForMove_) {
        return cellBeingMoved_;
    }
    // The cache is brought up to the current scroll position first, so the index checks below use
    // the current range.
    updateCellCache();
    if (!hasCache_ || position < firstVisibleCell_ || position > lastVisibleCell_) {
        return nullptr;
    }
    // Positions in the pending insertion set get the grow-in effect below.
    const bool inserted = indexesToInsertedAnimatedAtLayout_.count(position) != 0;
    CellPtr cell;
    Rect frame;
    // Making and configuring the cell is not animated; only its placing is.
    View::performWithoutAnimation([&] {
        // The data source is asked only for an empty entry; later calls reuse the stored cell.
        if (!visibleCells_[static_cast<std::size_t>(position - firstVisibleCell_)]) {
            auto source = dataSource_.lock();
            CellPtr made = source ? source->cellForPositionAtIndex(*this, position) : nullptr;
            if (!made) {
                return;
            }
            // A newly made cell takes the grid's edit state at once, without animation.
            made->setEditing(editing_, false);
            // The data source may have moved the cache while making the cell.
            if (!hasCache_ || position < firstVisibleCell_ || position > lastVisibleCell_) {
                return;
            }
            visibleCells_[static_cast<std::size_t>(position - firstVisibleCell_)] = made;
        }
        cell = visibleCells_[static_cast<std::size_t>(position - firstVisibleCell_)];
        if (answers(QVColumnTableViewDelegate::WillDisplayCell)) {
            if (auto delegate = delegate_.lock()) {
                delegate->willDisplayCell(*this, *cell, position);
            }
        }
        // Selection is set again on every call, so a recycled cell does not keep the state of the
        // position it showed before.
        cell->setSelected(position == selectedIndex_, false);
        // The frame uses the visual position, so positions shifted by a drag are drawn in their
        // shifted slots.
        frame = rectForPositionAtIndex(actualVisualPositionForPosition(position));
        if (inserted) {
            // An inserted cell starts at its final frame, scaled to 0.1 and transparent, outside
            // any animation.
            cell->setFrame(frame);
            cell->setTransform(platform::AffineTransform::scale(0.1, 0.1));
            cell->setAlpha(0);
        }
    });
    if (!cell) {
        return nullptr;
    }
    // Set outside the no-animation block, so inside insertPositionsAtIndexes' animation the
    // inserted cell grows and fades in.
    if (inserted) {
        cell->setAlpha(1);
        cell->setTransform(platform::AffineTransform());
    } else {
        // Other cells get their frame outside the no-animation block, so an enclosing animation
        // moves them to their new slot.
        cell->setFrame(frame);
    }
    return cell;
}

std::shared_ptr<QVColumnTableViewCell>
QVColumnTableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusableCells_.find(identifier);
    if (it == reusableCells_.end() || it->second.empty()) {
        return nullptr;
    }
    // Queues are used last-in, first-out. An emptied queue is erased from the map, so
    // reuseQueueSize reports 0 for it.
    CellPtr cell = it->second.back();
    it->second.pop_back();
    if (it->second.empty()) {
        reusableCells_.erase(it);
    }
    cell->prepareForReuse();
    return cell;
}

std::vector<std::shared_ptr<QVColumnTableViewCell>> QVColumnTableView::visibleCells() const {
    std::vector<CellPtr> cells;
    for (const auto& cell : visibleCells_) {
        if (cell) {
            cells.push_back(cell);
        }
    }
    return cells;
}

int QVColumnTableView::positionIndexForCell(const QVColumnTableViewCell* cell) const {
    for (std::size_t i = 0; i < visibleCells_.size(); ++i) {
        // Checking cell first keeps a null argument from matching the null entries of cells not
        // yet made.
        if (cell && visibleCells_[i].get() == cell) {
            return firstVisibleCell_ + static_cast<int>(i);
        }
    }
    return kNotFound;
}

void QVColumnTableView::reloadData() {
    // Forgets the count, queues all cells and resets the remembered range and size, so the next
    // layout does the full pass.
    numberOfPositions_ = kNotFound;
    dropCellCache();
    lastFirstVisiblePosition_ = kNotFound;
    lastLastVisiblePosition_ = kNotFound;
    lastSize_ = Size{};
    setNeedsLayout();
    setNeedsDisplay();
}

// ---- Layout ----

void QVColumnTableView::layoutBackgroundRowViews() {
    // At least minimumNumberOfRows_ background rows are laid out, even when there are fewer
    // positions.
    const int rows = std::max(numberOfRows(), minimumNumberOfRows_);
    const double top = contentInset().top;
    if (answers(QVColumnTableViewDelegate::BackgroundForRow)) {
        auto delegate = delegate_.lock();
        for (int row = 0; row < rows; ++row) {
            // Each row's view is asked from the delegate once and kept; the vector only grows.
            // Creation stops if the delegate has gone away.
            if (static_cast<std::size_t>(row) >= backgroundRowViews_.size()) {
                if (!delegate) {
                    break;
                }
                backgroundRowViews_.push_back(delegate->backgroundViewForRowAtIndex(*this, row));
            }
            const auto& view = backgroundRowViews_[static_cast<std::size_t>(row)];
            // A null view from the delegate is stored too and then skipped on later passes.
            if (!view) {
                continue;
            }
            if (view->superview().get() != this) {
                // Inserted at index 0 so it stays behind the cells.
                insertSubview(view, 0);
            }
            view->setFrame(Rect(0, top + row * rowHeight_, bounds().size.width, rowHeight_));
        }
    }
    // Rows beyond the current count leave the view but stay in the vector for later reuse.
    for (std::size_t row = static_cast<std::size_t>(rows); row < backgroundRowViews_.size(); ++row) {
        if (backgroundRowViews_[row]) {
            backgroundRowViews_[row]->removeFromSuperview();
        }
    }
}

void QVColumnTableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (searchView_) {
        const Rect f = searchView_->frame();
        // The search view keeps its y origin; only its width follows the frame.
        searchView_->setFrame(Rect(0, f.origin.y, frame().size.width, f.size.height));
    }
    const int first = firstVisiblePosition();
    const int last = lastVisiblePosition();
    const Size size = bounds().size;
    layoutBackgroundRowViews();
    // The full pass runs only when the visible range or size changed; during a drag it runs on
    // every pass.
    const bool full = cellBeingMoved_ || first != lastFirstVisiblePosition_ ||
                      last != lastLastVisiblePosition_ || size != lastSize_;
    if (full) {
        lastFirstVisiblePosition_ = first;
        lastLastVisiblePosition_ = last;
        lastSize_ = size;
    }
    // With zero positions, neither the content size nor any cells are updated.
    if (full && numberOfPositions() > 0) {
        const Size contentSize = computedContentSize();
        if (contentSize != this->contentSize()) {
            setContentSize(contentSize);
        }
        for (int position = first; position <= last; ++position) {
            // The source position is skipped here because the dragged cell is positioned
            // separately below.
            if (cellBeingMoved_ && position == sourceIndexForMove_) {
                continue;
            }
            CellPtr cell = cellForPositionAtIndex(position);
            // Cells already in the view are skipped; cellForPositionAtIndex has already set their
            // frame.
            if (!cell || cell->superview().get() == this) {
                continue;
            }
            addSubview(cell);
            if (cell->takeFadeInOnFirstShow()) {
                cell->setAlpha(0);
                View::animate(0.5, [&] { cell->setAlpha(1); });
            }
        }
        if (cellBeingMoved_) {
            bringSubviewToFront(cellBeingMoved_);
            const Rect source = rectForPositionAtIndex(sourceIndexForMove_);
            // The dragged cell is centered on its source slot's center plus the drag displacement
            // since the move began.
            cellBeingMoved_->setCenter(Point{source.midX() + currentPointForMove_.x - sourcePointForMove_.x,
                                             source.midY() + currentPointForMove_.y - sourcePointForMove_.y});
        }
    }
    // Cleared after every pass, so an inserted cell grows in only on the first layout after its
    // insertion.
    indexesToInsertedAnimatedAtLayout_.clear();
}

// ---- Selection ----

void QVColumnTableView::selectPositionAtIndex(int position, bool animated) {
    // The delegate may redirect the selection to another position, or veto it by returning
    // kNotFound.
    if (answers(QVColumnTableViewDelegate::WillSelectPosition) && position != kNotFound) {
        if (auto delegate = delegate_.lock()) {
            position = delegate->willSelectPositionAtIndex(*this, position);
        }
    }
    // Reselecting the current position does nothing, and no didSelect is sent.
    if (position == kNotFound || position == selectedIndex_) {
        return;
    }
    deselectPositionAtIndex(selectedIndex_, animated);
    // A position outside 0 … n-1 skips the cell but is still recorded and reported to the
    // delegate.
    if (position >= 0 && position < numberOfPositions()) {
        if (auto cell = cellForPositionAtIndex(position)) {
            cell->setSelected(true, animated);
        }
    }
    selectedIndex_ = position;
    if (answers(QVColumnTableViewDelegate::DidSelectPosition)) {
        if (auto delegate = delegate_.lock()) {
            delegate->didSelectPositionAtIndex(*this, position);
        }
    }
}

void QVColumnTableView::deselectPositionAtIndex(int position, bool animated) {
    if (position != kNotFound) {
        auto delegate = delegate_.lock();
        if (delegate && answers(QVColumnTableViewDelegate::WillDeselectPosition)) {
            delegate->willDeselectPositionAtIndex(*this, position);
        }
        // willDeselect is sent before the cell changes and didDeselect after it.
        if (position >= 0 && position < numberOfPositions()) {
            if (auto cell = cellForPositionAtIndex(position)) {
                cell->setSelected(false, animated);
            }
        }
        if (delegate && answers(QVColumnTableViewDelegate::DidDeselectPosition)) {
            delegate->didDeselectPositionAtIndex(*this, position);
        }
    }
    // Cleared whatever position was passed, including kNotFound.
    selectedIndex_ = kNotFound;
}

void QVColumnTableView::setHighlighted(bool highlighted, int position) {
    if (position == kNotFound) {
        return;
    }
    if (position >= 0 && position < numberOfPositions()) {
        if (auto cell = cellForPositionAtIndex(position)) {
            cell->setHighlighted(highlighted, true);
        }
    }
    // Un-highlighting any position clears highlightedIndex_, not only the highlighted one.
    highlightedIndex_ = highlighted ? position : kNotFound;
}

// ---- Scrolling ----

bool QVColumnTableView::scrollToPositionAtIndex(int position, bool animated) {
    const Rect r = rectForPositionAtIndex(position);
    const Point o = contentOffset();
    // A negative step scrolls up when the rect's top is above the view; otherwise a positive step
    // scrolls down to show its bottom. For example, rect 500..543, offset 100 and height 400 give
    // step 43, so the offset becomes 143. x is kept.
    double step = std::min(r.origin.y - o.y, 0.0);
    if (step == 0) {
        step = std::max(0.0, r.maxY() - (o.y + bounds().size.height));
    }
    if (step == 0) {
        return false;
    }
    setContentOffset(Point{o.x, o.y + step}, animated);
    return true;
}

void QVColumnTableView::scrollRectToVisible(const Rect& rect, bool animated) {
    if (searching_) {
        return;
    }
    ScrollView::scrollRectToVisible(rect, animated);
}

void QVColumnTableView::setContentOffset(Point offset, bool animated) {
    ScrollView::setContentOffset(offset, animated);
}

// ---- Insert and delete ----

void QVColumnTableView::checkCount(int expected, int changed, const char* format) {
    // Clears the cached count so the data source is asked again. The message receives expected,
    // changed and actual, in that order.
    numberOfPositions_ = kNotFound;
    const int actual = numberOfPositions();
    if (actual != expected) {
        throw std::logic_error(platform::stringWithFormat(format, expected, changed, actual));
    }
}

void QVColumnTableView::insertPositionsAtIndexes(const std::set<int>& indexes, bool animated) {
    // Stored before the reload branch too; the next layout pass consumes and clears it.
    indexesToInsertedAnimatedAtLayout_ = indexes;
    if (!hasCache_) {
        platform::log("No known cells, just do reload");
        reloadData();
        return;
    }
    const int count = static_cast<int>(indexes.size());
    // Expects the cached count plus the insertions. If the count was never cached, the fresh
    // answer is used as the expectation.
    const int expected = numberOfPositions_ != kNotFound ? numberOfPositions_ + count : numberOfPositions();
    checkCount(expected, count, "Expected %d positions after inserting %d positions, was %d");
    // In ascending order: an index before the cache shifts the whole range down by one. An index
    // inside it drops the last entry and opens a null slot, so the size is unchanged. For example,
    // cache 4..9 and insert 6: the cell for 9 is queued and old 6..8 become 7..9.
    for (int index : indexes) {
        if (index < firstVisibleCell_) {
            ++firstVisibleCell_;
            ++lastVisibleCell_;
        } else if (index <= lastVisibleCell_) {
            queueReusableCell(visibleCells_.back());
            visibleCells_.pop_back();
            visibleCells_.insert(visibleCells_.begin() + (index - firstVisibleCell_), nullptr);
        }
    }
    // Layout runs inside the animation block, so the frames set by cellForPositionAtIndex animate.
    if (animated) {
        View::beginAnimations();
    }
    // Clearing lastSize_ forces the full layout pass even if the visible range is unchanged.
    lastSize_ = Size{};
    setNeedsLayout();
    layoutIfNeeded();
    if (animated) {
        View::commitAnimations();
    }
}

void QVColumnTableView::deletePositionsAtIndexes(const std::set<int>& indexes, bool animated) {
    if (!hasCache_) {
        platform::log("No known cells, just do reload");
        reloadData();
        return;
    }
    if (animated) {
        View::beginAnimations();
    }
    // Commits the animation block when the function leaves, including when checkCount throws.
    struct Commit {
        bool open;
        ~Commit() {
            if (open) {
                View::commitAnimations();
            }
        }
    } commit{animated};
    const int count = static_cast<int>(indexes.size());
    const int expected = numberOfPositions_ != kNotFound ? numberOfPositions_ - count : numberOfPositions();
    checkCount(expected, count, "Expected %d positions after deleting %d positions, was %d");
    // Descending order, so removing one index does not shift the higher indexes still to process.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        const int index = *it;
        if (index < firstVisibleCell_) {
            --firstVisibleCell_;
            --lastVisibleCell_;
        } else if (index <= lastVisibleCell_) {
            auto entry = visibleCells_.begin() + (index - firstVisibleCell_);
            if (CellPtr cell = *entry) {
                // An animated deletion shrinks and fades the cell, then removes it after 0.2 s;
                // the weak pointer skips cells already gone. Such cells are not queued for reuse.
                if (animated) {
                    cell->setAlpha(0);
                    cell->setTransform(platform::AffineTransform::scale(0.1, 0.1));
                    std::weak_ptr<View> weak = cell;
                    platform::RunLoop::main().callAfter(0.2, [weak] {
                        if (auto view = weak.lock()) {
                            view->removeFromSuperview();
                        }
                    });
                } else {
                    queueReusableCell(cell);
                }
            }
            // Erasing the entry and appending a null keeps the cache size tied to its range.
            visibleCells_.erase(entry);
            visibleCells_.push_back(nullptr);
        }
    }
    const int n = numberOfPositions();
    // Trims entries for positions at or past the new count, queueing their cells.
    while (!visibleCells_.empty() && lastVisibleCell_ >= n) {
        queueReusableCell(visibleCells_.back());
        visibleCells_.pop_back();
        --lastVisibleCell_;
    }
    lastSize_ = Size{};
    setNeedsLayout();
    layoutIfNeeded();
}

} // namespace scribora
