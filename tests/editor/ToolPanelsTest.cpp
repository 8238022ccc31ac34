/*
 * These tests cover the brush and eraser settings panels, placed in a window and driven by
 * simulated touches on a test clock. They check the swatch row, the snapping size knob with its
 * preview circle, the eraser sizes and the clear button. The fixture resets the shared tool state
 * first, then counts the "ToolColorChanged" and "ClearPage" notifications. open() must select the
 * tool in ToolsManager before setting the panel's tool type, so the panel reads that tool's colour
 * and size, and then waits 0.3 s for the panel's movement to finish.
 */
#include "editor/BrushSettings.h"
#include "editor/CategoryImage.h"
#include "editor/CircleView.h"
#include "editor/ClearSettings.h"
#include "editor/ToolsManager.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/editor/ToolStateReset.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace scribora;
using namespace platform;

namespace {

class ToolPanelsTest : public ::testing::Test {
protected:
    ToolPanelsTest() {
        // The panels read the shared ToolsManager, so it is reset first: the pen opens on colour 1
        // and size index 2, the marker on 1 and 1, and the pencil and eraser on 0.
        editor_test::resetToolState();
        window = Window::create(Rect(0, 0, 768, 1024));
        brush = View::create<BrushSettings>();
        brush->setFrame(Rect(Point{12, 44}, BrushSettings::kSize));
        eraser = View::create<ClearSettings>();
        eraser->setFrame(Rect(Point{200, 400}, ClearSettings::kSize));
        window->addSubview(brush);
        window->addSubview(eraser);
        // Each gesture advances the test clock through env, so animations run while a finger moves
        // or waits.
        fingers = std::make_unique<TouchSimulator>(window, [this](double s) { env.advance(s); });
        // The tokens keep both observers registered for the fixture's lifetime.
        tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
            "ToolColorChanged", [this](const Notification&) { ++colorChanges; }));
        tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
            "ClearPage", [this](const Notification&) { ++clears; }));
    }
    ~ToolPanelsTest() override { editor_test::resetToolState(); }

    void open(int tool) {
        ToolsManager::sharedToolsManager().setSelectedToolType(tool);
        (tool == ToolTypeEraser ? static_cast<ToolsSettings&>(*eraser) : *brush).setToolType(tool);
        env.advance(0.3);
    }
    Point inWindow(const std::shared_ptr<View>& view, Point p) {
        return view->convertPointToView(p, nullptr);
    }
    Point centreOf(const std::shared_ptr<View>& view) {
        // This is not the middle: the point is the horizontal centre 10 above the bottom edge,
        // changed to window coordinates by converting to a null view.
        return inWindow(view, Point{view->bounds().midX(), view->bounds().maxY() - 10});
    }
    Point markCentre(int index) { return inWindow(brush, brush->mark(index)->center()); }
    bool lowered(const std::shared_ptr<CategoryImage>& item, double top) {
        return item->frame().minY() > top;
    }

    testing_support::TestEnvironment env;
    std::shared_ptr<Window> window;
    std::shared_ptr<BrushSettings> brush;
    std::shared_ptr<ClearSettings> eraser;
    std::unique_ptr<TouchSimulator> fingers;
    std::vector<ObserverToken> tokens;
    int colorChanges = 0;
    int clears = 0;
};

} // namespace

TEST_F(ToolPanelsTest, TheBrushPanelOpensOnTheToolsColourAndSize) {
    struct Case {
        int tool;
        std::size_t swatches;
        int mark;
        double circle;
    };
    for (const Case& c : {Case{ToolTypePen, 10, 2, 5}, Case{ToolTypeMarker, 6, 1, 18}}) {
        SCOPED_TRACE(c.tool);
        open(c.tool);
        ASSERT_EQ(brush->items().size(), c.swatches);
        // The selected index is the tool's reset colour index of 1. Its swatch sits kSwatchDrop
        // below the resting top of −30.
        EXPECT_EQ(brush->selectedIndex(), 1);
        EXPECT_EQ(brush->selectedItem(), brush->items()[1]);
        EXPECT_DOUBLE_EQ(brush->items()[1]->frame().minY(), -30 + BrushSettings::kSwatchDrop);
        EXPECT_DOUBLE_EQ(brush->items()[0]->frame().minY(), -30);
        EXPECT_EQ(brush->knob()->center(), brush->mark(c.mark)->center());
        // The preview circle is the tool's size: 5 across for the pen at mark 2, and 18 for the
        // marker at mark 1.
        EXPECT_DOUBLE_EQ(brush->circleView()->bounds().width(), c.circle);
        EXPECT_DOUBLE_EQ(brush->circleView()->bounds().height(), c.circle);
    }
    // The pencil's swatches, on the pen palette.
    open(ToolTypePencil);
    EXPECT_EQ(brush->dataProvider().front(), "pencil_black.png");
    EXPECT_EQ(brush->selectedIndex(), 0);
    // Tools without swatches leave the row as it was.
    brush->setToolType(ToolTypeText);
    EXPECT_EQ(brush->dataProvider().front(), "pencil_black.png");
}

TEST_F(ToolPanelsTest, TappingASwatchChoosesItsColourOnce) {
    open(ToolTypePen);
    colorChanges = 0;
    const auto items = brush->items();
    // A tap on the swatch that is already lowered posts no colour change.
    fingers->tap(centreOf(items[1])); // already lowered
    EXPECT_EQ(colorChanges, 0);

    fingers->tap(centreOf(items[7]));
    EXPECT_EQ(colorChanges, 1);
    EXPECT_EQ(brush->selectedIndex(), 7);
    EXPECT_EQ(ToolsManager::sharedToolsManager().getPenColor(), *TarvelUtils::getPenColorByIndex(7));
    // While the swatches move, every swatch in the row ignores touches.
    EXPECT_FALSE(items[3]->isUserInteractionEnabled()); // the row rests while the swatches move
    env.advance(0.1);
    // At 0.1 s the new swatch is part way down: its drawn centre lies between the resting row and
    // its final place.
    EXPECT_GT(items[7]->presentation().center.y, items[0]->center().y);
    EXPECT_LT(items[7]->presentation().center.y, items[7]->center().y);
    env.advance(0.15);
    EXPECT_TRUE(items[3]->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(items[1]->frame().minY(), -30);
    // This gives −10 = −30 + 20, so the two tests agree that kSwatchDrop is 20 and that the old
    // swatch has risen back to −30.
    EXPECT_DOUBLE_EQ(items[7]->frame().minY(), -10);
}

TEST_F(ToolPanelsTest, TheKnobSettlesOnAMarkWhereverItIsLetGo) {
    struct Case {
        double by;
        int index;
    };
    // Marks are 22 apart: +30 from mark 1 ends between marks 2 and 3, nearer 2.
    for (const Case& c : {Case{1000, 8}, Case{-1000, 0}, Case{30, 2}, Case{36, 3}}) {
        SCOPED_TRACE(c.by);
        open(ToolTypeMarker);
        ASSERT_EQ(ToolsManager::sharedToolsManager().getToolSize(), 1);
        const Point from = markCentre(1);
        fingers->drag(from, Point{from.x + c.by, from.y + 15});
        env.advance(0.3);
        EXPECT_EQ(ToolsManager::sharedToolsManager().getToolSize(), c.index);
        EXPECT_EQ(brush->knob()->center(), brush->mark(c.index)->center());
        // open() does not reset the size, so each case puts it back to mark 1 first.
        ToolsManager::sharedToolsManager().setToolSize(1);
    }
    // Dragged to the end, the marker's preview is 36 across.
    open(ToolTypeMarker);
    fingers->drag(markCentre(1), Point{markCentre(8).x + 50, markCentre(8).y});
    EXPECT_DOUBLE_EQ(brush->circleView()->bounds().width(), 36);

    // A tap on a mark chooses it; a tap between marks chooses nothing.
    fingers->tap(markCentre(4));
    EXPECT_EQ(ToolsManager::sharedToolsManager().getToolSize(), 4);
    // A point 11 left of mark 5 is halfway to mark 4, because marks are 22 apart. A tap there
    // chooses nothing.
    fingers->tap(Point{markCentre(5).x - 11, markCentre(5).y});
    EXPECT_EQ(ToolsManager::sharedToolsManager().getToolSize(), 4);
}

TEST_F(ToolPanelsTest, AColourBeyondAShortRowLowersNothing) {
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setSelectedToolType(ToolTypeMarker);
    tools.setToolColor(5);
    colorChanges = 0;
    // A two-swatch row cannot show colour 5, so no swatch is lowered, no colour change is posted
    // and the marker keeps colour index 5.
    brush->setDataProvider(std::vector<std::string>{"blue.png", "green.png"});
    EXPECT_EQ(brush->items().size(), 2u);
    EXPECT_EQ(brush->selectedItem(), nullptr);
    EXPECT_EQ(colorChanges, 0);
    EXPECT_EQ(tools.getColorIndex(tools.getMakerColor()), 5);
    // Passing nullopt empties the row.
    brush->setDataProvider(std::nullopt);
    EXPECT_TRUE(brush->dataProvider().empty());
}

TEST_F(ToolPanelsTest, TheEraserPanelChoosesSizesAndClears) {
    open(ToolTypeEraser);
    const auto items = eraser->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(eraser->selectedIndex(), 0);
    EXPECT_DOUBLE_EQ(items[0]->frame().minY(), 0);
    // The first item starts at x = 23, and each next one follows after the previous width plus a
    // gap of 10.
    EXPECT_DOUBLE_EQ(items[1]->frame().minX(), 23 + items[0]->frame().width() + 10);

    fingers->tap(centreOf(items[2])); // "medium.png"
    env.advance(0.3);
    // Eraser item 2 is size index 2, which the ToolsManager tests map to 64. The chosen item rises
    // to 0 and the others rest at −25.
    EXPECT_EQ(ToolsManager::sharedToolsManager().getToolSize(), 64);
    EXPECT_DOUBLE_EQ(items[2]->frame().minY(), 0);
    EXPECT_DOUBLE_EQ(items[0]->frame().minY(), -25);

    // Reopened, it shows the current size.
    open(ToolTypeEraser);
    EXPECT_EQ(eraser->selectedIndex(), 2);

    fingers->tap(centreOf(eraser->clearButton()));
    fingers->tap(centreOf(eraser->clearButton()));
    // Each tap on the clear button posts "ClearPage", so two taps give two posts.
    EXPECT_EQ(clears, 2);
}
