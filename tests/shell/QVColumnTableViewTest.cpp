/*
 * Tests the column grid view through GridFixture, which holds a grid, its recording data source
 * and delegate, a touch simulator and a clock. Columns come from the view width, the minimum
 * column width, the stored count and the insets. Position rectangles and hit testing follow from
 * those columns. The cell cache has to match the screen while scrolling, with capped reuse queues.
 * Also covered are range checks, insert, delete and reload, and taps, holds, drags and cancels in
 * and out of edit mode. In the default 768-point fixture, positions are 256 by 331 on a 332-point
 * row pitch, three to a row.
 */
#include "shell/QVColumnTableView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/shell/GridTestSupport.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;
using grid_test::GridFixture;
using grid_test::RecordingCell;

TEST(QVColumnTableViewTest, ColumnsFramesAndContentHeight) {
    struct Case {
        double width, minimumColumnWidth;
        int fixedColumns;
        EdgeInsets inset;
        int columns;
        double columnWidth;
    };
    // 768 / 256 gives 3 columns. At 200, below the minimum, there is one column of 200. With no
    // minimum the stored 2 gives 384. With insets of 20, the 728 points left give 2 columns of
    // 364.
    const Case cases[] = {
        {768, 256, 2, {}, 3, 256},
        {1024, 256, 2, {}, 4, 256}, // the library in landscape
        {200, 256, 2, {}, 1, 200},  // wider than the grid: one column
        {768, 0, 2, {}, 2, 384},    // no minimum: the stored count
        {768, 256, 2, {0, 20, 0, 20}, 2, 364},
    };
    for (const Case& c : cases) {
        GridFixture f(7, Rect(0, 0, c.width, 1024));
        f.grid->setMinimumColumnWidth(c.minimumColumnWidth);
        f.grid->setNumberOfColumns(c.fixedColumns);
        f.grid->setContentInset(c.inset);
        f.layout();
        EXPECT_EQ(f.grid->numberOfColumns(), c.columns) << c.width;
        EXPECT_EQ(f.grid->columnWidth(), c.columnWidth) << c.width;
        const Rect p1 = f.grid->rectForPositionAtIndex(1);
        if (c.columns > 1) {
            // Position 1 starts the second column of row 0.
            EXPECT_EQ(p1, Rect(c.inset.left + c.columnWidth, c.inset.top, c.columnWidth, 331));
        }
    }
    GridFixture f(7);
    EXPECT_EQ(f.grid->rectForPositionAtIndex(2), Rect(512, 0, 256, 331));
    // Position 3 opens row 1 at y 332, one point below row 0's 331.
    EXPECT_EQ(f.grid->rectForPositionAtIndex(3), Rect(0, 332, 256, 331));
    // Seven positions fill 3 rows: 3 × 332 = 996.
    EXPECT_EQ(f.grid->contentSize().height, 996);
    EXPECT_EQ(f.grid->numberOfRows(), 3);
}

TEST(QVColumnTableViewTest, HitTest) {
    GridFixture f(7);
    f.grid->setMinimumColumnWidth(0);
    f.grid->setNumberOfColumns(3);
    f.grid->setContentInset({10, 20, 0, 20}); // columns of 242 from x 20
    f.layout();
    // Row 1 runs from y 342. So (505, 400) is column 2 of row 1, position 5. (300, 679) would be
    // position 7, past the last (6).
    const struct {
        Point point;
        int position;
    } cases[] = {
        {{25, 15}, 0},
        {{5, 15}, 0}, // left of the inset by less than a column
        {{20 + 242 * 2 + 1, 400}, 5},
        {{760, 15}, kNotFound},           // right of the last column
        {{25, 5}, kNotFound},             // above the top inset
        {{300, 10 + 664 + 5}, kNotFound}, // row 2 beyond the seventh position
        {{25, 10 + 664 + 5}, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.grid->positionIndexForCellAtPoint(c.point), c.position) << stringFromPoint(c.point);
    }
}

TEST(QVColumnTableViewTest, AGridWithoutWidthTakesNoTouches) {
    // A zero-width grid answers no position and selects nothing.
    GridFixture f(7, Rect(0, 0, 0, 1024));
    EXPECT_EQ(f.grid->positionIndexForCellAtPoint({0, 10}), kNotFound);
    f.fingers.tap({0, 10});
    EXPECT_TRUE(f.delegate->selected.empty());
}

TEST(QVColumnTableViewTest, CellCacheFollowsScrollingAndReuseQueuesAreCapped) {
    GridFixture f(200);
    EXPECT_EQ(f.grid->firstVisiblePosition(), 0);
    // Four rows reach into 1024 points, 1024 / 332 being just over 3, so 12 positions show.
    EXPECT_EQ(f.grid->lastVisiblePosition(), 11);
    f.expectCacheMatchesScreen();
    const std::size_t cap = f.grid->reuseQueueCapacity();
    EXPECT_EQ(cap, 15u); // ceil(1024 / 332 + 1) rows of 3
    for (double y : {1000.0, 3000.0, 1500.0, 20000.0, 0.0}) {
        f.grid->setContentOffset({0, y});
        f.layout();
        f.expectCacheMatchesScreen();
        EXPECT_LE(f.grid->reuseQueueSize("CellID"), cap);
    }
    // Cells come back from the queue: few were ever made, and each reuse was told.
    EXPECT_LE(f.source->cellsMade, 12 + static_cast<int>(cap));
    int reuses = 0;
    for (const auto& cell : f.grid->visibleCells()) {
        reuses += std::static_pointer_cast<RecordingCell>(cell)->reuses;
    }
    EXPECT_GT(reuses, 0);
}

TEST(QVColumnTableViewTest, CellForPositionOutsideTheRangeThrowsAndOffScreenAnswersNone) {
    GridFixture f(200);
    try {
        // 200 is past the last position and throws invalid_argument, and so does -1. Position 150
        // is in range but off screen, so it answers null.
        f.grid->cellForPositionAtIndex(200);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Position 200 ouside of range 0..199");
    }
    EXPECT_THROW(f.grid->cellForPositionAtIndex(-1), std::invalid_argument);
    EXPECT_EQ(f.grid->cellForPositionAtIndex(150), nullptr);
}

TEST(QVColumnTableViewTest, AskingForACellInsideANonAnimatedBlockLeavesAnimationsOn) {
    GridFixture f(10);
    f.grid->reloadData();
    // Asking for a cell inside performWithoutAnimation leaves animations on afterwards.
    View::performWithoutAnimation([&] { EXPECT_NE(f.grid->cellForPositionAtIndex(0), nullptr); });
    EXPECT_TRUE(View::areAnimationsEnabled());
}

TEST(QVColumnTableViewTest, ReloadAsksTheCountBeforeAnyCell) {
    GridFixture f(10);
    // After a reload the source is asked for the count before any cell.
    f.source->asked.clear();
    f.source->items.push_back(10);
    f.grid->reloadData();
    f.layout();
    ASSERT_FALSE(f.source->asked.empty());
    EXPECT_EQ(f.source->asked.front(), "count");
    EXPECT_EQ(f.grid->numberOfPositions(), 11);
    f.expectCacheMatchesScreen();
}

TEST(QVColumnTableViewTest, ScrollToPositionMovesOnlyByTheHiddenPart) {
    GridFixture f(200);
    // Position 4 is already fully visible, so there is no scroll and the answer is false.
    EXPECT_FALSE(f.grid->scrollToPositionAtIndex(4, false));
    EXPECT_EQ(f.grid->contentOffset().y, 0);
    // Row 3 spans 996 … 1327: 303 points lie below the bottom edge.
    EXPECT_TRUE(f.grid->scrollToPositionAtIndex(9, false));
    EXPECT_EQ(f.grid->contentOffset().y, 303);
    // While searching, scrollRectToVisible leaves the offset alone. Afterwards it scrolls to 5010
    // - 1024 = 3986.
    f.grid->setSearching(true);
    f.grid->scrollRectToVisible(Rect(0, 5000, 10, 10), false);
    EXPECT_EQ(f.grid->contentOffset().y, 303);
    f.grid->setSearching(false);
    f.grid->scrollRectToVisible(Rect(0, 5000, 10, 10), false);
    EXPECT_EQ(f.grid->contentOffset().y, 5010 - 1024);
}

TEST(QVColumnTableViewTest, InsertAndDeleteKeepTheCacheAndCheckTheCount) {
    GridFixture f(200);
    f.grid->setContentOffset({0, 700}); // positions 6 … on screen
    f.layout();
    // Deleting before the screen: every position on screen, the last too, has its cell.
    f.source->items.erase(f.source->items.begin() + 1);
    // A delete before the screen still leaves a cell for every position on screen.
    f.grid->deletePositionsAtIndexes({1}, false);
    f.expectCacheMatchesScreen();
    f.source->items.insert(f.source->items.begin() + 7, 1000);
    f.grid->insertPositionsAtIndexes({7}, true);
    f.expectCacheMatchesScreen();
    // The source holds 201 but a delete of one expects 199, so a logic_error reports the mismatch.
    // Inserting into 100 throws too.
    f.source->items.push_back(5);
    try {
        f.grid->deletePositionsAtIndexes({0}, false);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Expected 199 positions after deleting 1 positions, was 201");
    }
    f.source->items.resize(100);
    EXPECT_THROW(f.grid->insertPositionsAtIndexes({0}, false), std::logic_error);

    GridFixture empty(0);
    LogCapture log;
    empty.source->items = {1};
    // With no cells known, an insert just reloads and logs it.
    empty.grid->insertPositionsAtIndexes({0}, false);
    EXPECT_TRUE(log.contains("No known cells, just do reload"));
    empty.layout();
    EXPECT_EQ(empty.grid->visibleCells().size(), 1u);
}

TEST(QVColumnTableViewTest, TapSelectsOnceAndAMovedTouchSelectsNothing) {
    GridFixture f(7);
    f.fingers.tap(f.centerOf(4));
    // The tap selects position 4, and no highlight stays.
    EXPECT_EQ(f.delegate->selected, std::vector<int>{4});
    EXPECT_EQ(f.grid->indexOfHighlightedPosition(), kNotFound);
    const int finger = f.fingers.down(f.centerOf(1));
    f.env.advance(0.2);
    // A touch moved 4 by 3 points after 0.2 s selects nothing.
    f.fingers.move(finger, Point{f.centerOf(1).x + 4, f.centerOf(1).y + 3});
    f.fingers.up(finger);
    EXPECT_EQ(f.delegate->selected, std::vector<int>{4});
    // The delegate refuses position 2, so tapping it selects nothing.
    f.delegate->refuse = 2;
    f.fingers.tap(f.centerOf(2));
    EXPECT_EQ(f.delegate->selected, std::vector<int>{4});
    EXPECT_FALSE(f.grid->isEditing());
}

TEST(QVColumnTableViewTest, HoldingAPositionEntersEditModeAfterHalfASecond) {
    GridFixture f(7);
    const int finger = f.fingers.down(f.centerOf(1));
    f.env.advance(0.15); // the scroll view hands the touch to its content
    ASSERT_TRUE(f.grid->isTracking());
    // 0.64 s after the touch the grid is not yet editing. By 0.66 s it is.
    f.env.advance(0.49);
    EXPECT_FALSE(f.grid->isEditing());
    f.env.advance(0.02);
    EXPECT_TRUE(f.grid->isEditing());
    EXPECT_FALSE(f.grid->isScrollEnabled());
    EXPECT_EQ(f.delegate->editModes, std::vector<bool>{true});
    for (const auto& cell : f.grid->visibleCells()) {
        EXPECT_TRUE(cell->isEditing());
    }
    f.fingers.up(finger);
    EXPECT_FALSE(f.grid->isTracking());

    // A grid whose source cannot move (the store) never enters edit mode.
    GridFixture store(7);
    // A source that cannot move answers a hold with a selection, not edit mode.
    store.source->movable = false;
    store.grid->setDataSource(store.source);
    store.fingers.longPress(store.centerOf(1), 1.0);
    EXPECT_FALSE(store.grid->isEditing());
    EXPECT_EQ(store.delegate->selected, std::vector<int>{1});
}

TEST(QVColumnTableViewTest, DragMovesAPositionAndTellsTheDataSource) {
    GridFixture f(7);
    f.grid->setEditing(true);
    auto lifted = f.grid->cellForPositionAtIndex(0);
    const int finger = f.fingers.down(f.centerOf(0));
    // The cell is lifted on the next loop turn, scaled by 1.2 and at alpha 0.75.
    f.env.advance(0); // the lift waits for the next turn of the run loop
    ASSERT_EQ(f.grid->cellBeingMoved(), lifted);
    EXPECT_EQ(lifted->transform(), AffineTransform::scale(1.2, 1.2));
    EXPECT_EQ(lifted->alpha(), 0.75);
    f.fingers.move(finger, f.centerOf(2));
    EXPECT_EQ(f.grid->destIndexForMove(), 2);
    // Positions 1 and 2 move back one place each.
    EXPECT_EQ(f.grid->cellForPositionAtIndex(1)->frame(), f.grid->rectForPositionAtIndex(0));
    EXPECT_EQ(f.grid->cellForPositionAtIndex(2)->frame(), f.grid->rectForPositionAtIndex(1));
    f.fingers.up(finger);
    // On release the source hears the move from 0 to 2, and the cell gets its transform and alpha
    // back.
    EXPECT_EQ(f.source->moves, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(lifted->transform(), AffineTransform());
    EXPECT_EQ(lifted->alpha(), 1);
    EXPECT_EQ(f.grid->cellBeingMoved(), nullptr);
    f.layout();
    f.expectCacheMatchesScreen();
    EXPECT_TRUE(f.grid->isEditing());
}

TEST(QVColumnTableViewTest, DropDestinationsOffThePositionsGoLastOrStayOnScreen) {
    struct Case {
        const char* name;
        Point gridPoint;
        int dest;
    };
    // Insets leave room above row 0 and beside the columns (columns of 242
    // from x 20); every position is on screen, so a point on none is the last.
    const Case cases[] = {
        {"below the last position", {300, 10 + 332 * 2 + 100}, 6},
        {"beside the columns in row 1", {760, 10 + 332 + 50}, 6},
        {"above row 0", {400, 2}, 6},
        {"on position 4", {400, 10 + 332 + 50}, 4},
    };
    for (const Case& c : cases) {
        GridFixture f(7);
        f.grid->setMinimumColumnWidth(0);
        f.grid->setNumberOfColumns(3);
        f.grid->setContentInset({10, 20, 0, 20});
        f.layout();
        f.grid->setEditing(true);
        const int finger = f.fingers.down(f.centerOf(0));
        f.env.advance(0);
        f.fingers.move(finger, f.inWindow(c.gridPoint));
        EXPECT_EQ(f.grid->destIndexForMove(), c.dest) << c.name;
        f.fingers.up(finger);
        EXPECT_EQ(f.source->moves, (std::vector<std::pair<int, int>>{{0, c.dest}})) << c.name;
        f.layout();
        f.expectCacheMatchesScreen();
    }
    // Scrolled down, a drag above the grid's top stays on the positions shown.
    GridFixture f(200, Rect(0, 44, 768, 980));
    f.grid->setContentOffset({0, 664}); // rows 2 … on screen
    f.layout();
    f.grid->setEditing(true);
    const int finger = f.fingers.down(f.centerOf(7));
    f.env.advance(0);
    f.fingers.move(finger, {100, 20}); // over the bar above the grid
    // Dropped above the grid, the cell goes to the first cached position, not to 0.
    EXPECT_EQ(f.grid->destIndexForMove(), f.grid->firstCachedPosition());
    f.fingers.up(finger);
    f.layout();
    f.expectCacheMatchesScreen();
}

TEST(QVColumnTableViewTest, CancelPutsTheCellBackAndTellsNothing) {
    GridFixture f(7);
    f.grid->setEditing(true);
    auto lifted = f.grid->cellForPositionAtIndex(0);
    const int finger = f.fingers.down(f.centerOf(0));
    f.env.advance(0);
    f.fingers.move(finger, f.centerOf(4));
    // A cancelled drag reports no move, puts the cell back in position 0 and stays in edit mode.
    f.fingers.cancel({finger});
    EXPECT_TRUE(f.source->moves.empty());
    EXPECT_EQ(lifted->frame(), f.grid->rectForPositionAtIndex(0));
    EXPECT_TRUE(f.grid->isEditing());
    EXPECT_TRUE(f.delegate->selected.empty());
    f.layout();
    f.expectCacheMatchesScreen();
}

TEST(QVColumnTableViewTest, EmptySpaceTapAsksTheRegistryToLeaveEditMode) {
    GridFixture f(7);
    int changes = 0;
    auto token = NotificationCenter::defaultCenter().addObserverForName(
        "NotesEditModeChanged", [&](const Notification&) { ++changes; });
    NotesManager::sharedNotesManager().setEditNotesMode(true);
    changes = 0;
    f.grid->setEditing(true);
    // Row 2 holds only position 6 in column 0, so (600, 764) is empty space.
    const Point empty = f.inWindow({600, 332 * 2 + 100});
    // Touching empty space and moving first does not end edit mode.
    const int finger = f.fingers.down(empty);
    f.fingers.move(finger, Point{empty.x, empty.y + 30});
    f.fingers.up(finger);
    EXPECT_EQ(changes, 0);
    f.fingers.tap(empty);
    // A clean tap on empty space turns the notes manager's edit mode off, posting one change.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(NotesManager::sharedNotesManager().editNotesMode());
    // Outside edit mode the same tap does nothing.
    f.grid->setEditing(false);
    f.fingers.tap(empty);
    EXPECT_EQ(changes, 1);
}
