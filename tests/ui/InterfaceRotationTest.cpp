/*
 * Tests how a window turns its interface when the device orientation changes. It checks the order
 * and arguments of the rotation callbacks, their timing on the test clock, the frames views end
 * in, refusals by the deciding controller, and the status bar's effect on layout. Each test builds
 * a Rotation, which puts a recording controller inside a navigation controller whose bar is hidden
 * and adds a strip that follows the width. turnDevice is the only way a test turns anything: it
 * sets the device orientation and then asks the window to follow it.
 */
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;
using ui_test::RecordingController;
using Log = std::vector<std::string>;

namespace {

// Built fresh for each case, so every turn starts from portrait with an empty log and the clock at
// its start.
struct Rotation {
    TestEnvironment env;
    Log log;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<RecordingController> root = std::make_shared<RecordingController>("R", &log);
    std::shared_ptr<NavigationController> nav = NavigationController::create(root);
    std::shared_ptr<View> strip = View::create<View>(Rect(0, 0, 768, 44)); // follows the width

    // The status bar is shown so that layouts lose its 20 points at the top, and the log is
    // cleared last so setup calls never appear in the expectations.
    Rotation() {
        window->makeKeyAndVisible();
        StatusBar::sharedStatusBar()->setStatusBarHidden(false);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        strip->setAutoresizingMask(AutoresizingFlexibleWidth);
        root->view()->addSubview(strip);
        log.clear();
    }
    // The status bar and the device are reached through static accessors, not fixture members, so
    // their state is put back here or it would carry into the next test.
    ~Rotation() {
        StatusBar::sharedStatusBar()->setStatusBarHidden(true);
        Device::currentDevice().setOrientation(DeviceOrientation::Portrait);
    }

    // The device orientation alone changes nothing; followDeviceOrientation is what starts the
    // controller's should/will/did sequence.
    void turnDevice(DeviceOrientation o) {
        Device::currentDevice().setOrientation(o);
        window->followDeviceOrientation();
    }
};

// Lets TEST_F tests use Rotation's members directly, while the table-driven test builds its own
// Rotation for each case.
struct RotationFixture : ::testing::Test, Rotation {};

struct TurnCase {
    DeviceOrientation to;
    double duration;
    Rect frame; // of the root controller's view, in the window
    const char* name;
};

} // namespace

// Portrait frame minus the 20-point status bar: turned to landscape the window is 1024 by 768, so
// the root view sits at y 20 with height 768 - 20 = 748.
TEST(InterfaceRotation, CallsComeInOrderWithTheKitsDurationsAndEndInTheNewFrames) {
    const TurnCase cases[] = {
        {DeviceOrientation::LandscapeLeft, 0.4, Rect(0, 20, 1024, 748), "landscapeLeft"},
        {DeviceOrientation::LandscapeRight, 0.4, Rect(0, 20, 1024, 748), "landscapeRight"},
        {DeviceOrientation::PortraitUpsideDown, 0.8, Rect(0, 20, 768, 1004), "upsideDown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rotation r;
        char seconds[8];
        // Formats the duration the way the log prints it, so 0.4 becomes "0.4" inside the expected
        // strings.
        std::snprintf(seconds, sizeof seconds, "%.1f", c.duration);
        const std::string to = c.name;
        r.turnDevice(c.to);
        EXPECT_EQ(r.log, (Log{"R:should " + to, "R:willRotate " + to + " " + seconds + " from portrait",
                              "R:willAnimate " + to + " " + seconds + " now " + to}));
        // Stopping 0.01 short of the duration shows that didRotate only comes once the whole
        // animation has run.
        r.env.advance(c.duration - 0.01);
        EXPECT_EQ(r.log.size(), 3u);
        r.env.advance(0.01);
        EXPECT_EQ(r.log.back(), "R:didRotate from portrait");
        EXPECT_EQ(r.root->view()->convertRectToView(r.root->view()->bounds(), nullptr), c.frame);
        // The strip only has a flexible width, so its width ends equal to the root view's new
        // width.
        EXPECT_EQ(r.strip->frame().size.width, c.frame.width());
        EXPECT_EQ(StatusBar::sharedStatusBar()->frame(), Rect(0, 0, c.frame.width(), 20));
        // The controller and the window must agree on the interface orientation once the turn is
        // done.
        EXPECT_EQ(r.root->interfaceOrientation(), r.window->interfaceOrientation());
    }
}

// The box's frame moves from x 0 to x 900, so its center goes from 50 to 950, and at 0.2 s into a
// 0.4 s turn it must lie strictly between the two.
TEST_F(RotationFixture, TheRelayoutAnimatesAndSoDoFrameChangesMadeInWillAnimate) {
    auto box = View::create<View>(Rect(0, 100, 100, 100));
    root->view()->addSubview(box);
    root->onWillAnimate = [&] { box->setFrame(Rect(900, 100, 100, 100)); };
    turnDevice(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(window->bounds().size, (Size{1024, 768})); // the window's coordinates turn at once
    env.advance(0.2);
    const double width = strip->presentation().bounds.width();
    // Halfway through, the strip's presented width lies between the portrait 768 and the landscape
    // 1024, which shows the relayout is animated and not applied in one jump.
    EXPECT_GT(width, 768);
    EXPECT_LT(width, 1024);
    const double x = box->presentation().center.x;
    EXPECT_GT(x, 50);
    EXPECT_LT(x, 950);
    env.advance(0.2);
    // After 0.4 s in total the animation has ended, and the frame set in willAnimate is the one
    // that is shown.
    EXPECT_EQ(box->presentation().center.x, 950);
    EXPECT_FALSE(window->isAnimating());
}

TEST_F(RotationFixture, ARefusedOrientationChangesNothing) {
    // Refusing LandscapeLeft makes the "should" call answer no, so the log must hold nothing
    // beyond that question.
    root->refused = {InterfaceOrientation::LandscapeLeft};
    turnDevice(DeviceOrientation::LandscapeLeft);
    env.advance(1);
    EXPECT_EQ(log, (Log{"R:should landscapeLeft"}));
    EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->bounds().size, (Size{768, 1024}));
    // Layout stays portrait: 1024 - 20 = 1004 below the status bar.
    EXPECT_EQ(nav->view()->frame(), Rect(0, 20, 768, 1004));
    // Face up says nothing about the interface: not even asked.
    log.clear();
    turnDevice(DeviceOrientation::FaceUp);
    EXPECT_TRUE(log.empty());
}

// While a modal is presented it alone is asked, so a refusal by the modal blocks the turn even
// though the root would accept it.
TEST_F(RotationFixture, APresentedControllerDecidesAndTurnsWithTheRoot) {
    auto modal = std::make_shared<RecordingController>("M", &log);
    root->presentModalViewController(modal, false);
    modal->refused = {InterfaceOrientation::LandscapeLeft};
    log.clear();
    turnDevice(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(log, (Log{"M:should landscapeLeft"}));

    modal->refused.clear();
    log.clear();
    turnDevice(DeviceOrientation::PortraitUpsideDown);
    // Turning to landscape while the upside-down turn is still running; advancing 1.2 s covers 0.8
    // + 0.4, so both turns can finish.
    turnDevice(DeviceOrientation::LandscapeRight); // a second turn while the first runs
    env.advance(1.2);
    EXPECT_EQ(modal->view()->frame(), Rect(0, 20, 1024, 748));
    // The root was turned along with the modal, so once the modal is dismissed the navigation view
    // already has the landscape frame.
    modal->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(nav->view()->frame(), Rect(0, 20, 1024, 748));
    // Each controller gets exactly one didRotate, and each names the orientation that controller
    // was last in: the root left portrait once, and the modal's own turn is reported as coming
    // from upside down.
    EXPECT_EQ(std::count(log.begin(), log.end(), "R:didRotate from portrait"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "M:didRotate from upsideDown"), 1);
}

// Hiding the bar gives back the top 20 points, and showing it again takes them away; the layout
// changes at once, with no clock advance.
TEST_F(RotationFixture, HidingTheStatusBarGivesTheScreenTheWholeWindow) {
    StatusBar::sharedStatusBar()->setStatusBarHidden(true);
    EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 768, 1024));
    StatusBar::sharedStatusBar()->setStatusBarHidden(false);
    EXPECT_EQ(nav->view()->frame(), Rect(0, 20, 768, 1004));
}
