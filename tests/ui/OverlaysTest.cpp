// Popovers, alerts and the edit menu, driven by synthetic touches.

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>

using namespace platform;
using testing_support::TestEnvironment;
using ui_test::RecordingView;

namespace {

// Every test starts from a visible window with one full-screen recording view, so a window with
// exactly one subview means every overlay is gone.
struct OverlaysFixture : ::testing::Test {
    TestEnvironment env;
    std::vector<std::string> log;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<RecordingView> below = View::create<RecordingView>(Rect(0, 0, 768, 1024), "below", &log);
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};

    OverlaysFixture() {
        window->makeKeyAndVisible();
        window->addSubview(below);
    }
    // The visible popover and the menu are reached through static accessors and outlive the
    // fixture, so they are closed here to keep tests apart.
    ~OverlaysFixture() override {
        if (auto popover = Popover::visiblePopover()) {
            popover->dismiss(false);
        }
        MenuController::shared().setMenuVisible(false, false);
    }

    // Overlays add their own views to the window, so this count shows whether they were added and
    // taken away.
    std::size_t topLevelViews() const { return window->subviews().size(); }
};

// A view that answers a fixed set of edit actions and logs those performed.
class ActionView : public View {
public:
    // The log is a pointer the view does not own; it must outlive the view.
    ActionView(const Rect& frame, std::set<std::string> accepted, std::vector<std::string>* log)
        : View(frame), accepted_(std::move(accepted)), log_(log) {}
    bool canBecomeFirstResponder() const override { return true; }
    // Answers only for the actions in the set, which the edit menu uses to choose what to show.
    bool canPerformAction(const std::string& action, const Responder*) const override {
        return accepted_.count(action) > 0;
    }
    // Actions outside the set are passed to View's handling instead of being logged.
    bool performAction(const std::string& action, const Responder* sender) override {
        if (!canPerformAction(action, sender)) {
            return View::performAction(action, sender);
        }
        log_->push_back("performed " + action);
        return true;
    }

private:
    std::set<std::string> accepted_;
    std::vector<std::string>* log_;
};

// Becomes first responder but answers no action itself, so actions must come from its ancestors.
class FirstResponderView : public View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
};

} // namespace

TEST_F(OverlaysFixture, PopoverTakesInsideTapsAndIsDismissedOnceByATapOutside) {
    auto content = View::create<RecordingView>(Rect(0, 0, 300, 200), "content", &log);
    auto popover = Popover::create(content);
    int dismissed = 0;
    // The handler runs after the popover is hidden, and it is given the popover that was
    // dismissed.
    popover->setDidDismissHandler([&](Popover& p) {
        EXPECT_EQ(&p, popover.get());
        EXPECT_FALSE(p.isPopoverVisible());
        ++dismissed;
    });
    // Presented without animation, so the frame and the content can be checked without advancing
    // the clock.
    popover->presentFromRect(Rect(100, 100, 40, 30), below, PopoverArrowDirectionUp, false);
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->arrowDirection(), PopoverArrowDirectionUp);
    // Below the anchor, at once, with the content at its size.
    Rect frame = popover->popoverFrame();
    // An up arrow puts the popover just under the anchor: 100 + 30 = 130.
    EXPECT_EQ(frame.minY(), 130);
    EXPECT_EQ(content->frame().size, (Size{300, 200}));

    Point inside = content->convertPointToView(content->bounds().center(), nullptr);
    fingers.tap(inside);
    // The RecordingView logs phase and touch count; one tap is one began and one ended.
    EXPECT_EQ(log, (std::vector<std::string>{"content:began:1", "content:ended:1"}));
    // The frame around the content swallows touches too.
    fingers.tap({frame.minX() + 3, frame.maxY() - 3});
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(dismissed, 0);

    // A tap outside dismisses the popover and takes both its backdrop and its frame out of the
    // window.
    fingers.tap({700, 900});
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(topLevelViews(), 1u);
    EXPECT_EQ(log.size(), 2u) << "the dismissing tap reaches nothing below";
    // With the popover gone, the same point now reaches the view below and the handler is not
    // called again.
    fingers.tap({700, 900});
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(log.back(), "below:ended:1");

    // Dismissed in code: no handler call.
    popover->presentFromRect(Rect(100, 100, 40, 30), below, PopoverArrowDirectionUp, false);
    popover->dismiss(false);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(topLevelViews(), 1u);
}

TEST_F(OverlaysFixture, PopoverChoosesTheSideWithRoomAndStaysOnScreen) {
    // The area popovers must fit in: the window less the popover's screen insets on each side.
    const Rect screen(Popover::kScreenInsets.left, Popover::kScreenInsets.top,
                      768 - Popover::kScreenInsets.left - Popover::kScreenInsets.right,
                      1024 - Popover::kScreenInsets.top - Popover::kScreenInsets.bottom);
    struct Case {
        const char* name;
        Rect anchor;
        Size content;
        unsigned permitted;
        PopoverArrowDirection expected;
    };
    // The corner anchors show clamping; "no room anywhere" checks the popover falls back to the
    // roomiest side; "only down" shows a permitted direction being obeyed even when there is more
    // room above.
    const Case cases[] = {
        {"top middle", Rect(380, 40, 10, 10), {320, 400}, PopoverArrowDirectionAny, PopoverArrowDirectionUp},
        {"bottom", Rect(380, 960, 10, 10), {320, 400}, PopoverArrowDirectionAny, PopoverArrowDirectionDown},
        {"top left corner",
         Rect(0, 0, 44, 44),
         {320, 400},
         PopoverArrowDirectionAny,
         PopoverArrowDirectionUp},
        {"bottom right corner",
         Rect(724, 980, 44, 44),
         {320, 400},
         PopoverArrowDirectionAny,
         PopoverArrowDirectionDown},
        {"left edge, tall",
         Rect(20, 500, 10, 10),
         {300, 700},
         PopoverArrowDirectionAny,
         PopoverArrowDirectionLeft},
        {"right edge, tall",
         Rect(740, 500, 10, 10),
         {300, 700},
         PopoverArrowDirectionAny,
         PopoverArrowDirectionRight},
        {"no room anywhere: the roomiest",
         Rect(380, 200, 10, 10),
         {700, 900},
         PopoverArrowDirectionAny,
         PopoverArrowDirectionUp},
        {"only down, at the top",
         Rect(380, 100, 10, 10),
         {320, 400},
         PopoverArrowDirectionDown,
         PopoverArrowDirectionDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto popover = Popover::create(View::create(Rect(Point{}, c.content)));
        popover->presentFromRect(c.anchor, below, c.permitted, false);
        EXPECT_EQ(popover->arrowDirection(), c.expected);
        Rect frame = popover->popoverFrame();
        // Containment holds in every case, even when the content asked for more room than the
        // screen has.
        EXPECT_TRUE(screen.contains(frame)) << stringFromRect(frame);
        // The arrow's tip touches the anchor's side (clamped onto the screen).
        switch (c.expected) {
        case PopoverArrowDirectionUp:
            EXPECT_EQ(frame.minY(), std::max(screen.minY(), c.anchor.maxY()));
            break;
        case PopoverArrowDirectionDown:
            EXPECT_EQ(frame.maxY(), std::min(screen.maxY(), c.anchor.minY()));
            break;
        case PopoverArrowDirectionLeft:
            EXPECT_EQ(frame.minX(), c.anchor.maxX());
            break;
        // Right is the only remaining expected direction in the table.
        default:
            EXPECT_EQ(frame.maxX(), c.anchor.minX());
            break;
        }
        // Content never larger than asked, and shortened only when it has to be.
        Size shown = popover->contentView()->frame().size;
        EXPECT_LE(shown.width, c.content.width);
        EXPECT_LE(shown.height, c.content.height);
        // Dismissed in code, so the next case starts with no popover visible.
        popover->dismiss(false);
    }
}

TEST_F(OverlaysFixture, ASecondPopoverReplacesTheFirstWithoutItsHandler) {
    int firstDismissed = 0, secondDismissed = 0;
    auto first = Popover::create(View::create(Rect(0, 0, 200, 100)));
    auto second = Popover::create(View::create(Rect(0, 0, 200, 100)));
    first->setDidDismissHandler([&](Popover&) { ++firstDismissed; });
    second->setDidDismissHandler([&](Popover&) { ++secondDismissed; });
    first->presentFromRect(Rect(100, 100, 10, 10), below, PopoverArrowDirectionAny, false);
    // Presenting a second popover hides the first without calling the first popover's handler.
    second->presentFromRect(Rect(500, 100, 10, 10), below, PopoverArrowDirectionAny, false);
    EXPECT_FALSE(first->isPopoverVisible());
    EXPECT_EQ(Popover::visiblePopover(), second);
    // The view below, plus the second popover's backdrop and frame; nothing is left of the first.
    EXPECT_EQ(topLevelViews(), 3u) << "one backdrop and one frame";
    fingers.tap({50, 900});
    EXPECT_EQ(firstDismissed, 0);
    EXPECT_EQ(secondDismissed, 1);

    // Resizing a visible popover places it again; a popover alone in the
    // caller's hands stays alive while shown.
    std::weak_ptr<Popover> weak;
    {
        auto lone = Popover::create(View::create(Rect(0, 0, 200, 100)));
        lone->presentFromRect(Rect(100, 100, 10, 10), below, PopoverArrowDirectionUp, false);
        lone->setPopoverContentSize({250, 300});
        // Resizing a visible popover recomputes its frame right away: the content height, a border
        // at top and bottom, and the arrow.
        EXPECT_EQ(lone->popoverFrame().size.height, 300 + 2 * Popover::kBorder + Popover::kArrowHeight);
        weak = lone;
    }
    // The last local reference is gone, yet the popover is still alive while it is on screen.
    ASSERT_TRUE(weak.lock());
    fingers.tap({50, 900});
    // Once dismissed, nothing keeps the popover alive.
    EXPECT_FALSE(weak.lock()) << "released once dismissed";
}

TEST_F(OverlaysFixture, AlertReportsTheTappedButtonAndShowsOneAtATime) {
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        int tapped;
    };
    // Covers a cancel button alone, tapping the other button, tapping the cancel button, and no
    // cancel button at all with the last of three buttons.
    const Case cases[] = {
        {"OK", {}, 0},
        {"Close", {"Open"}, 1},
        {"Close", {"Open"}, 0},
        {std::nullopt, {"One", "Two", "Three"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tapped);
        auto alert =
            View::create<AlertView>("Warning", "Please, configure your email account", c.cancel, c.others);
        std::vector<std::string> calls;
        alert->setClickedButtonHandler(
            [&](AlertView&, int i) { calls.push_back("clicked " + std::to_string(i)); });
        alert->setDidDismissHandler(
            [&](AlertView&, int i) { calls.push_back("dismissed " + std::to_string(i)); });
        // The cancel button, when there is one, has index 0; without one the index is -1.
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancel ? 0 : -1);
        alert->show();
        // Advancing by the show duration finishes the appearance animation before the alert is
        // checked or tapped.
        env.advance(AlertView::kShowDuration);
        ASSERT_TRUE(alert->isVisible());
        Rect box = alert->convertRectToView(alert->bounds(), nullptr);
        // The alert is centered in the 768 by 1024 window: 384, 512.
        EXPECT_NEAR(box.midX(), 384, 1);
        EXPECT_NEAR(box.midY(), 512, 1);
        // Outside the alert the dimming view takes the touch, so the recording view below logs
        // nothing.
        fingers.tap({20, 20}); // the dimmed window takes no touch
        EXPECT_TRUE(log.empty());
        auto button = alert->buttonAtIndex(c.tapped);
        fingers.tap(button->convertPointToView(button->bounds().center(), nullptr));
        env.advance(AlertView::kDismissDuration);
        // A tap calls the clicked handler first and then, after the dismiss animation, the
        // dismissed handler, both with the same index.
        EXPECT_EQ(calls, (std::vector<std::string>{"clicked " + std::to_string(c.tapped),
                                                   "dismissed " + std::to_string(c.tapped)}));
        EXPECT_FALSE(alert->isVisible());
        EXPECT_EQ(topLevelViews(), 1u);
    }

    auto first = View::create<AlertView>("", "Please ensure your device has Internet connection", "OK");
    auto second = View::create<AlertView>("Error", "Could not authenticate", "OK");
    first->show();
    // Only one alert shows at a time: the second waits until the first is dismissed, and then
    // becomes visible without being shown again.
    second->show();
    EXPECT_EQ(AlertView::visibleAlert(), first);
    EXPECT_FALSE(second->isVisible());
    first->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(AlertView::visibleAlert(), second);
    window->setInterfaceOrientation(InterfaceOrientation::LandscapeLeft);
    Rect turned = second->convertRectToView(second->bounds(), nullptr);
    // After LandscapeLeft the window is 1024 by 768, so its middle is 512, 384.
    EXPECT_NEAR(turned.midX(), 512, 1) << "still in the middle after a turn";
    EXPECT_NEAR(turned.midY(), 384, 1);
    second->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    EXPECT_EQ(topLevelViews(), 1u);
}

TEST_F(OverlaysFixture, EditMenuShowsOnlyAcceptedItemsAndPerformsTheTappedOne) {
    // Accepts cut and delete but not duplicate, so the menu must leave out the Duplicate item.
    auto layer = View::create<ActionView>(Rect(0, 0, 768, 1024),
                                          std::set<std::string>{"cutSelector:", "deleteSelector:"}, &log);
    window->addSubview(layer);
    auto& menu = MenuController::shared();
    menu.setMenuItems(
        {{"Cut", "cutSelector:"}, {"Duplicate", "duplicateSelector:"}, {"Delete", "deleteSelector:"}});
    const Rect box(300, 400, 200, 150);
    menu.setTargetRect(box, layer);
    // The menu needs a first responder to ask; with none, asking to show it is ignored.
    menu.setMenuVisible(true, true);
    EXPECT_FALSE(menu.isMenuVisible()) << "nothing is first responder";

    ASSERT_TRUE(layer->becomeFirstResponder());
    menu.setMenuVisible(true, true);
    ASSERT_TRUE(menu.isMenuVisible());
    // Only items whose action the first responder accepts are shown, in the order they were set.
    EXPECT_EQ(menu.visibleItems(),
              (std::vector<MenuItem>{{"Cut", "cutSelector:"}, {"Delete", "deleteSelector:"}}));
    Rect frame = menu.menuFrame();
    // The menu's bottom edge meets the target's top edge at y 400, with the arrow pointing down at
    // the target.
    EXPECT_EQ(frame.maxY(), box.minY()) << "above the target, arrow down";
    EXPECT_TRUE(menu.isArrowPointingDown());
    EXPECT_NEAR(frame.midX(), box.midX(), 1);

    // The second item lies right of the middle of the two.
    env.advance(MenuController::kFadeDuration);
    // Ten points in from the right edge, 15 below the top, hits the second of the two items:
    // Delete.
    fingers.tap({frame.maxX() - 10, frame.minY() + 15});
    EXPECT_EQ(log, (std::vector<std::string>{"performed deleteSelector:"}));
    EXPECT_FALSE(menu.isMenuVisible());
    env.advance(MenuController::kFadeDuration);
    // The menu's views are gone after the fade; what is left is the view below and the layer.
    EXPECT_EQ(topLevelViews(), 2u);

    // Near the top it goes below the target; a child that is first responder
    // gets the items its ancestors accept.
    auto child = View::create<FirstResponderView>(Rect(10, 10, 100, 100));
    layer->addSubview(child);
    ASSERT_TRUE(child->becomeFirstResponder());
    // The target rect is in the child's coordinates: the child sits at (10, 10) in a layer at the
    // origin, so in the window the target spans y 10 to 40, too close to the top for a menu above
    // it.
    menu.setTargetRect(Rect(0, 0, 100, 30), child);
    menu.setMenuVisible(true, false);
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_FALSE(menu.isArrowPointingDown());
    // Placed just under the target, with its top at the target's bottom edge, 40.
    EXPECT_EQ(menu.menuFrame().minY(), 40);
    // The child answers no action, yet the layer above it accepts cut and delete, so both items
    // appear.
    EXPECT_EQ(menu.visibleItems().size(), 2u);
    // Ten points in from the left, near the bottom of the menu: the first item, Cut.
    fingers.tap({menu.menuFrame().minX() + 10, menu.menuFrame().maxY() - 15});
    EXPECT_EQ(log.back(), "performed cutSelector:");
}

TEST_F(OverlaysFixture, SegmentedControlChangesItsValueOnlyByTouch) {
    auto segments = View::create<SegmentedControl>(std::vector<std::string>{"Page", "Notebook"});
    segments->setFrame(Rect(10, 10, 300, 40));
    window->addSubview(segments);
    std::vector<int> changes;
    segments->addAction(
        [&](Control& c) { changes.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
        ControlEventValueChanged);
    // Setting the index in code sends no value-changed event.
    segments->setSelectedSegmentIndex(0);
    EXPECT_TRUE(changes.empty());
    // The control spans x 10 to 310 with two segments: 250 hits "Notebook" and 50 hits "Page".
    // Tapping the already selected segment sends nothing, so only two events arrive.
    fingers.tap({250, 30});
    fingers.tap({250, 30}); // already selected
    fingers.tap({50, 30});
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);

    // A momentary control reports the tapped segment and then keeps no selection.
    segments->setMomentary(true);
    changes.clear();
    fingers.tap({50, 30});
    EXPECT_EQ(changes, (std::vector<int>{0}));
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // An index past the two segments leaves no segment selected.
    segments->setSelectedSegmentIndex(7);
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(OverlaysFixture, SwitchFlipsOnATapAndSnapsAfterADrag) {
    auto toggle = View::create<Switch>(Rect(100, 100, 10, 10));
    window->addSubview(toggle);
    // The 10 by 10 frame was replaced with the switch's fixed size.
    EXPECT_EQ(toggle->frame().size, Switch::kSize);
    std::vector<bool> changes;
    toggle->addAction([&](Control& c) { changes.push_back(static_cast<Switch&>(c).isOn()); },
                      ControlEventValueChanged);
    // Changes made in code, animated or not, send no value-changed event.
    toggle->setOn(true, true);
    toggle->setOn(false, false);
    EXPECT_TRUE(changes.empty());

    // A tap anywhere on the switch flips it, and the thumb then slides for kSlideDuration.
    fingers.tap({120, 110});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(window->isAnimating()) << "the thumb slides";
    env.advance(Switch::kSlideDuration);
    EXPECT_DOUBLE_EQ(toggle->thumbPosition(), 1);

    struct Case {
        double toX;
        bool on;
    };
    // Each drag starts at x 140; where the finger ends decides the state, and an event is sent
    // only when the state changes: off, still off, on, still on gives three events.
    const Case drags[] = {
        {110, false}, // dragged past half to the off side
        {115, false}, // further off: no change
        {170, true},
        {165, true},
    };
    for (const auto& d : drags) {
        fingers.drag({140, 113}, {d.toX, 113});
        env.advance(Switch::kSlideDuration);
        EXPECT_EQ(toggle->isOn(), d.on);
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

// Renders a screen with a popover, an alert, the edit menu and the value
// controls; with SCRIBORA_UI_SNAPSHOT_DIR set it is kept as overlays.png.
TEST_F(OverlaysFixture, OverlaysRender) {
    // Gives the scene a light backdrop, so the dark popover frame and the menu bar stand out in
    // the checks below.
    below->setBackgroundColor(Color::fromRGBA(0.85, 0.87, 0.9));
    auto segments = View::create<SegmentedControl>(std::vector<std::string>{"Image", "PDF"});
    segments->setFrame(Rect(10, 10, 280, 40));
    segments->setSelectedSegmentIndex(1);
    auto content = View::create(Rect(0, 0, 300, 120));
    content->setBackgroundColor(Color::white());
    content->addSubview(segments);
    auto toggle = View::create<Switch>(Rect(20, 70, 0, 0));
    toggle->setOn(true);
    content->addSubview(toggle);
    auto popover = Popover::create(content);
    // Anchored near the top left, clear of the menu target and the centered alert, so each pixel
    // checked below lies on the overlay it tests.
    popover->presentFromRect(Rect(60, 40, 44, 30), below, PopoverArrowDirectionUp, false);

    auto layer = View::create<ActionView>(
        Rect(0, 0, 768, 1024), std::set<std::string>{"cutSelector:", "duplicateSelector:", "deleteSelector:"},
        &log);
    below->addSubview(layer);
    // The menu shows only for a first responder that accepts its actions; this one accepts all
    // three.
    ASSERT_TRUE(layer->becomeFirstResponder());
    auto& menu = MenuController::shared();
    menu.setMenuItems(
        {{"Cut", "cutSelector:"}, {"Duplicate", "duplicateSelector:"}, {"Delete", "deleteSelector:"}});
    menu.setTargetRect(Rect(450, 300, 200, 120), layer);
    menu.setMenuVisible(true, false);
    auto alert =
        View::create<AlertView>("Error", "Could not authenticate", "Cancel", std::vector<std::string>{"OK"});
    alert->show();
    // The alert must finish appearing before the frame is rendered.
    env.advance(AlertView::kShowDuration);

    BitmapContext frame(window->bounds().size, 1);
    window->renderFrame(frame);
    const QImage& image = frame.qimage();
    Rect pop = popover->popoverFrame();
    // Lightness under 60 marks a dark pixel, which the popover frame and the menu bar are expected
    // to be.
    auto dark = [&](Point p) { return image.pixelColor(int(p.x), int(p.y)).lightness() < 60; };
    EXPECT_TRUE(dark({pop.minX() + 4, pop.maxY() - 4})) << "the popover's frame";
    EXPECT_TRUE(dark({menu.menuFrame().minX() + 3, menu.menuFrame().minY() + 20})) << "the menu bar";
    Rect box = alert->convertRectToView(alert->bounds(), nullptr);
    QColor inAlert = image.pixelColor(int(box.minX() + 8), int(box.midY()));
    // A pixel eight points inside the alert's left edge, halfway down, must be clearly more blue
    // than red.
    EXPECT_GT(inAlert.blue(), inAlert.red() + 20) << "the alert's blue box";
    // The image is written only when the variable is set; the checks above run either way.
    if (const char* dir = std::getenv("SCRIBORA_UI_SNAPSHOT_DIR")) {
        image.save(QString::fromStdString(std::string(dir) + "/overlays.png"));
    }
    // The fixture's destructor closes the popover and the menu but not the alert, so the alert is
    // dismissed here to keep it from staying the visible alert for later tests.
    alert->dismissWithClickedButtonIndex(0, false);
}
