/*
 * Tests HostWindow, which turns Qt events sent to it into the platform's touches, gestures, key
 * presses, text input and rotations on its root Window. The fixture builds a 768×1024 root holding
 * a full-size multitouch RecordingView page, wraps the root in a HostWindow, and sends synthetic
 * Qt events straight to it with QCoreApplication::sendEvent, so each one is handled before the
 * call returns. The page's log and the root's active touch count show what each event became.
 * Because Control-R turns the shared Device, the fixture puts it back to portrait when each test
 * ends.
 */
#include "app/HostWindow.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ControllerTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;
using ui_test::RecordingView;

namespace {

struct HostFixture : ::testing::Test {
    TestEnvironment env;
    std::vector<std::string> log;
    std::shared_ptr<Window> root = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<RecordingView> page = View::create<RecordingView>(Rect(0, 0, 768, 1024), "page", &log);
    std::unique_ptr<HostWindow> host;

    HostFixture() {
        // Lets a two-finger touch reach the page as one began with count 2.
        page->setMultipleTouchEnabled(true);
        root->addSubview(page);
        // The host is built only after the page is in the root.
        host = std::make_unique<HostWindow>(root, 1);
    }
    ~HostFixture() override {
        // Control-R turns the process-wide device; putting it back keeps later tests upright.
        if (Device::currentDevice().orientation() != DeviceOrientation::Portrait) {
            Device::currentDevice().setOrientation(DeviceOrientation::Portrait);
        }
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button) {
        // A release carries no held buttons, as Qt's own release events do.
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(host.get(), &event);
    }
};

} // namespace

TEST_F(HostFixture, TheMouseIsOneFinger) {
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {120, 100}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {140, 100}, Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"page:began:1", "page:moved:1", "page:ended:1"}));
    EXPECT_EQ(root->activeTouchCount(), 0u);
}

TEST_F(HostFixture, APressAfterALostReleaseIsATapOfItsOwn) {
    // The first click's release never came (another window took it): the
    // next click still taps, after the stale touch is cancelled.
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    // A second press arrives with no release in between.
    mouse(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {300, 300}, Qt::LeftButton);
    EXPECT_EQ(log,
              (std::vector<std::string>{"page:began:1", "page:cancelled:1", "page:began:1", "page:ended:1"}));
    EXPECT_EQ(root->activeTouchCount(), 0u);
}

TEST_F(HostFixture, RightDragIsATwoFingerPan) {
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->setMinimumNumberOfTouches(2);
    Point translation;
    pan->addAction([&](GestureRecognizer&) { translation = pan->translationInView(page); });
    page->addGestureRecognizer(pan);
    mouse(QEvent::MouseButtonPress, {300, 300}, Qt::RightButton);
    // Ten moves of 10 points each, from 290 up to 200, give a translation of (0, −100).
    for (int y = 290; y >= 200; y -= 10) {
        mouse(QEvent::MouseMove, {300, double(y)}, Qt::RightButton);
    }
    mouse(QEvent::MouseButtonRelease, {300, 200}, Qt::RightButton);
    EXPECT_EQ(log.front(), "page:began:2");
    EXPECT_EQ(translation, (Point{0, -100}));
    EXPECT_EQ(root->activeTouchCount(), 0u);
}

TEST_F(HostFixture, ControlWheelPinchesAboutThePointerUntilTheWheelRests) {
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    double scale = 1;
    pinch->addAction([&](GestureRecognizer&) { scale = pinch->scale(); });
    page->addGestureRecognizer(pinch);
    for (int i = 0; i < 3; ++i) {
        // Each notch of 120 with Control held scales by 1.1, so three notches give 1.331.
        QWheelEvent wheel({384, 512}, {384, 512}, {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(host.get(), &wheel);
    }
    EXPECT_NEAR(scale, 1.1 * 1.1 * 1.1, 1e-9);
    // The clock is never advanced, so the wheel has not rested and the two synthetic fingers stay
    // down.
    EXPECT_EQ(root->activeTouchCount(), 2u); // still pinching until the wheel has rested
}

TEST_F(HostFixture, ControlRTurnsTheDeviceAndTheWindow) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    QCoreApplication::sendEvent(host.get(), &key);
    EXPECT_EQ(Device::currentDevice().orientation(), DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(root->bounds().size, (Size{1024, 768}));
    EXPECT_EQ(host->size(), QSize(1024, 768));
}

TEST_F(HostFixture, KeysAndInputMethodTextReachTheFirstResponder) {
    auto field = View::create<TextView>(Rect(0, 0, 300, 100));
    page->addSubview(field);
    root->makeKeyAndVisible();
    ASSERT_TRUE(field->becomeFirstResponder());
    // Sends one key press, with the text Qt would carry for that key.
    auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(host.get(), &event);
    };
    press(Qt::Key_A, Qt::NoModifier, "a");
    press(Qt::Key_B, Qt::NoModifier, "b");
    QInputMethodEvent compose;
    compose.setCommitString("é");
    QCoreApplication::sendEvent(host.get(), &compose);
    // After "abé" the caret is at 3, and two Shift-Lefts select the range {1, 2}, "bé". Copy, End
    // and paste give "abébé"; Backspace gives "abéb"; Return adds the newline.
    press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(field->selectedRange(), (TextRange{1, 2}));
    press(Qt::Key_C, Qt::ControlModifier, "\x03");
    press(Qt::Key_End);
    press(Qt::Key_V, Qt::ControlModifier, "\x16");
    press(Qt::Key_Backspace);
    press(Qt::Key_Return);
    EXPECT_EQ(field->text(), "abéb\n");
    // Keys other than Control-R leave the device as it was.
    EXPECT_EQ(Device::currentDevice().orientation(), DeviceOrientation::Portrait);
}

TEST_F(HostFixture, ControlRTurnsTheInterfaceThroughTheRootController) {
    auto screen = std::make_shared<ui_test::RecordingController>("R", &log);
    auto nav = NavigationController::create(screen);
    nav->setNavigationBarHidden(true);
    root->setRootViewController(nav);
    // Drops the load and appearance lines, so only the rotation calls are compared.
    log.clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
    QCoreApplication::sendEvent(host.get(), &key);
    // should, then willRotate with its 0.4 s duration from portrait, then willAnimate already
    // reporting landscapeLeft. didRotate comes only after the 0.4 s passes.
    EXPECT_EQ(log, (std::vector<std::string>{"R:should landscapeLeft",
                                             "R:willRotate landscapeLeft 0.4 from portrait",
                                             "R:willAnimate landscapeLeft 0.4 now landscapeLeft"}));
    env.advance(0.4);
    EXPECT_EQ(log.back(), "R:didRotate from portrait");
    EXPECT_EQ(host->size(), QSize(1024, 768));
    EXPECT_EQ(screen->view()->bounds().size, (Size{1024, 768})); // no status bar shown

    // A controller that stays upright keeps the window as it is.
    screen->refused = {InterfaceOrientation::PortraitUpsideDown};
    log.clear();
    QCoreApplication::sendEvent(host.get(), &key);
    EXPECT_EQ(log, (std::vector<std::string>{"R:should upsideDown"}));
    EXPECT_EQ(host->size(), QSize(1024, 768));
}
