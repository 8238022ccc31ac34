/*
 * Tests the on-screen keyboard in a 768 by 1024 window that holds a text view and a text field.
 * The fixture records every will/did show/hide notification along with its begin frame, end frame
 * and duration, so that tests can check the order and geometry of what is posted. Key taps go
 * through a TouchSimulator that turns key frames into window points and advances the test clock,
 * so typing exercises hit testing as well as key handling. Frames are checked both in the screen's
 * portrait coordinates, as posted, and in the window.
 */
#include "platform/ui/Keyboard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;

namespace {

// One observed notification, with the two frames and the duration taken from its user info.
struct Posted {
    std::string name;
    Rect begin;
    Rect end;
    double duration;
};

struct KeyboardFixture : ::testing::Test {
    TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<TextView> textView = View::create<TextView>(Rect(50, 50, 400, 200));
    std::shared_ptr<TextField> field = View::create<TextField>(Rect(50, 300, 300, 31));
    // Passes the clock to the simulator, so touches that need time, such as holding a key, move
    // the same test clock.
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::vector<Posted> posted;
    std::vector<ObserverToken> tokens;

    KeyboardFixture() {
        window->makeKeyAndVisible();
        window->addSubview(textView);
        window->addSubview(field);
        // Registers one recorder per notification name; any of the four may arrive, and all of
        // them append to posted in arrival order.
        for (const char* name : {Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                                 Keyboard::kWillHideNotification, Keyboard::kDidHideNotification}) {
            tokens.push_back(
                NotificationCenter::defaultCenter().addObserverForName(name, [this](const Notification& n) {
                    const auto& info = n.object;
                    // Each of the three keys is dereferenced or converted without a check, so
                    // these notifications are expected to always carry begin, end and duration.
                    posted.push_back({n.name,
                                      *info.objectForKey(Keyboard::kFrameBeginUserInfoKey).value<Rect>(),
                                      *info.objectForKey(Keyboard::kFrameEndUserInfoKey).value<Rect>(),
                                      info.objectForKey(Keyboard::kAnimationDurationUserInfoKey).asNumber()});
                }));
        }
    }

    // Only the notification names, in order, for comparing sequences.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : posted) {
            out.push_back(p.name);
        }
        return out;
    }

    std::shared_ptr<KeyboardView> keys() const { return window->keyboard()->keysView(); }

    // Taps the key in window coordinates, as a finger would.
    void tapKey(KeyboardView::KeyKind kind, const std::string& label = {}) {
        // Asks the keys view where the key is; an empty result means no such key on the current
        // plane.
        auto frame = keys()->frameOfKey(kind, label);
        // ASSERT in a void helper only returns from the helper, so the test carries on after a
        // missing key, with the failure recorded.
        ASSERT_TRUE(frame) << label;
        // Taps at the key's center, converted to window coordinates, so the window's hit testing
        // must route the touch back to the keys.
        fingers.tap(keys()->convertPointToView(frame->center(), nullptr));
    }
    // Taps each byte as a one-character label, so it only fits single-byte letters.
    void type(const std::string& letters) {
        for (char c : letters) {
            tapKey(KeyboardView::KeyKind::Character, std::string(1, c));
        }
    }
};

// A gray, full-width bar used as an input accessory; only its height matters to the tests.
std::shared_ptr<View> bar(double height) {
    auto view = View::create(Rect(0, 0, 768, height));
    view->setBackgroundColor(Color::fromWhite(0.3));
    return view;
}

} // namespace

TEST_F(KeyboardFixture, ShowsAndHidesWithTheKitsNotificationsAndFrames) {
    struct Case {
        InterfaceOrientation orientation;
        // The screen's portrait coordinates turn with it: in LandscapeLeft the keyboard slides in
        // from x 768 to x 768 - 391 = 377, and in LandscapeRight it slides from x -391 to x 0.
        Rect down, up; // in the screen's portrait coordinates
        Rect inWindow;
    };
    // Heights are the keys plus the 39-point accessory: 264 + 39 = 303 in portrait, so y = 1024 -
    // 303 = 721; in landscape 352 + 39 = 391, so y = 768 - 391 = 377 in the window.
    const Case cases[] = {
        {InterfaceOrientation::Portrait, Rect(0, 1024, 768, 303), Rect(0, 721, 768, 303),
         Rect(0, 721, 768, 303)},
        {InterfaceOrientation::LandscapeLeft, Rect(768, 0, 391, 1024), Rect(377, 0, 391, 1024),
         Rect(0, 377, 1024, 391)},
        {InterfaceOrientation::LandscapeRight, Rect(-391, 0, 391, 1024), Rect(0, 0, 391, 1024),
         Rect(0, 377, 1024, 391)},
    };
    textView->setInputAccessoryView(bar(39));
    for (const auto& c : cases) {
        posted.clear();
        window->setInterfaceOrientation(c.orientation);
        ASSERT_TRUE(textView->becomeFirstResponder());
        // willShow is posted right away, when first-responder status is taken.
        ASSERT_EQ(names(), (std::vector<std::string>{Keyboard::kWillShowNotification}));
        // At 0.24 s only willShow has come; didShow is posted at the end of the 0.25 s animation.
        env.advance(0.24);
        EXPECT_EQ(posted.size(), 1u);
        env.advance(0.01);
        auto keyboard = window->keyboard();
        EXPECT_EQ(keyboard->containerView()->frame(), c.inWindow);
        EXPECT_EQ(keyboard->containerView()->superview(), window);
        // The accessory sits at the top of the keyboard container and spans the window's current
        // width.
        EXPECT_EQ(textView->inputAccessoryView()->frame(), Rect(0, 0, c.inWindow.size.width, 39));
        textView->resignFirstResponder();
        env.advance(0.25);
        const std::vector<std::string> order{Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                                             Keyboard::kWillHideNotification, Keyboard::kDidHideNotification};
        ASSERT_EQ(names(), order);
        for (int i : {0, 1}) {
            // Show notifications go from down to up, and hide notifications go from up to down;
            // only the show pair's duration is checked here.
            EXPECT_EQ(posted[i].begin, c.down);
            EXPECT_EQ(posted[i].end, c.up);
            EXPECT_EQ(posted[i + 2].begin, c.up);
            EXPECT_EQ(posted[i + 2].end, c.down);
            EXPECT_EQ(posted[i].duration, 0.25);
        }
        // Once hidden, the container is taken out of the window, not just made invisible.
        EXPECT_EQ(keyboard->containerView()->superview(), nullptr);
    }
    // Without an accessory, the keys alone.
    posted.clear();
    window->setInterfaceOrientation(InterfaceOrientation::Portrait);
    textView->setInputAccessoryView(nullptr);
    textView->becomeFirstResponder();
    // Without an accessory the frame is just the 264-point keys: y = 1024 - 264 = 760.
    EXPECT_EQ(posted.at(0).end, Rect(0, 1024 - 264, 768, 264));
}

TEST_F(KeyboardFixture, MovingBetweenInputsKeepsTheKeyboardUp) {
    textView->becomeFirstResponder();
    env.advance(0.3);
    posted.clear();
    // Another input becoming first responder while the keyboard is up posts no hide and no show.
    field->becomeFirstResponder();
    env.advance(0.3);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(window->keyboard()->isVisible());

    // A different accessory view re-lays the keyboard: shown again, never hidden.
    textView->setInputAccessoryView(bar(39));
    textView->becomeFirstResponder();
    env.advance(0.3);
    ASSERT_EQ(names(),
              (std::vector<std::string>{Keyboard::kWillShowNotification, Keyboard::kDidShowNotification}));
    // The begin frame is the accessory-less keyboard still showing for the field, 1024 - 264 =
    // 760; the end frame includes the 39-point bar.
    EXPECT_EQ(posted[0].begin, Rect(0, 760, 768, 264));
    EXPECT_EQ(posted[0].end, Rect(0, 721, 768, 303));

    // The accessory swapped while editing comes up at once too.
    posted.clear();
    textView->setInputAccessoryView(bar(50));
    // Posted with no clock advance; 264 + 50 = 314 high, so it starts at 1024 - 314 = 710.
    EXPECT_EQ(posted.at(0).end, Rect(0, 710, 768, 314));
}

TEST_F(KeyboardFixture, RotatingTakesTheKeyboardDownAndUpAgainInTheNewShape) {
    textView->becomeFirstResponder();
    env.advance(0.3);
    posted.clear();
    // Turning with the keyboard up posts a full hide and then a show, while the text view stays
    // first responder.
    window->setInterfaceOrientation(InterfaceOrientation::LandscapeLeft);
    env.advance(0.3);
    ASSERT_EQ(names(),
              (std::vector<std::string>{Keyboard::kWillHideNotification, Keyboard::kDidHideNotification,
                                        Keyboard::kWillShowNotification, Keyboard::kDidShowNotification}));
    // In portrait screen coordinates the landscape keyboard's width is its 352-point height, since
    // no accessory is set.
    EXPECT_EQ(posted[2].begin.size.width, 352);
    EXPECT_EQ(window->keyboard()->containerView()->frame(), Rect(0, 768 - 352, 1024, 352));
    EXPECT_TRUE(textView->isFirstResponder());
}

TEST_F(KeyboardFixture, KeysTypeIntoTheFirstResponderByTouch) {
    textView->becomeFirstResponder();
    env.advance(0.3);
    // Builds the text step by step: "hi", shift makes only the next letter upper case ("A", then
    // "b"), a space, "7" from the numbers plane, "€" from the symbols plane, a newline from
    // Return, back to letters, then "z", which Delete removes.
    type("hi");
    tapKey(KeyboardView::KeyKind::Shift);
    tapKey(KeyboardView::KeyKind::Character, "A");
    type("b"); // shift lasts one letter
    tapKey(KeyboardView::KeyKind::Space);
    tapKey(KeyboardView::KeyKind::Numbers);
    tapKey(KeyboardView::KeyKind::Character, "7");
    tapKey(KeyboardView::KeyKind::Symbols);
    tapKey(KeyboardView::KeyKind::Character, "€");
    tapKey(KeyboardView::KeyKind::Return);
    tapKey(KeyboardView::KeyKind::Letters);
    type("z");
    tapKey(KeyboardView::KeyKind::Delete);
    EXPECT_EQ(textView->text(), "hiAb 7€\n");

    // Fast typing: the second finger lands before the first lifts.
    textView->setText("");
    auto at = [&](const char* label) {
        return keys()->convertPointToView(
            keys()->frameOfKey(KeyboardView::KeyKind::Character, label)->center(), nullptr);
    };
    // Two fingers down before either lifts: each letter is typed in the order its finger came
    // down, and neither is lost.
    int first = fingers.down(at("o"));
    int second = fingers.down(at("n"));
    fingers.up(first);
    fingers.up(second);
    EXPECT_EQ(textView->text(), "on");

    // Delete repeats while held: once at once, again after 0.5 s, then every 0.1 s.
    textView->setText("abcdefghij");
    // Holding Delete: one character at once; the first repeat at 0.5 s; then one every 0.1 s, so
    // 0.2 s more removes two: "abcdefghij" becomes "abcdef".
    auto frame = *keys()->frameOfKey(KeyboardView::KeyKind::Delete);
    int finger = fingers.down(keys()->convertPointToView(frame.center(), nullptr));
    EXPECT_EQ(textView->text(), "abcdefghi");
    env.advance(0.49);
    EXPECT_EQ(textView->text(), "abcdefghi");
    env.advance(0.01);
    EXPECT_EQ(textView->text(), "abcdefgh");
    env.advance(0.2);
    EXPECT_EQ(textView->text(), "abcdef");
    fingers.up(finger);
    // After the finger lifts, a full second passes with no further deletions.
    env.advance(1);
    EXPECT_EQ(textView->text(), "abcdef");

    // The hide key gives up the first responder and the keyboard goes.
    tapKey(KeyboardView::KeyKind::Hide);
    EXPECT_FALSE(textView->isFirstResponder());
    env.advance(0.3);
    EXPECT_EQ(names().back(), Keyboard::kDidHideNotification);
}

TEST_F(KeyboardFixture, TheKeyboardTakesTouchesOverTheViewsBehindIt) {
    // A plain view covering the bottom of the window, added before the keyboard, so the keyboard
    // must be layered above it.
    window->addSubview(View::create(Rect(0, 600, 768, 424)));
    textView->becomeFirstResponder();
    env.advance(0.3);
    // (10, 1000) lies inside both the covering view and the keyboard; the keys win.
    EXPECT_EQ(window->hitTest({10, 1000}, nullptr), keys());
}
