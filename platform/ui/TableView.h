#pragma once
// A table with the tablet kit's behaviour, built on the scroll view: rows in
// sections, in the plain style (full-width rows, section headers that stay
// at the top while their section scrolls under them) or the grouped style
// (each section a rounded card with room around it). Only the rows on
// screen have cells; cells scrolled away wait in a queue per reuse
// identifier for dequeueReusableCellWithIdentifier. A tap selects a row
// (after the scroll view's touch delay, and not when the finger drags),
// asking the delegate first: its willSelectRowAtIndexPath may redirect or
// refuse. The data source and the delegate are held weakly. A table with
// no rows, rows of no height or no size shows nothing and takes no touches.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Touch.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int) { return std::nullopt; }
};

// Answers left at nullopt take the table's own values.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    // The row to select instead, or nullopt to refuse the selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) {
        return path;
    }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain);
    static std::shared_ptr<TableView> create(const Rect& frame,
                                             TableViewStyle style = TableViewStyle::Plain) {
        return View::create<TableView>(frame, style);
    }

    TableViewStyle style() const { return style_; }
    void setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::weak_ptr<TableViewDelegate>& delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    // Views above the first section and below the last.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(const std::shared_ptr<View>& view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(const std::shared_ptr<View>& view);

    // Asks the data source everything again; the cells on screen go back to
    // their queues and the selection is cleared.
    void reloadData();
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    int numberOfSections();
    int numberOfRowsInSection(int section);
    // Content coordinates; a null rectangle for a row that does not exist.
    Rect rectForRowAtIndexPath(const IndexPath& path);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    // The cell on screen for the row, or none.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path);
    // The header or footer view the table shows for a section, if any.
    std::shared_ptr<View> headerViewForSection(int section);

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selects without asking the delegate (as the kit does), scrolling the row
    // to the position; none clears the selection.
    void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    static constexpr double kGroupedMargin = 10;

protected:
    void layoutSubviews() override;
    void didCreate() override;

private:
    struct Section {
        double top = 0; // the header's top
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops; // row r starts at rowTops[r], ends at rowTops[r + 1]
        double bottom() const { return rowTops.back() + footerHeight; }
        int rows() const { return int(rowTops.size()) - 1; }
    };

    void updateGeometry();
    void invalidateGeometry();
    void replaceEdgeView(std::shared_ptr<View>& slot, const std::shared_ptr<View>& view);
    void ensureGeometry();
    void updateVisibleCells();
    void layoutSupplementaryViews();
    std::shared_ptr<View> makeSupplementaryView(int section, bool header);
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void placeCell(TableViewCell& cell, const IndexPath& path);
    double rowLeft() const;
    double rowWidth() const;
    bool hasContent();
    bool isValid(const IndexPath& path);
    void selectFromTouch(const IndexPath& path);
    void clearTouchHighlight();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = TableViewCell::kDefaultHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::vector<Section> sections_;
    double contentHeight_ = 0;
    double geometryWidth_ = -1;
    bool geometryValid_ = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuseQueues_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::map<int, std::shared_ptr<View>> footers_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> touchedRow_;
    std::shared_ptr<Touch> trackedTouch_;
    bool allowsSelection_ = true;
    bool updatingCells_ = false;
};

} // namespace platform
