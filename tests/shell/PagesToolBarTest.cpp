/*
 * Drives a PagesToolBar, hung from a notebook view in a window, with simulated taps and a test
 * clock. It checks which settings panel hangs below the bar, how that panel moves mid-animation,
 * which tool the shared ToolsManager holds, which notifications and analytics lines appear, and
 * how buttons fade or enable. The fixture resets shared tool state around each test and wires a
 * recording target to home, undo and redo. It also records five notification names with their
 * objects. Tests tap, advance the clock, then read presentation values mid-animation or model
 * values once it ends.
 */
#include "shell/PagesToolBar.h"

#include "editor/BrushSettings.h"
#include "editor/ClearSettings.h"
#include "editor/ToolsManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/editor/ToolStateReset.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace scribora;
using namespace platform;

namespace {

// Records, in order, which of the bar's home, undo and redo selectors fired, so a test can check
// both that a handler ran and that no other did.
struct HandlerTarget {
    void home() { calls.push_back("home"); }
    void undo() { calls.push_back("undo"); }
    void redo() { calls.push_back("redo"); }
    std::vector<std::string> calls;
};

class PagesToolBarTest : public ::testing::Test {
protected:
    // Height of the notebook view; while a panel is down the bar stretches to this height, as the
    // pen test checks.
    static constexpr double kHeight = 1004;

    PagesToolBarTest() {
        // Tool state lives in the ToolsManager singleton and outlasts a test, so it is reset
        // before the bar is built and again in the destructor.
        editor_test::resetToolState();
        Analytics::shared().reset();
        window = Window::create(Rect(0, 0, 768, 1024));
        notebookView = View::create(Rect(0, 0, 768, kHeight));
        window->addSubview(notebookView);
        bar = View::create<PagesToolBar>(Rect(0, 0, 768, 44));
        brush = View::create<BrushSettings>();
        eraser = View::create<ClearSettings>();
        bar->setBrushSettings(brush);
        bar->setClearSettings(eraser);
        bar->setHomeButtonTouchSelector({target, &HandlerTarget::home});
        bar->setUndoButtonTouchSelector({target, &HandlerTarget::undo});
        bar->setRedoButtonTouchSelector({target, &HandlerTarget::redo});
        notebookView->addSubview(bar);
        // The simulator's delay callback advances the test clock, so time spent inside a tap also
        // runs animations.
        fingers = std::make_unique<TouchSimulator>(window, [this](double s) { env.advance(s); });
        for (const char* name : {"ToolChanged", "ToolbarBeginShow", "ToolbarEndShow", "ShowSharingSettings",
                                 "ShowNotification"}) {
            tokens.push_back(
                NotificationCenter::defaultCenter().addObserverForName(name, [this](const Notification& n) {
                    // An event is the name alone, or the name, a space and the object's string
                    // when an object is sent, e.g. "ShowNotification Tap to place text box".
                    events.push_back(n.name + (n.object.isNone() ? "" : " " + n.object.asString()));
                }));
        }
    }

    ~PagesToolBarTest() override { editor_test::resetToolState(); }

    // Dynamic buttons are indexed by tool type minus ToolTypePen, so the pen is index 0.
    std::shared_ptr<Button> toolButton(int tool) { return bar->dynamicButtons()[tool - ToolTypePen]; }
    void tapControl(const std::shared_ptr<View>& view) {
        fingers->tap(view->convertPointToView(Point{view->bounds().midX(), view->bounds().midY()}, nullptr));
    }
    void tapTool(int tool) { tapControl(toolButton(tool)); }
    // The presentation center is the in-flight position during an animation, while the model value
    // already holds the end point.
    double shownCenterY(const View& view) { return view.presentation().center.y; }
    std::size_t count(const std::string& event) const {
        return std::count(events.begin(), events.end(), event);
    }
    int tool() const { return ToolsManager::sharedToolsManager().selectedToolType(); }

    testing_support::TestEnvironment env;
    LogCapture logs;
    std::shared_ptr<Window> window;
    std::shared_ptr<View> notebookView;
    std::shared_ptr<PagesToolBar> bar;
    std::shared_ptr<BrushSettings> brush;
    std::shared_ptr<ClearSettings> eraser;
    std::shared_ptr<HandlerTarget> target = std::make_shared<HandlerTarget>();
    std::unique_ptr<TouchSimulator> fingers;
    std::vector<std::string> events;
    std::vector<ObserverToken> tokens;
};

const double kBrushHeight = BrushSettings::kSize.height;
const double kEraserHeight = ClearSettings::kSize.height;

} // namespace

TEST_F(PagesToolBarTest, PenTapDropsTheBrushPanelFromBehindTheBarAndASecondTapRaisesIt) {
    tapTool(ToolTypePen);
    EXPECT_EQ(count("ToolChanged"), 1u);
    EXPECT_EQ(bar->panelDown(), brush);
    EXPECT_EQ(brush->superview(), bar);
    EXPECT_EQ(bar->frame().height(), kHeight); // touches anywhere below end on the bar
    // Right after the tap the panel sits hidden behind the bar, centered half its height above the
    // bar's bottom edge at 44.
    EXPECT_NEAR(shownCenterY(*brush), 44 - kBrushHeight / 2, 2);
    env.advance(0.25);
    // A quarter second in, the panel is partway down, more than 10 points from both its start and
    // its end.
    EXPECT_GT(shownCenterY(*brush), 44 - kBrushHeight / 2 + 10);
    EXPECT_LT(shownCenterY(*brush), 44 + kBrushHeight / 2 - 10);
    EXPECT_EQ(count("ToolbarEndShow"), 0u);
    env.advance(0.3);
    // After 0.55 s in all, the panel hangs fully below the bar with its top at 44.
    EXPECT_DOUBLE_EQ(shownCenterY(*brush), 44 + kBrushHeight / 2);
    // The first event is the ToolChanged from the tap, so the comparison starts after it.
    EXPECT_EQ(std::vector<std::string>(events.begin() + 1, events.end()),
              (std::vector<std::string>{"ToolbarBeginShow", "ToolbarEndShow"}));

    tapTool(ToolTypePen);
    // The second tap shrinks the bar back to 44 at once, before the panel has finished rising.
    EXPECT_EQ(bar->frame().height(), 44);
    env.advance(0.55);
    EXPECT_EQ(bar->panelDown(), nullptr);
    EXPECT_DOUBLE_EQ(shownCenterY(*brush), 44 - kBrushHeight / 2);
    // A raised panel stays a subview of the bar rather than being removed.
    EXPECT_EQ(brush->superview(), bar);
    // Tapping the selected tool again only toggles its panel and leaves the tool as it was.
    EXPECT_EQ(tool(), ToolTypePen);
}

TEST_F(PagesToolBarTest, SwitchingToTheEraserRaisesTheBrushPanelThenDropsTheEraserPanelByItsOwnHeight) {
    tapTool(ToolTypePen);
    env.advance(0.6);
    tapTool(ToolTypeEraser);
    EXPECT_EQ(tool(), ToolTypeEraser);
    env.advance(0.25);
    EXPECT_EQ(bar->panelDown(), brush); // still going up
    env.advance(0.3);
    // The eraser panel becomes the one down only after the brush panel has finished rising, about
    // 0.55 s after the tap.
    EXPECT_EQ(bar->panelDown(), eraser);
    EXPECT_DOUBLE_EQ(shownCenterY(*brush), 44 - kBrushHeight / 2);
    env.advance(0.55);
    // With equal heights the offsets below could not tell which panel's height was used.
    ASSERT_NE(kEraserHeight, kBrushHeight);
    EXPECT_DOUBLE_EQ(shownCenterY(*eraser), 44 + kEraserHeight / 2);
    EXPECT_EQ(eraser->frame().minY(), 44); // hangs right under the bar

    // and it goes back up by its own height too
    tapTool(ToolTypeEraser);
    env.advance(0.55);
    // Raised, the eraser's bottom edge is at 44, so it is lifted by exactly its own height.
    EXPECT_DOUBLE_EQ(eraser->frame().maxY(), 44);
}

TEST_F(PagesToolBarTest, SwitchingToTheTextToolRaisesThePanelAndDropsNothing) {
    tapTool(ToolTypePen);
    env.advance(0.6);
    events.clear();
    tapTool(ToolTypeText);
    EXPECT_EQ(tool(), ToolTypeText);
    // The text tool has no panel; its tap posts a hint as a notification instead.
    EXPECT_EQ(count("ShowNotification Tap to place text box"), 1u);
    EXPECT_TRUE(logs.contains("Analytics event: Выбрали Text"));
    env.advance(1.5);
    EXPECT_EQ(bar->panelDown(), nullptr);
    // Events were cleared after the pen panel finished, so this shows that no new drop began.
    EXPECT_EQ(count("ToolbarBeginShow"), 0u);
    EXPECT_TRUE(toolButton(ToolTypeText)->isSelected());
    EXPECT_FALSE(toolButton(ToolTypePen)->isSelected());
}

TEST_F(PagesToolBarTest, UndoDuringAToolSwitchRaisesThePanelForGood) {
    // The undo button starts disabled, so it is enabled first or the tap would not reach the
    // handler.
    NotificationCenter::defaultCenter().postNotificationName("EnableUndoButton", true);
    tapTool(ToolTypeMarker);
    env.advance(0.6);
    tapTool(ToolTypePen); // raises the marker's panel, then would drop the pen's
    env.advance(0.2);
    tapControl(bar->undoButton());
    // The undo tap lands mid-switch; two seconds later the pen's panel has still not dropped,
    // though the pen stays selected.
    env.advance(2);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"undo"}));
    EXPECT_EQ(bar->panelDown(), nullptr);
    EXPECT_EQ(tool(), ToolTypePen);

    // Home and share act the same way on a panel that is down.
    tapTool(ToolTypePen);
    env.advance(0.6);
    // The settings tap posts ShowSharingSettings and also raises the panel that is down.
    tapControl(bar->settingsButton());
    EXPECT_EQ(count("ShowSharingSettings"), 1u);
    env.advance(0.6);
    EXPECT_EQ(bar->panelDown(), nullptr);
    tapControl(bar->homeButton());
    EXPECT_EQ(target->calls, (std::vector<std::string>{"undo", "home"}));
}

TEST_F(PagesToolBarTest, ATouchBelowThePanelRaisesItAndLogsTheTool) {
    struct Case {
        int tool;
        int sizeIndex;
        const char* logged;
    };
    for (const Case& c :
         {Case{ToolTypeMarker, 8, "Выбрали Marker. Размер: 72 px"},
          Case{ToolTypePen, 0, "Выбрали Pen. Размер: 1 px"}, Case{ToolTypeEraser, 1, "Выбрали Clear"}}) {
        SCOPED_TRACE(c.logged);
        auto& tools = ToolsManager::sharedToolsManager();
        // The tool is selected first, so tapping its button drops that tool's panel, as with the
        // pen in the first test.
        tools.setSelectedToolType(c.tool);
        // The size index shows up in the log line: index 8 gives 72 px for the marker and index 0
        // gives 1 px for the pen, while the eraser's line has no size.
        tools.setToolSize(c.sizeIndex);
        tapTool(c.tool);
        env.advance(0.6);
        ASSERT_NE(bar->panelDown(), nullptr);
        logs.clear();
        // While a panel is down the bar spans the full notebook height, so this touch on the page
        // reaches the bar.
        fingers->tap(Point{400, 700}); // on the page
        // Raising by a page touch logs the current tool exactly once.
        EXPECT_EQ(logs.count("Analytics event: "), 1u);
        EXPECT_TRUE(logs.contains(std::string("Analytics event: ") + c.logged));
        env.advance(0.6);
        EXPECT_EQ(bar->panelDown(), nullptr);
        EXPECT_EQ(bar->frame().height(), 44);
    }
}

TEST_F(PagesToolBarTest, PanelBackgroundsEitherKeepTheTouchOrPassItsEndToTheBar) {
    // The brush panel keeps touches on its background; the eraser panel
    // passes the end of one to the bar, which raises it.
    tapTool(ToolTypePen);
    env.advance(0.6);
    // A point 6 in from the panel's right edge and 90 down, on the panel's background rather than
    // a control.
    fingers->tap(brush->convertPointToView(Point{brush->bounds().maxX() - 6, 90}, nullptr));
    env.advance(0.6);
    EXPECT_EQ(bar->panelDown(), brush);

    tapTool(ToolTypeEraser);
    // 1.2 s covers the brush panel rising and then the eraser panel dropping, about 0.55 s each.
    env.advance(1.2);
    ASSERT_EQ(bar->panelDown(), eraser);
    fingers->tap(eraser->convertPointToView(Point{eraser->bounds().maxX() - 6, 90}, nullptr));
    EXPECT_TRUE(logs.contains("Analytics event: Выбрали Clear"));
    env.advance(0.6);
    EXPECT_EQ(bar->panelDown(), nullptr);
}

TEST_F(PagesToolBarTest, ThePageGridStateFadesMarksThenToolsAndBack) {
    auto pen = toolButton(ToolTypePen);
    auto penMark = bar->penColorView();
    ASSERT_EQ(penMark->alpha(), 1);
    bar->setState(PagesToolBar::StatePageGrid);
    env.advance(0.1);
    // 0.1 s in, the colour mark is mid-fade while the tool buttons are still untouched.
    EXPECT_GT(penMark->presentation().alpha, 0.1);
    EXPECT_LT(penMark->presentation().alpha, 0.9);
    EXPECT_EQ(pen->alpha(), 1);
    env.advance(0.15);
    // By 0.25 s the tool and undo buttons have model alpha 0, while the title, home and settings
    // stay visible.
    EXPECT_EQ(pen->alpha(), 0);
    EXPECT_EQ(bar->undoButton()->alpha(), 0);
    EXPECT_EQ(bar->titleLabel()->alpha(), 1);
    env.advance(0.5);
    EXPECT_EQ(pen->presentation().alpha, 0);
    EXPECT_EQ(bar->homeButton()->alpha(), 1);
    EXPECT_EQ(bar->settingsButton()->alpha(), 1);

    // Returning restores the tool buttons and hides the title at once; the marks come back later,
    // still at 0 after 0.45 s and at 1 after 0.75 s.
    bar->setState(PagesToolBar::StateEditor);
    EXPECT_EQ(pen->alpha(), 1);
    EXPECT_EQ(bar->titleLabel()->alpha(), 0);
    env.advance(0.45);
    EXPECT_EQ(penMark->alpha(), 0);
    env.advance(0.3);
    EXPECT_EQ(penMark->alpha(), 1);
    EXPECT_EQ(bar->markerColorView()->alpha(), 1); // every mark, until the next tool change

    // A quick return drops the second half of the earlier change.
    bar->setState(PagesToolBar::StatePageGrid);
    env.advance(0.1);
    bar->setState(PagesToolBar::StateEditor);
    env.advance(1);
    EXPECT_EQ(pen->alpha(), 1);
    EXPECT_EQ(penMark->alpha(), 1);
}

TEST_F(PagesToolBarTest, ThePencilSelectsNoButtonAndNoMark) {
    // A tool change made straight through ToolsManager updates the bar without a tap; with the
    // pencil, no dynamic button is selected and every mark has alpha 0.
    ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypePencil);
    for (const auto& button : bar->dynamicButtons()) {
        EXPECT_FALSE(button->isSelected()) << button->tag();
    }
    for (const auto& mark : bar->dynamicViews()) {
        EXPECT_EQ(mark->alpha(), 0);
    }
    ToolsManager::sharedToolsManager().setSelectedToolType(ToolTypeMarker);
    EXPECT_TRUE(toolButton(ToolTypeMarker)->isSelected());
    EXPECT_EQ(bar->markerColorView()->alpha(), 1);
    EXPECT_EQ(bar->penColorView()->alpha(), 0);
}

TEST_F(PagesToolBarTest, ButtonsFollowTheSurfaceAndTheColours) {
    auto& center = NotificationCenter::defaultCenter();
    EXPECT_FALSE(bar->undoButton()->isEnabled());
    center.postNotificationName("EnableUndoButton", true);
    center.postNotificationName("EnableRedoButton", true);
    EXPECT_TRUE(bar->undoButton()->isEnabled());
    EXPECT_TRUE(bar->redoButton()->isEnabled());
    center.postNotificationName("EnableRedoButton", false);
    EXPECT_FALSE(bar->redoButton()->isEnabled());

    // DisableTurnButtons disables the cut button, which is tagged with the select tool, so tapping
    // it leaves the pen selected until EnableTurnButtons.
    center.postNotificationName("DisableTurnButtons");
    EXPECT_FALSE(bar->cutButton()->isEnabled());
    EXPECT_EQ(bar->cutButton()->tag(), ToolTypeSelect);
    tapTool(ToolTypeSelect);
    EXPECT_EQ(tool(), ToolTypePen);
    center.postNotificationName("EnableTurnButtons");
    tapTool(ToolTypeSelect);
    EXPECT_EQ(tool(), ToolTypeSelect);
    EXPECT_TRUE(logs.contains("Analytics event: Выбрали Cut"));

    auto& tools = ToolsManager::sharedToolsManager();
    tools.setSelectedToolType(ToolTypeMarker);
    tools.setToolColor(4);
    // The marker mark takes the colour ToolsManager reports through getMakerColor after the colour
    // change.
    EXPECT_EQ(bar->markerColorView()->backgroundColor(), tools.getMakerColor());
    EXPECT_EQ(bar->penColorView()->backgroundColor(), tools.getPenColor());
}

TEST_F(PagesToolBarTest, SizeAndPopoverAnchors) {
    // getActualSize is static and reports a width of 1024, not the bar's 768-wide frame.
    EXPECT_EQ(PagesToolBar::getActualSize(), (Size{1024, 44}));
    bar->setFrame(Rect(0, 20, 768, 44));
    const Rect share = bar->getActualFrameOfSettingsButton();
    // The anchor is a 44-point square at the settings button's x, with its y taken from the bar's
    // frame origin, 20.
    EXPECT_EQ(share, Rect(bar->settingsButton()->frame().minX(), 20, 44, 44));
    const Rect image = bar->getActualFrameOfImageButton();
    EXPECT_EQ(image.minX(), toolButton(ToolTypeImage)->frame().minX());
    EXPECT_EQ(image.height(), 44);

    // Without handlers the buttons still raise a panel and nothing else.
    bar->setHomeButtonTouchSelector({});
    // Once the selector is emptied, calling homeSelector directly must not reach the old target.
    bar->homeSelector();
    EXPECT_TRUE(target->calls.empty());
}
