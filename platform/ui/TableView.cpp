/*
 * Shows rows from a weakly held data source, with a weakly held delegate for heights, section
 * views and selection. updateGeometry asks for the counts and heights once, stores each section's
 * row tops and sets the content size; the result is reused until it is invalidated or the width
 * changes. updateVisibleCells, run at layout and before each cell query, finds the rows that
 * overlap the bounds, moves cells that left the screen into per-identifier reuse queues, asks the
 * source for newly visible rows and then places headers and footers, pinning plain headers. One
 * tracked touch highlights a row and selects it on lift if it is still over that row, going
 * through the delegate's will/did callbacks.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Event.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {

// A missing value takes the fallback; any result that is not finite or not positive becomes 0, so
// NaN, -5 and 0 all give 0, and nullopt with a fallback of 44 gives 44.
double sane(std::optional<double> value, double fallback) {
    double v = value.value_or(fallback);
    return std::isfinite(v) && v > 0 ? v : 0;
}

// A section title as the kit draws it: a tinted bar with white text in the
// plain style, dark text with a white shadow over the grouped background;
// the text lines up with the rows' text.
class SectionTitleView : public View {
public:
    // Plain style gives a tinted bar; grouped headers are one left-aligned line, and grouped
    // footers are centred and may wrap.
    SectionTitleView(const std::string& title, TableViewStyle style, bool header) {
        setUserInteractionEnabled(false);
        label_ = View::create<Label>();
        label_->setText(title);
        label_->setBackgroundColor(Color::clear());
        if (style == TableViewStyle::Plain) {
            setBackgroundColor(Color::fromRGBA(0.55, 0.6, 0.66, 0.92));
            label_->setTextColor(Color::white());
            label_->setFont(Font::boldSystemFont(18));
            label_->setShadowColor(Color::fromWhite(0, 0.45));
            label_->setShadowOffset({0, 1});
        } else {
            label_->setTextColor(Color::fromRGBA(0.3, 0.34, 0.42));
            label_->setFont(header ? Font::boldSystemFont(17) : Font::systemFont(15));
            label_->setTextAlignment(header ? TextAlignment::Left : TextAlignment::Center);
            label_->setNumberOfLines(header ? 1 : 0);
            label_->setShadowColor(Color::white());
            label_->setShadowOffset({0, 1});
        }
    }
    void setInset(double inset) {
        inset_ = inset;
        setNeedsLayout();
    }
    void didCreate() override { addSubview(label_); }
    void layoutSubviews() override {
        const Rect b = bounds();
        // The label is inset on both sides, and its width is clamped at zero for very narrow
        // views.
        label_->setFrame(Rect(inset_, 0, std::max(0.0, b.size.width - 2 * inset_), b.size.height));
    }

private:
    std::shared_ptr<Label> label_;
    double inset_ = 10;
};

} // namespace

// These default heights (22 plain, 46 grouped) apply only to sections that have a title.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), style_(style), sectionHeaderHeight_(style == TableViewStyle::Plain ? 22 : 46),
      sectionFooterHeight_(style == TableViewStyle::Plain ? 22 : 46) {
    setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color::fromRGBA(0.84, 0.86, 0.89));
}

void TableView::didCreate() {
    ScrollView::didCreate();
    // Bouncing is always allowed, so even a table shorter than its bounds bounces.
    setAlwaysBounceVertical(true);
}

void TableView::setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    reloadData();
}

void TableView::setDelegate(const std::weak_ptr<TableViewDelegate>& delegate) {
    tableDelegate_ = delegate;
    // The table delegate also serves as the scroll delegate; locking and rewrapping gives a weak
    // pointer of the base type, and an empty one if the delegate is gone.
    std::weak_ptr<ScrollViewDelegate> asScroll = delegate.lock();
    ScrollView::setDelegate(asScroll);
    // Reloaded, because the new delegate can change heights and section views.
    reloadData();
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    // The geometry is only marked stale here; it is rebuilt lazily by the next query or layout.
    invalidateGeometry();
}

void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = height;
    invalidateGeometry();
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = height;
    invalidateGeometry();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // The cells on screen are placed again so the new separator style shows at once.
    for (const auto& [path, cell] : visible_) {
        placeCell(*cell, path);
    }
}

void TableView::setTableHeaderView(const std::shared_ptr<View>& view) {
    replaceEdgeView(tableHeaderView_, view);
}

void TableView::setTableFooterView(const std::shared_ptr<View>& view) {
    replaceEdgeView(tableFooterView_, view);
}

// The old view leaves the table before the slot changes; passing null just removes it.
void TableView::replaceEdgeView(std::shared_ptr<View>& slot, const std::shared_ptr<View>& view) {
    if (slot) {
        slot->removeFromSuperview();
    }
    slot = view;
    if (view) {
        addSubview(view);
    }
    invalidateGeometry();
}

void TableView::invalidateGeometry() {
    geometryValid_ = false;
    setNeedsLayout();
}

// ---- Data ----

void TableView::reloadData() {
    // Every visible cell goes back to the reuse queues, and the loop walks a copy of the map.
    for (const auto& [path, cell] : std::map<IndexPath, std::shared_ptr<TableViewCell>>(visible_)) {
        enqueue(cell);
    }
    visible_.clear();
    // Cached header and footer views are dropped, not reused; they are built again on demand.
    for (auto* cache : {&headers_, &footers_}) {
        for (const auto& [section, view] : *cache) {
            view->removeFromSuperview();
        }
        cache->clear();
    }
    // A reload always clears the selection and any touch highlight.
    selected_.reset();
    clearTouchHighlight();
    // The counts are asked at once (the content size follows); cells at the
    // next layout.
    updateGeometry();
    setNeedsLayout();
}

// Hands back the most recently queued cell, after prepareForReuse; nullptr means the caller must
// build a new one.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reuseQueues_.find(identifier);
    if (it == reuseQueues_.end() || it->second.empty()) {
        return nullptr;
    }
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // Cells without an identifier are removed but not queued, so they cannot come back.
    if (!cell->reuseIdentifier().empty()) {
        reuseQueues_[cell->reuseIdentifier()].push_back(cell);
    }
}

int TableView::numberOfSections() {
    ensureGeometry();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureGeometry();
    // A section out of range reports 0 rows.
    return section >= 0 && section < int(sections_.size()) ? sections_[section].rows() : 0;
}

bool TableView::isValid(const IndexPath& path) {
    // An invalid section counts as having 0 rows, so this also checks the section.
    return path.row >= 0 && path.row < numberOfRowsInSection(path.section);
}

// ---- Geometry ----

double TableView::rowLeft() const {
    if (style_ == TableViewStyle::Plain) {
        return 0;
    }
    // Grouped rows are inset by 45 on views at least 600 wide, and by kGroupedMargin otherwise.
    return bounds().size.width >= 600 ? 45 : kGroupedMargin;
}

double TableView::rowWidth() const {
    return std::max(0.0, bounds().size.width - 2 * rowLeft());
}

void TableView::ensureGeometry() {
    // Rebuilt when marked stale or when the width differs from the last pass.
    if (!geometryValid_ || geometryWidth_ != bounds().size.width) {
        updateGeometry();
    }
}

void TableView::updateGeometry() {
    // Marked valid before the source is asked, so a source that calls numberOfSections or
    // numberOfRowsInSection from its callbacks sees the sections built so far instead of starting
    // another pass.
    geometryValid_ = true;
    geometryWidth_ = bounds().size.width;
    sections_.clear();
    auto source = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    const bool grouped = style_ == TableViewStyle::Grouped;
    double y = tableHeaderView_ ? tableHeaderView_->bounds().size.height : 0;
    // No source means no sections, and a negative count is treated as 0.
    const int count = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    for (int s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        // A header or footer gets, in order: the delegate's height, the default height if titled,
        // a cached view's height, a new delegate view's height, or else 10 grouped and 0 plain.
        auto supplementary = [&](bool header) {
            std::optional<double> asked = delegate ? (header ? delegate->heightForHeaderInSection(*this, s)
                                                             : delegate->heightForFooterInSection(*this, s))
                                                   : std::nullopt;
            if (asked) {
                return sane(asked, 0);
            }
            // source is not null here: without one the section count is 0 and this loop never
            // runs.
            const bool titled = header ? source->titleForHeaderInSection(*this, s).has_value()
                                       : source->titleForFooterInSection(*this, s).has_value();
            if (titled) {
                return sane(header ? sectionHeaderHeight_ : sectionFooterHeight_, 0);
            }
            auto& cache = header ? headers_ : footers_;
            if (auto it = cache.find(s); it != cache.end()) {
                return it->second->bounds().size.height;
            }
            if (delegate) {
                if (auto view = header ? delegate->viewForHeaderInSection(*this, s)
                                       : delegate->viewForFooterInSection(*this, s)) {
                    // Cached so the later layout shows the very view whose height was measured.
                    cache[s] = view;
                    return view->bounds().size.height;
                }
            }
            return grouped ? 10.0 : 0.0;
        };
        section.headerHeight = supplementary(true);
        y += section.headerHeight;
        const int rows = std::max(0, source->numberOfRowsInSection(*this, s));
        // One more entry than rows: the last one is where the rows end, so row r is rowTops[r+1] -
        // rowTops[r] high. Example: a 22 header and two 44 rows give {22, 66, 110}.
        section.rowTops.reserve(rows + 1);
        for (int r = 0; r < rows; ++r) {
            section.rowTops.push_back(y);
            auto asked = delegate ? delegate->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
            // The delegate's height is used if given, rowHeight_ otherwise; an invalid height
            // gives a row of zero height.
            y += sane(asked, rowHeight_);
        }
        section.rowTops.push_back(y);
        section.footerHeight = supplementary(false);
        y += section.footerHeight;
        sections_.push_back(std::move(section));
    }
    if (tableFooterView_) {
        y += tableFooterView_->bounds().size.height;
    }
    contentHeight_ = y;
    // The content is exactly as wide as the bounds, so the table does not scroll sideways.
    setContentSize({bounds().size.width, y});
}

bool TableView::hasContent() {
    ensureGeometry();
    // Used by hitTest, so a table with no rows or no size lets touches fall through.
    return contentHeight_ > 0 && !bounds().isEmpty();
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& path) {
    if (!isValid(path)) {
        // isValid goes through ensureGeometry, so sections_ is current below; an invalid path
        // gives a null rect.
        return Rect::null();
    }
    const Section& s = sections_[path.section];
    const double top = s.rowTops[path.row];
    // Grouped rows are inset on both sides; at a width of 700, a row spans x 45 to 655.
    return Rect(rowLeft(), top, rowWidth(), s.rowTops[path.row + 1] - top);
}

Rect TableView::rectForSection(int section) {
    ensureGeometry();
    if (section < 0 || section >= int(sections_.size())) {
        return Rect::null();
    }
    const Section& s = sections_[section];
    return Rect(0, s.top, bounds().size.width, s.bottom() - s.top);
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureGeometry();
    if (section < 0 || section >= int(sections_.size())) {
        return Rect::null();
    }
    const Section& s = sections_[section];
    return Rect(0, s.top, bounds().size.width, s.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) {
    ensureGeometry();
    if (section < 0 || section >= int(sections_.size())) {
        return Rect::null();
    }
    const Section& s = sections_[section];
    // The footer starts where the section's last row ends.
    return Rect(0, s.rowTops.back(), bounds().size.width, s.footerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    ensureGeometry();
    // Only the table's width is checked, not the row's inset, so a point in a grouped margin still
    // finds its row.
    if (point.x < 0 || point.x >= bounds().size.width) {
        return std::nullopt;
    }
    for (int s = 0; s < int(sections_.size()); ++s) {
        const auto& tops = sections_[s].rowTops;
        // Points in a section's header or footer area fall outside its rows and are skipped.
        if (point.y < tops.front() || point.y >= tops.back()) {
            continue;
        }
        // The last row starting at or above the point; rows of no height never match.
        auto it = std::upper_bound(tops.begin(), tops.end(), point.y);
        // Worked example: tops {22, 66, 110} and y = 70 give upper_bound at index 2, so row 1, and
        // 66 ≤ 70 < 110 confirms it.
        const int row = int(it - tops.begin()) - 1;
        if (row >= 0 && row < sections_[s].rows() && tops[row + 1] > point.y) {
            return IndexPath{s, row};
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    // Only cells currently on screen are searched, so a cell that has scrolled off gives nullopt.
    for (const auto& [path, c] : visible_) {
        if (c.get() == &cell) {
            return path;
        }
    }
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    // Visible cells are refreshed first so the answer matches the current scroll position.
    updateVisibleCells();
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) {
        paths.push_back(path);
    }
    return paths;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    updateVisibleCells();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : visible_) {
        cells.push_back(cell);
    }
    return cells;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) {
    updateVisibleCells();
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
    updateVisibleCells();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

// ---- Layout ----

void TableView::layoutSubviews() {
    // Cells are placed before the scroll view's own layout.
    updateVisibleCells();
    ScrollView::layoutSubviews();
}

void TableView::placeCell(TableViewCell& cell, const IndexPath& path) {
    const Rect r = rectForRowAtIndexPath(path);
    // The frame is set only when it changed, which spares the cell a needless relayout.
    if (cell.frame() != r) {
        cell.setFrame(r);
    }
    TableViewCellPosition position = TableViewCellPosition::Plain;
    if (style_ == TableViewStyle::Grouped) {
        const int rows = sections_[path.section].rows();
        // In a grouped table with 3 rows this gives Top, Middle, Bottom; a lone row gets Single.
        position = rows == 1              ? TableViewCellPosition::Single
                   : path.row == 0        ? TableViewCellPosition::Top
                   : path.row == rows - 1 ? TableViewCellPosition::Bottom
                                          : TableViewCellPosition::Middle;
    }
    cell.setPosition(position, separatorStyle_);
}

void TableView::updateVisibleCells() {
    // Guards against re-entry: source and delegate callbacks made during this pass may call
    // visibleCells or cellForRowAtIndexPath.
    if (updatingCells_) {
        return;
    }
    updatingCells_ = true;
    // A strong reference keeps the table alive while callbacks run, even if they drop its last
    // other owner.
    auto keep = shared_from_this();
    ensureGeometry();
    const Rect visible = bounds();
    std::set<IndexPath> wanted;
    if (!visible.isEmpty()) {
        for (int s = 0; s < int(sections_.size()); ++s) {
            const auto& tops = sections_[s].rowTops;
            // Sections whose rows lie wholly above or below the bounds are skipped.
            if (tops.back() <= visible.minY() || tops.front() >= visible.maxY()) {
                continue;
            }
            auto first = std::upper_bound(tops.begin(), tops.end(), visible.minY());
            // Starts from the last row that begins at or above the top of the bounds, or row 0
            // when the bounds start above the section.
            int row = std::max(0, int(first - tops.begin()) - 1);
            for (; row < sections_[s].rows() && tops[row] < visible.maxY(); ++row) {
                // Rows of zero height and rows ending exactly at the top edge get no cell.
                if (tops[row + 1] > tops[row] && tops[row + 1] > visible.minY()) {
                    wanted.insert({s, row});
                }
            }
        }
    }
    // Cells no longer wanted go back to the queues; the rest are placed again because the geometry
    // may have changed.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!wanted.count(it->first)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            placeCell(*it->second, it->first);
            ++it;
        }
    }
    auto source = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    for (const auto& path : wanted) {
        if (visible_.count(path) || !source) {
            continue;
        }
        auto cell = source->cellForRowAtIndexPath(*this, path);
        if (!cell) {
            continue; // nothing to show for the row
        }
        // Placed, given its selection and laid out without animation, so a reused cell shows up in
        // place instead of moving from its old frame.
        performWithoutAnimation([&] {
            placeCell(*cell, path);
            cell->setSelected(selected_ == path);
            cell->layoutIfNeeded();
        });
        if (delegate) {
            delegate->willDisplayCell(*this, *cell, path);
        }
        // Inserted beneath every other subview, so headers and footers stay drawn over rows.
        insertSubview(cell, 0);
        visible_[path] = cell;
    }
    layoutSupplementaryViews();
    updatingCells_ = false;
}

std::shared_ptr<View> TableView::makeSupplementaryView(int section, bool header) {
    auto& cache = header ? headers_ : footers_;
    if (auto it = cache.find(section); it != cache.end()) {
        return it->second;
    }
    auto source = dataSource_.lock();
    auto delegate = tableDelegate_.lock();
    // The delegate's view comes first; a title from the source builds a title view; with neither,
    // nothing is cached and null is returned.
    std::shared_ptr<View> view = delegate ? (header ? delegate->viewForHeaderInSection(*this, section)
                                                    : delegate->viewForFooterInSection(*this, section))
                                          : nullptr;
    if (!view && source) {
        auto title = header ? source->titleForHeaderInSection(*this, section)
                            : source->titleForFooterInSection(*this, section);
        if (title) {
            view = View::create<SectionTitleView>(*title, style_, header);
        }
    }
    if (view) {
        cache[section] = view;
    }
    return view;
}

void TableView::layoutSupplementaryViews() {
    const Rect visible = bounds();
    const double width = visible.size.width;
    if (tableHeaderView_) {
        tableHeaderView_->setFrame(Rect(0, 0, width, tableHeaderView_->bounds().size.height));
    }
    if (tableFooterView_) {
        const double h = tableFooterView_->bounds().size.height;
        // The table footer sits at the very end of the content.
        tableFooterView_->setFrame(Rect(0, contentHeight_ - h, width, h));
    }
    // The pin line is the top of the visible area below the content inset.
    const double pinTop = visible.minY() + contentInset().top;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& section = sections_[s];
        for (bool header : {true, false}) {
            const double height = header ? section.headerHeight : section.footerHeight;
            double top = header ? section.top : section.rowTops.back();
            if (header && style_ == TableViewStyle::Plain) {
                // A plain header stays at the top while its rows pass under it.
                top = std::max(top, std::min(pinTop, section.rowTops.back() - height));
            }
            // Example of the pin: a section at 100 with a 22 header and rows ending at 400,
            // scrolled to 200, puts the header at max(100, min(200, 378)) = 200; scrolled to 390
            // it stops at 378, pushed up by the section's end.
            const Rect r(0, top, width, height);
            auto& cache = header ? headers_ : footers_;
            const bool shown =
                height > 0 && !visible.isEmpty() && r.maxY() > visible.minY() && r.minY() < visible.maxY();
            if (!shown) {
                if (auto it = cache.find(s); it != cache.end()) {
                    it->second->removeFromSuperview();
                }
                continue;
            }
            auto view = makeSupplementaryView(s, header);
            if (!view) {
                continue;
            }
            if (auto* title = dynamic_cast<SectionTitleView*>(view.get())) {
                // The title's inset lines up with the rows' text: the row inset plus 10.
                title->setInset(rowLeft() + 10);
            }
            view->setFrame(r);
            if (view->superview().get() != this) {
                addSubview(view);
            } else if (header && style_ == TableViewStyle::Plain) {
                bringSubviewToFront(view);
            }
        }
    }
}

// ---- Selection ----

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                                     TableViewScrollPosition position) {
    // An invalid path is ignored; nullopt clears the selection.
    if (path && !isValid(*path)) {
        return;
    }
    if (selected_ && selected_ != path) {
        // Only an old cell still on screen is told; cells made later take their state from
        // selected_.
        if (auto it = visible_.find(*selected_); it != visible_.end()) {
            it->second->setSelected(false, animated);
        }
    }
    selected_ = path;
    if (!path) {
        return;
    }
    if (auto it = visible_.find(*path); it != visible_.end()) {
        it->second->setSelected(true, animated);
    }
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(*path, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    // Only the current selection can be deselected; any other path does nothing.
    if (selected_ != path) {
        return;
    }
    selected_.reset();
    if (auto it = visible_.find(path); it != visible_.end()) {
        it->second->setSelected(false, animated);
    }
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position,
                                       bool animated) {
    const Rect r = rectForRowAtIndexPath(path);
    if (r.isNull()) {
        return;
    }
    const Rect b = bounds();
    const double visibleTop = b.minY() + contentInset().top;
    // The usable height excludes both insets and is clamped at zero.
    const double visibleHeight = std::max(0.0, b.size.height - contentInset().top - contentInset().bottom);
    double y = b.minY();
    switch (position) {
    case TableViewScrollPosition::Top:
        y = r.minY() - contentInset().top;
        break;
    case TableViewScrollPosition::Middle:
        // Worked example: a row centred at 500 with 400 usable and no inset scrolls to 300.
        y = r.midY() - visibleHeight / 2 - contentInset().top;
        break;
    case TableViewScrollPosition::Bottom:
        y = r.maxY() - visibleHeight - contentInset().top;
        break;
    case TableViewScrollPosition::None:
        // With no position given, the table scrolls only as far as needed, and a row already fully
        // visible leaves the offset alone.
        if (r.minY() < visibleTop) {
            y = r.minY() - contentInset().top;
        } else if (r.maxY() > visibleTop + visibleHeight) {
            y = r.maxY() - visibleHeight - contentInset().top;
        }
        break;
    }
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Clamped to the scroll range, so rows near the ends cannot pull the content past its limits.
    y = std::max(lo.y, std::min(y, hi.y));
    if (y != b.minY()) {
        setContentOffset({b.minX(), y}, animated);
    }
}

void TableView::selectFromTouch(const IndexPath& path) {
    // Held strongly, because the delegate callbacks below may release the table.
    auto keep = shared_from_this();
    auto cell = cellForRowAtIndexPath(path);
    // Nothing happens when selection is off or the row's cell is disabled; a row without a visible
    // cell is not blocked.
    if (!allowsSelection_ || (cell && !cell->isEnabled())) {
        return;
    }
    auto delegate = tableDelegate_.lock();
    // The delegate may redirect the selection to another row or refuse it with nullopt; without a
    // delegate, the touched row is used.
    std::optional<IndexPath> target = delegate ? delegate->willSelectRowAtIndexPath(*this, path) : path;
    if (!target || !isValid(*target)) {
        return; // refused
    }
    // The old row is deselected and reported before the new one is selected; touching the selected
    // row again skips this step but still reports didSelect.
    if (selected_ && selected_ != target) {
        const IndexPath old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (delegate) {
            delegate->didDeselectRowAtIndexPath(*this, old);
        }
    }
    selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
    if (delegate) {
        delegate->didSelectRowAtIndexPath(*this, *target);
    }
}

void TableView::clearTouchHighlight() {
    if (touchedRow_) {
        if (auto it = visible_.find(*touchedRow_); it != visible_.end()) {
            it->second->setHighlighted(false);
        }
    }
    touchedRow_.reset();
    // The touch and its row are cleared together, so the next touch can be tracked.
    trackedTouch_.reset();
}

// ---- Touches ----

std::shared_ptr<View> TableView::hitTest(Point point, const Event* event) {
    // An empty table returns no hit, so touches reach what lies behind it.
    if (!hasContent()) {
        return nullptr;
    }
    return ScrollView::hitTest(point, event);
}

// The table keeps its touches: they select rows, nothing behind it.
void TableView::touchesBegan(const TouchSet& touches, const Event&) {
    // Only one touch is tracked at a time, and none starts while the table is being dragged; only
    // an enabled cell is highlighted.
    if (!trackedTouch_ && allowsSelection_ && !isDragging()) {
        auto touch = touches.anyObject();
        if (auto path = indexPathForRowAtPoint(touch->locationInView(this))) {
            trackedTouch_ = touch;
            touchedRow_ = path;
            if (auto cell = cellForRowAtIndexPath(*path); cell && cell->isEnabled()) {
                cell->setHighlighted(true);
            }
        }
    }
}

// Moving neither clears nor moves the highlight; the lift point alone decides.
void TableView::touchesMoved(const TouchSet&, const Event&) {}

void TableView::touchesEnded(const TouchSet& touches, const Event&) {
    if (trackedTouch_ && touches.contains(trackedTouch_)) {
        // The row is copied first because clearTouchHighlight resets touchedRow_.
        const auto row = touchedRow_;
        const auto now = indexPathForRowAtPoint(trackedTouch_->locationInView(this));
        clearTouchHighlight();
        // The row is selected only if the touch lifts over the same row it went down on.
        if (row && now == row) {
            selectFromTouch(*row);
        }
    }
}

void TableView::touchesCancelled(const TouchSet& touches, const Event&) {
    if (trackedTouch_ && touches.contains(trackedTouch_)) {
        // A cancelled touch drops the highlight and never selects.
        clearTouchHighlight();
    }
}

} // namespace platform
