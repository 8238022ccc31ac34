/*
 * Builds a real column grid inside a window and drives it through the recording `Source` and
 * `Delegate`. `GridFixture` resets the shared notes manager, gives the grid a 332-point row height
 * and a 256-point minimum column width, attaches source and delegate, and lays the grid out once
 * so cells exist before a test starts. `Source` serves cells from `items`, reusing dequeued
 * `RecordingCell`s, and reorders `items` when the grid moves a position. `Delegate` logs
 * selections and edit-mode changes. `expectCacheMatchesScreen` then checks that the grid's cell
 * cache and the cells on screen agree with `items`.
 */
#pragma once
// A column grid in a window with a data source and a delegate that record
// what the grid tells them, for the grid's and the cells' tests.

#include "model/NotesManager.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "shell/QVColumnTableView.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace grid_test {

// The identifier "CellID" must match the one `Source` dequeues with, or no cell would ever come
// back for reuse.
class RecordingCell : public scribora::QVColumnTableViewCell {
public:
    RecordingCell() : QVColumnTableViewCell(1, std::string("CellID")) {}
    // Stays -1 until `Source` fills it, so tests can see which item a cell shows after reuse or a
    // move.
    int item = -1;
    int reuses = 0;
    int editingCalls = 0;
    void prepareForReuse() override { ++reuses; }
    // Counts the call, then forwards it so the base cell's own editing behaviour still runs.
    void setEditing(bool editing, bool animated) override {
        ++editingCalls;
        QVColumnTableViewCell::setEditing(editing, animated);
    }
};

class Source : public scribora::QVColumnTableViewDataSource {
public:
    // Position p shows items[p]; the constructor fills 0..count-1, so at first each item equals
    // its position.
    std::vector<int> items;
    bool movable = true;
    int countQueries = 0;
    int cellsMade = 0;
    std::vector<std::pair<int, int>> moves;
    // Logs "count" and "cell" requests in order, so tests can check what the grid asked for first.
    std::vector<std::string> asked; // "count" or "cell"
    // Makes the cell for an item; a plain recording cell by default.
    std::function<std::shared_ptr<scribora::QVColumnTableViewCell>(scribora::QVColumnTableView&, int)> make;

    explicit Source(int count = 0) {
        for (int i = 0; i < count; ++i) {
            items.push_back(i);
        }
    }
    // With `movable` false no operation is reported, so `MovePosition` is not among the answered
    // operations.
    unsigned answeredOperations() const override { return movable ? unsigned(MovePosition) : 0u; }
    int numberOfPositionsInColumnTableView(scribora::QVColumnTableView&) override {
        ++countQueries;
        asked.push_back("count");
        return static_cast<int>(items.size());
    }
    std::shared_ptr<scribora::QVColumnTableViewCell> cellForPositionAtIndex(scribora::QVColumnTableView& grid,
                                                                            int position) override {
        asked.push_back("cell");
        if (make) {
            return make(grid, position);
        }
        // Assumes every cell queued under "CellID" is a `RecordingCell`; `cellsMade` counts only
        // new cells, so comparing it with `reuses` shows how much reuse happened.
        auto cell = std::static_pointer_cast<RecordingCell>(grid.dequeueReusableCellWithIdentifier("CellID"));
        if (!cell) {
            cell = platform::View::create<RecordingCell>();
            ++cellsMade;
        }
        // No bounds check: position must lie in [0, items.size()).
        cell->item = items[static_cast<std::size_t>(position)];
        return cell;
    }
    void movePositionAtIndex(scribora::QVColumnTableView&, int position, int toIndex) override {
        moves.emplace_back(position, toIndex);
        const int item = items[static_cast<std::size_t>(position)];
        // Erase first, then insert into the shortened vector, so the item ends at toIndex:
        // {0,1,2,3} moved (0,2) gives {1,2,0,3}.
        items.erase(items.begin() + position);
        items.insert(items.begin() + toIndex, item);
    }
};

class Delegate : public scribora::QVColumnTableViewDelegate {
public:
    std::vector<int> selected;
    std::vector<bool> editModes;
    int refuse = -1; // a position willSelect refuses
    unsigned answeredOperations() const override { return WillSelectPosition | DidSelectPosition; }
    int willSelectPositionAtIndex(scribora::QVColumnTableView&, int position) override {
        // `kNotFound` refuses the selection; any other position is accepted unchanged.
        return position == refuse ? platform::kNotFound : position;
    }
    void didSelectPositionAtIndex(scribora::QVColumnTableView& grid, int position) override {
        selected.push_back(position);
        // Deselects at once and without animation, so the grid keeps no selection after each
        // recorded tap.
        grid.deselectPositionAtIndex(position, false);
    }
    void didChangeEditMode(scribora::QVColumnTableView&, bool editing) override {
        editModes.push_back(editing);
    }
};

// The library's shape: 3 columns of 256 in 768, rows of 332.
struct GridFixture {
    // Declared first, so it is built before the window and grid and destroyed after them.
    testing_support::TestEnvironment env;
    std::shared_ptr<platform::Window> window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    // Each simulated touch duration advances the test clock, so gestures and the grid's animations
    // share one time line.
    platform::TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::shared_ptr<Source> source;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<scribora::QVColumnTableView> grid;

    explicit GridFixture(int count, platform::Rect frame = platform::Rect(0, 0, 768, 1024))
        : source(std::make_shared<Source>(count)) {
        scribora::NotesManager::resetShared();
        window->makeKeyAndVisible();
        grid = platform::View::create<scribora::QVColumnTableView>(frame);
        grid->setRowHeight(332);
        // 768 / 256 gives the three columns of the default frame.
        grid->setMinimumColumnWidth(256);
        grid->setDataSource(source);
        grid->setDelegate(delegate);
        window->addSubview(grid);
        // Lays out once here, so a new fixture already has its visible cells in place.
        layout();
    }
    ~GridFixture() { scribora::NotesManager::resetShared(); }

    void layout() { grid->layoutIfNeeded(); }
    // The centre of a position in window coordinates.
    platform::Point centerOf(int position) const {
        const platform::Rect r = grid->rectForPositionAtIndex(position);
        return grid->convertPointToView(r.center(), nullptr);
    }
    platform::Point inWindow(platform::Point gridPoint) const {
        return grid->convertPointToView(gridPoint, nullptr);
    }
    // Every cached position on screen has its cell, in place.
    void expectCacheMatchesScreen() const {
        ASSERT_TRUE(grid->hasCellCache());
        const int first = grid->firstCachedPosition(), last = grid->lastCachedPosition();
        // The cache holds one entry per position from first to last: first 3 and last 8 mean 6
        // entries.
        EXPECT_EQ(grid->cacheEntryCount(), static_cast<std::size_t>(last - first + 1));
        EXPECT_EQ(first, grid->firstVisiblePosition());
        EXPECT_EQ(last, grid->lastVisiblePosition());
        for (int p = first; p <= last; ++p) {
            // A dynamic cast makes a cell of another type fail the assert instead of being read as
            // a `RecordingCell`.
            auto cell = std::dynamic_pointer_cast<RecordingCell>(grid->cellForPositionAtIndex(p));
            ASSERT_TRUE(cell) << p;
            EXPECT_EQ(cell->item, source->items[static_cast<std::size_t>(p)]) << p;
            EXPECT_EQ(cell->superview(), grid) << p;
            EXPECT_EQ(cell->frame(), grid->rectForPositionAtIndex(p)) << p;
        }
    }
};

} // namespace grid_test
