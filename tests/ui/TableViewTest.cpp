/*
 * Exercises a table view over Rows, which acts as both its data source and its delegate. Rows
 * holds counts per section, optional row heights and headers, a row whose selection is refused and
 * one that is redirected, plus a record of cells made and rows reported selected. The fixture
 * places a 320 by 440 table in a window and drives it with simulated touches on the test clock.
 * With the default 44-point rows, ten rows fill the table, and most worked numbers below start
 * from that. visibleTags reads back each visible cell's tag, which encodes its index path.
 */
#include "platform/ui/TableView.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;

namespace platform {
// Lets googletest print an IndexPath in failure messages, using stringFromIndexPath.
inline void PrintTo(const IndexPath& p, std::ostream* os) {
    *os << stringFromIndexPath(p);
}
} // namespace platform

namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // Rows per section: one section of 100 rows unless a test replaces it.
    std::vector<int> counts{100};
    // Height per row; rows missing here fall back to the table's own row height.
    std::map<IndexPath, double> heights;
    // willSelectRowAtIndexPath cancels the selection of refuse and turns a selection of redirect's
    // first path into its second.
    std::optional<IndexPath> refuse;
    std::optional<std::pair<IndexPath, IndexPath>> redirect;
    std::map<int, std::string> headerTitles;
    std::map<int, std::shared_ptr<View>> headerViews;
    // Counts cells created rather than dequeued, which shows reuse.
    int made = 0;
    std::vector<IndexPath> selected;

    int numberOfSectionsInTableView(TableView&) override { return int(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return counts[section]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        // A cell from the reuse queue is not counted; only when none is queued is a new one
        // created.
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = TableViewCell::create(TableViewCellStyle::Value1, "Cell");
            ++made;
        }
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        // For example, row 12 of section 1 gets tag 1012.
        cell->setTag(path.section * 1000 + path.row);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override {
        auto it = headerTitles.find(section);
        return it == headerTitles.end() ? std::nullopt : std::optional(it->second);
    }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override {
        auto it = headerViews.find(section);
        return it == headerViews.end() ? nullptr : it->second;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& path) override {
        auto it = heights.find(path);
        return it == heights.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        if (refuse == path) {
            return std::nullopt;
        }
        if (redirect && redirect->first == path) {
            return redirect->second;
        }
        return path;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { selected.push_back(path); }
};

struct TableFixture : ::testing::Test {
    TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table = TableView::create(Rect(0, 0, 320, 440));

    TableFixture() {
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->setDataSource(rows);
        table->setDelegate(rows);
    }

    std::vector<int> visibleTags() {
        std::vector<int> tags;
        for (const auto& cell : table->visibleCells()) {
            tags.push_back(cell->tag());
        }
        return tags;
    }
};

TEST_F(TableFixture, OnlyRowsOnScreenHaveCellsAndScrolledOffOnesAreReused) {
    // 100 rows of 44 give a height of 4400.
    EXPECT_EQ(table->contentSize(), (Size{320, 4400}));
    EXPECT_EQ(visibleTags(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(rows->made, 10);

    const auto original = table->visibleCells();
    table->selectRowAtIndexPath(IndexPath{0, 0}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(original.front()->isSelected());
    // At offset 22, row 0 is half off the top and row 10 half in at the bottom, so 11 cells show;
    // the eleventh is newly made.
    table->setContentOffset({0, 22});
    EXPECT_EQ(table->visibleCells().size(), 11u);
    table->setContentOffset({0, 440});
    EXPECT_EQ(visibleTags(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // At 440, rows 10 to 19 show. Row 10 keeps its cell and the rest reuse cells scrolled off the
    // top, so made stays 11.
    EXPECT_EQ(rows->made, 11);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    int reused = 0;
    for (const auto& cell : table->visibleCells()) {
        reused += std::count(original.begin(), original.end(), cell);
        // The selection belongs to row 0, not to its cell, so a reused cell does not show it.
        EXPECT_FALSE(cell->isSelected());
    }
    // Nine of the ten first cells came back; the tenth visible cell is the one made for row 10.
    EXPECT_EQ(reused, 9);

    // Back at the top the selection shows again, on whichever cell the row got.
    table->setContentOffset({0, 0});
    for (const auto& cell : table->visibleCells()) {
        EXPECT_EQ(cell->isSelected(), cell->tag() == 0);
    }
    EXPECT_EQ(rows->made, 11);

    // A fling through the whole list keeps the count of cells at one screen.
    fingers.drag({160, 400}, {160, 40}, 6);
    env.advance(4);
    // At most one cell beyond the eleven needed for a partly scrolled screen.
    EXPECT_LE(rows->made, 12);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
}

TEST_F(TableFixture, ATapSelectsUnlessTheDelegateRefusesOrRedirects) {
    rows->refuse = IndexPath{0, 1};
    rows->redirect = {{IndexPath{0, 3}, IndexPath{0, 4}}};
    struct Case {
        const char* name;
        double y;
        std::optional<IndexPath> selected;
        std::vector<IndexPath> told;
    };
    const Case cases[] = {
        {"a plain row", 2 * 44 + 10, IndexPath{0, 2}, {{0, 2}}},
        {"refused: the old selection stays", 1 * 44 + 10, IndexPath{0, 2}, {}},
        {"redirected", 3 * 44 + 10, IndexPath{0, 4}, {{0, 4}}},
    };
    // y is row * 44 + 10, which lands 10 points into that row. Row 1 is refused, and row 3 is
    // redirected to row 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rows->selected.clear();
        fingers.tap({100, c.y});
        EXPECT_EQ(table->indexPathForSelectedRow(), c.selected);
        EXPECT_EQ(rows->selected, c.told);
        for (const auto& cell : table->visibleCells()) {
            // Only the selected row's cell shows as selected, and no cell is still highlighted
            // after the tap.
            EXPECT_EQ(cell->isSelected(), c.selected == table->indexPathForCell(*cell));
            EXPECT_FALSE(cell->isHighlighted());
        }
        env.advance(1);
    }

    // A disabled row is not selected and not even asked about.
    table->cellForRowAtIndexPath({0, 6})->setEnabled(false);
    rows->selected.clear();
    // Row 6 is at y 274; being disabled, it never reaches willSelect.
    fingers.tap({100, 6 * 44 + 10});
    EXPECT_TRUE(rows->selected.empty());

    // A drag scrolls and selects nothing.
    fingers.drag({100, 300}, {100, 100}, 5);
    EXPECT_TRUE(rows->selected.empty());

    // The selection is cleared at once, even though the deselect is animated.
    table->deselectRowAtIndexPath({0, 4}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableFixture, AFingerHeldOnARowHighlightsItUntilADragCancels) {
    // y 100 falls in row 2, which spans 88 to 132; held for 0.2 s, the row highlights.
    int f = fingers.down({100, 100});
    env.advance(0.2);
    auto cell = table->cellForRowAtIndexPath({0, 2});
    EXPECT_TRUE(cell->isHighlighted());
    // Four 15-point moves, 60 in all, turn the touch into a scroll, which clears the highlight and
    // leaves nothing selected.
    for (int i = 1; i <= 4; ++i) {
        fingers.step();
        fingers.move(f, {100, 100.0 - 15 * i});
    }
    EXPECT_FALSE(cell->isHighlighted());
    fingers.up(f);
    EXPECT_TRUE(rows->selected.empty());
}

TEST_F(TableFixture, ScrollToRowPlacesItAtThePosition) {
    struct Case {
        const char* name;
        IndexPath path;
        TableViewScrollPosition position;
        double from;
        double expected;
    };
    // Row 20 spans 880 to 924 in a table 440 tall. Top gives 880. Middle centres the row: 902 -
    // 220 = 682. Bottom puts its end at the table's bottom: 924 - 440 = 484. None moves only as
    // far as needed, so a row below acts like Bottom, and row 3 (132 to 176), already in view from
    // 44 (44 to 484), stays put. Row 99 cannot reach the top past the largest offset, 3960. A
    // missing row 100 leaves the offset as it was.
    const Case cases[] = {
        {"top", {0, 20}, TableViewScrollPosition::Top, 0, 880},
        {"middle", {0, 20}, TableViewScrollPosition::Middle, 0, 880 + 22 - 220},
        {"bottom", {0, 20}, TableViewScrollPosition::Bottom, 0, 924 - 440},
        {"none, below", {0, 20}, TableViewScrollPosition::None, 0, 924 - 440},
        {"none, already visible", {0, 3}, TableViewScrollPosition::None, 44, 44},
        {"top of the last row: held at the end", {0, 99}, TableViewScrollPosition::Top, 0, 4400 - 440},
        {"a row that does not exist", {0, 100}, TableViewScrollPosition::Top, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Animated or not, after a second both end at the same offset.
        for (bool animated : {false, true}) {
            table->setContentOffset({0, c.from});
            table->scrollToRowAtIndexPath(c.path, c.position, animated);
            env.advance(1);
            EXPECT_EQ(table->contentOffset().y, c.expected);
        }
    }
}

TEST_F(TableFixture, RowHeightsHeadersAndHitTesting) {
    rows->counts = {3, 2};
    // Row 1 of section 0 has height 0 and row 0 of section 1 has height 100; all others use the
    // default 44.
    rows->heights = {{{0, 1}, 0}, {{1, 0}, 100}};
    // Section 0's title header takes 22 points; section 1's custom view keeps its own 30-point
    // height.
    rows->headerTitles = {{0, "First"}};
    auto custom = View::create(Rect(0, 0, 10, 30));
    rows->headerViews = {{1, custom}};
    table->reloadData();
    // Header 22, rows 44 + 0 + 44, header 30, rows 100 + 44.
    EXPECT_EQ(table->contentSize().height, 22 + 88 + 30 + 144);
    // Header 22, plus row 0's 44, plus row 1's 0, gives 66.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 66, 320, 44));
    // 22 + 88 for section 0, then header 30, then row 0's 100, gives 240.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}), Rect(0, 240, 320, 44));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 66}), std::optional<IndexPath>(IndexPath{0, 2}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 10}), std::nullopt); // a header
    // y 300 is past the content's 284.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 300}), std::nullopt);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), nullptr); // no height, no cell
    EXPECT_EQ(table->headerViewForSection(1), custom);
    // The custom header is placed after section 0, at 22 + 88 = 110, widened to the table's 320
    // and kept at its own height.
    EXPECT_EQ(custom->frame(), Rect(0, 110, 320, 30));

    // A plain header stays at the top while its section scrolls under it.
    table->setFrame(Rect(0, 0, 320, 100));
    // At offset 150, section 1 (110 to 284) runs under the top edge, so its header is pinned at
    // 150 instead of 110.
    table->setContentOffset({0, 150});
    table->layoutIfNeeded();
    EXPECT_EQ(custom->frame().origin.y, 150);

    // Grouped: rows inset from the sides, room between the sections.
    auto grouped = TableView::create(Rect(0, 0, 320, 440), TableViewStyle::Grouped);
    window->addSubview(grouped);
    rows->heights.clear();
    rows->headerViews.clear();
    grouped->setDataSource(rows);
    // Grouped rows are 300 wide, inset 10 from each side. Section 1's first row lies below section
    // 0's three 44-point rows (132) plus 20 points of gap.
    EXPECT_EQ(grouped->rectForRowAtIndexPath({0, 0}), Rect(10, 46, 300, 44));
    EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}), Rect(10, 46 + 132 + 10 + 10, 300, 44));
    // Cells record their place in the group: the section's first row is Top and its last is
    // Bottom.
    EXPECT_EQ(grouped->cellForRowAtIndexPath({0, 0})->position(), TableViewCellPosition::Top);
    EXPECT_EQ(grouped->cellForRowAtIndexPath({0, 2})->position(), TableViewCellPosition::Bottom);
}

TEST_F(TableFixture, NoRowsOrRowsOfNoHeightShowNothingAndTakeNoTouches) {
    struct Case {
        const char* name;
        std::vector<int> counts;
        double rowHeight;
        Rect frame;
    };
    // Each case leaves the table nothing to show: no sections, empty sections, rows of zero
    // height, or a zero frame.
    const Case cases[] = {
        {"no sections", {}, 44, Rect(0, 0, 320, 440)},
        {"no rows", {0, 0}, 44, Rect(0, 0, 320, 440)},
        {"rows of no height", {5}, 0, Rect(0, 0, 320, 440)},
        {"no size", {5}, 44, Rect(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rows->counts = c.counts;
        table->setRowHeight(c.rowHeight);
        table->setFrame(c.frame);
        table->reloadData();
        EXPECT_TRUE(table->visibleCells().empty());
        // Even where the table's frame covers 100,100, hit testing passes through it to the
        // window.
        EXPECT_EQ(window->hitTest({100, 100}, nullptr), window);
        rows->selected.clear();
        fingers.tap({100, 100});
        fingers.drag({100, 300}, {100, 100}, 5);
        env.advance(2);
        EXPECT_TRUE(rows->selected.empty());
        EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
        EXPECT_EQ(table->indexPathForRowAtPoint({10, 0}), std::nullopt);
        // Scrolling to a row that may not exist, and rendering, run with no expectation beyond
        // returning.
        table->scrollToRowAtIndexPath({0, 0}, TableViewScrollPosition::Middle, false);
        BitmapContext image({768, 1024}, 1, Opacity::Opaque);
        window->renderFrame(image);
    }
}

TEST_F(TableFixture, TheTableHoldsItsDataSourceWeakly) {
    // Once the fixture's pointer is released, the table acts as though it had no data source.
    rows.reset();
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_EQ(table->numberOfSections(), 0);
}

} // namespace

// Under load a release comes bunched with its press, or late, or after a
// little jitter: each is still one tap on the row.
TEST_F(TableFixture, ATapLandsWhenItsReleaseIsBunchedLateOrJittery) {
    const Point row{100, 2 * 44 + 10};
    struct Case {
        const char* name;
        double beforeMove;
        Point jitter;
        double beforeUp;
    };
    // beforeMove and beforeUp are waits in seconds before the move and before the lift, and a zero
    // jitter means no move at all. The last two cases straddle the content delay: the move comes
    // at 0.2 s in one and at 0.05 s in the other.
    const Case cases[] = {
        {"bunched", 0, {}, 0},
        {"bunched with jitter", 0, {2, 3}, 0},
        {"late", 0, {}, 0.5},
        {"jitter after the content delay", 0.2, {1, 4}, 0.3},
        {"jitter within the content delay", 0.05, {0, 9}, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rows->selected.clear();
        // Clears the previous case's selection, so that each tap selects row 2 afresh and reports
        // it again.
        table->deselectRowAtIndexPath({0, 2}, false);
        const int f = fingers.down(row);
        env.advance(c.beforeMove);
        if (c.jitter != Point{}) {
            fingers.move(f, Point{row.x + c.jitter.x, row.y + c.jitter.y});
        }
        env.advance(c.beforeUp);
        fingers.up(f);
        env.advance(1);
        // Every case reports exactly one selection, of row 2.
        EXPECT_EQ(rows->selected, (std::vector<IndexPath>{IndexPath{0, 2}}));
    }
}
