/*
 * Checks how a window routes touches: hit testing, the responder chain, tap counts, coordinate
 * conversion, exclusive and multi-touch views, and the pinch, pan, tap, long-press and swipe
 * recognisers, including failure requirements, simultaneous recognition, delayed delivery and
 * delegate vetoes. The fixture shares one log between recording views and recognisers. View
 * entries look like "name:phase:touch count" and recogniser entries look like "name:state". Each
 * test drives fingers through the touch simulator, which advances the test clock. It then compares
 * the log's order, often after collapsed() has merged repeated entries such as many moves.
 */
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;
using ui_test::RecordingView;

namespace {

// Turns a recogniser state into the word used in the log; "?" is returned only for a value outside
// the six listed states.
const char* stateName(GestureRecognizer::State s) {
    switch (s) {
    case GestureRecognizer::State::Possible:
        return "possible";
    case GestureRecognizer::State::Began:
        return "began";
    case GestureRecognizer::State::Changed:
        return "changed";
    case GestureRecognizer::State::Ended:
        return "ended";
    case GestureRecognizer::State::Cancelled:
        return "cancelled";
    case GestureRecognizer::State::Failed:
        return "failed";
    }
    return "?";
}

struct TouchFixture : ::testing::Test {
    TestEnvironment env;
    std::vector<std::string> log;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};

    // Creates a recording view that writes to the shared log and adds it to parent. In the first
    // test, with handles false, each phase is logged by the child and then by its parent.
    std::shared_ptr<RecordingView> addView(const std::shared_ptr<View>& parent, const Rect& frame,
                                           const std::string& name, bool handles = true) {
        auto v = View::create<RecordingView>(frame, name, &log, handles);
        parent->addSubview(v);
        return v;
    }

    // Logs each action of the recogniser as "<name>:<state>".
    template <typename R>
    std::shared_ptr<R> addRecognizer(const std::shared_ptr<View>& view, const std::string& name) {
        auto r = std::make_shared<R>();
        r->addAction(
            [this, name](GestureRecognizer& g) { log.push_back(name + ":" + stateName(g.state())); });
        view->addGestureRecognizer(r);
        return r;
    }

    // The log without consecutive repeats of the same entry.
    std::vector<std::string> collapsed() const {
        std::vector<std::string> out;
        for (const auto& s : log) {
            if (out.empty() || out.back() != s) {
                out.push_back(s);
            }
        }
        return out;
    }
};

} // namespace

TEST_F(TouchFixture, ATouchGoesToTheHitViewAndUnhandledTouchesClimbTheResponderChain) {
    auto outer = addView(window, Rect(0, 0, 400, 400), "outer");
    auto inner = addView(outer, Rect(100, 100, 100, 100), "inner", /*handles=*/false);
    fingers.stroke({{150, 150}, {160, 160}});
    EXPECT_EQ(log, (std::vector<std::string>{"inner:began:1", "outer:began:1", "inner:moved:1",
                                             "outer:moved:1", "inner:ended:1", "outer:ended:1"}));
    log.clear();
    // The touch stays with its view even when it leaves the view's bounds.
    fingers.stroke({{150, 150}, {350, 350}});
    EXPECT_EQ(log.back(), "outer:ended:1");
    EXPECT_EQ(log.front(), "inner:began:1");
    // No touches remain tracked after the stroke ends.
    EXPECT_EQ(window->activeTouchCount(), 0u);
}

TEST_F(TouchFixture, TouchesCarryLocationsInAnyViewAndCountTaps) {
    auto view = addView(window, Rect(100, 100, 100, 100), "v");
    view->setTransform(AffineTransform::scale(2, 2)); // covers 50..250
    std::vector<std::shared_ptr<Touch>> seen;
    struct Spy : View {
        std::vector<std::shared_ptr<Touch>>* seen;
        // Spy covers the whole window and is added after view, so it is frontmost and every tap is
        // delivered to it.
        explicit Spy(std::vector<std::shared_ptr<Touch>>* s) : View(Rect(0, 0, 768, 1024)), seen(s) {}
        void touchesBegan(const TouchSet& t, const Event&) override { seen->push_back(t.anyObject()); }
    };
    auto spy = View::create<Spy>(&seen);
    window->addSubview(spy);
    fingers.tap({150, 150}, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->tapCount(), 1);
    EXPECT_EQ(seen[1]->tapCount(), 2);
    // (150, 150) is the centre of the scaled view, and in the view's own 100 by 100 space that
    // centre is (50, 50).
    EXPECT_EQ(seen[1]->locationInView(view), (Point{50, 50}));
    EXPECT_EQ(seen[1]->locationInView(nullptr), (Point{150, 150}));
    // The stored Touch reports Ended after the tap, so touchesBegan receives an object that keeps
    // being updated.
    EXPECT_EQ(seen[1]->phase(), TouchPhase::Ended);
    env.advance(1);
    fingers.tap({150, 150});
    // After a one-second gap the tap count starts again at 1.
    EXPECT_EQ(seen[2]->tapCount(), 1);
}

TEST_F(TouchFixture, ExclusiveAndSingleTouchViewsRefuseSecondFingers) {
    auto left = addView(window, Rect(0, 0, 100, 100), "left");
    auto right = addView(window, Rect(200, 0, 100, 100), "right");
    left->setExclusiveTouch(true);
    // Finger b is refused because the exclusive view left is tracking a. Finger c is refused
    // because left does not accept multiple touches, so only a is logged.
    int a = fingers.down({50, 50});
    int b = fingers.down({250, 50}); // another view while an exclusive one is tracking
    int c = fingers.down({60, 60});  // a second finger on a single-touch view
    fingers.up({a, b, c});
    EXPECT_EQ(log, (std::vector<std::string>{"left:began:1", "left:ended:1"}));

    log.clear();
    left->setMultipleTouchEnabled(true);
    left->setExclusiveTouch(false);
    // With multiple touch on, both fingers arrive together as one began with two touches.
    fingers.down({{50, 50}, {60, 60}});
    fingers.liftAll();
    EXPECT_EQ(log, (std::vector<std::string>{"left:began:2", "left:ended:2"}));
}

TEST_F(TouchFixture, PinchRecognisesScaleAndCancelsTheViewsTouches) {
    auto page = addView(window, Rect(0, 0, 768, 960), "page");
    page->setMultipleTouchEnabled(true);
    auto pinch = addRecognizer<PinchGestureRecognizer>(page, "pinch");
    double lastScale = 0;
    pinch->addAction([&](GestureRecognizer&) { lastScale = pinch->scale(); });
    // The spread goes from 200 to 100 over 20 steps without lifting, so the last scale is 100 /
    // 200 = 0.5 and the velocity is negative.
    fingers.pinch({384, 480}, 200, 100, 20, /*lift=*/false);
    EXPECT_DOUBLE_EQ(lastScale, 0.5);
    EXPECT_LT(pinch->velocity(), 0);
    fingers.liftAll();
    // The page sees the fingers until the pinch begins, then gets a cancel.
    EXPECT_EQ(collapsed(), (std::vector<std::string>{"page:began:2", "page:moved:2", "page:cancelled:2",
                                                     "pinch:began", "pinch:changed", "pinch:ended"}))
        << "the view sees the fingers until the pinch takes them";
    EXPECT_EQ(pinch->state(), GestureRecognizer::State::Possible); // reset once the fingers lifted

    // A small wobble stays below the threshold: the view keeps its touches.
    log.clear();
    // Going from 200 to 204 is a scale of 1.02, too small to begin a pinch, so the page ends its
    // touches normally.
    fingers.pinch({384, 480}, 200, 204, 2);
    EXPECT_EQ(collapsed(), (std::vector<std::string>{"page:began:2", "page:moved:2", "page:ended:2"}));
}

TEST_F(TouchFixture, PinchGoesOnWithoutAJumpWhenOneOfThreeFingersLifts) {
    auto page = addView(window, Rect(0, 0, 768, 960), "page");
    page->setMultipleTouchEnabled(true);
    auto pinch = addRecognizer<PinchGestureRecognizer>(page, "pinch");
    std::vector<double> scales;
    pinch->addAction([&](GestureRecognizer&) { scales.push_back(pinch->scale()); });
    // The fingers start 100 apart and each of the five steps moves them 20 further apart, ending
    // 200 apart with scale 2.
    auto ids = fingers.down({{300, 400}, {400, 400}});
    for (int i = 1; i <= 5; ++i) {
        fingers.step();
        fingers.move(ids, {{300.0 - 10 * i, 400}, {400.0 + 10 * i, 400}}); // 100 to 200 apart
    }
    ASSERT_DOUBLE_EQ(scales.back(), 2);
    int palm = fingers.down({350, 700}); // a third finger rests on the page
    fingers.step();
    fingers.up({ids[0]});
    fingers.step();
    // After the lift the remaining pair is (450, 400) and (350, 700), about 316 points apart.
    // Measuring that against the original 100 would jump the scale to about 3.16, but the
    // expectation is that it stays at 2.
    fingers.move({ids[1], palm}, {{450, 400}, {350, 700}}); // the remaining pair has not moved
    EXPECT_DOUBLE_EQ(scales.back(), 2);
    EXPECT_EQ(pinch->state(), GestureRecognizer::State::Changed);
    fingers.liftAll();
}

TEST_F(TouchFixture, TwoFingerPanLeavesOneFingerStrokesToTheViewAndTranslatesInTheViewsSpace) {
    auto page = addView(window, Rect(0, 0, 768, 960), "page");
    page->setMultipleTouchEnabled(true);
    auto pan = addRecognizer<PanGestureRecognizer>(page, "pan");
    // With exactly two touches required, the one-finger drag is not recognised and the page
    // receives the whole stroke.
    pan->setMinimumNumberOfTouches(2);
    pan->setMaximumNumberOfTouches(2);

    fingers.drag({100, 100}, {300, 100});
    EXPECT_EQ(collapsed(), (std::vector<std::string>{"page:began:1", "page:moved:1", "page:ended:1"}));

    log.clear();
    page->setTransform(AffineTransform::scale(2, 2));
    Point translation;
    pan->addAction([&](GestureRecognizer&) { translation = pan->translationInView(page); });
    // The two fingers move by (100, -40) in window points over 20 steps without lifting.
    fingers.pan({{300, 300}, {400, 300}}, {100, -40}, 20, /*lift=*/false);
    // Under the 2x scale the window motion (100, -40) becomes (50, -20) in the page's space.
    EXPECT_NEAR(translation.x, 50, 1e-9); // window points halved in the scaled view
    EXPECT_NEAR(translation.y, -20, 1e-9);
    EXPECT_GT(pan->velocityInView(nullptr).x, 0);
    // Resetting the translation makes later readings start from zero.
    pan->setTranslation({0, 0}, page);
    EXPECT_EQ(pan->translationInView(page), (Point{0, 0}));
    fingers.liftAll();
    EXPECT_EQ(collapsed(), (std::vector<std::string>{"page:began:2", "page:moved:2", "page:cancelled:2",
                                                     "pan:began", "pan:changed", "pan:ended"}));
}

TEST_F(TouchFixture, PinchAndPanOnOneViewExcludeEachOtherUnlessTheDelegateAllows) {
    auto page = addView(window, Rect(0, 0, 768, 960), "page");
    page->setMultipleTouchEnabled(true);
    auto pinch = addRecognizer<PinchGestureRecognizer>(page, "pinch");
    auto pan = addRecognizer<PanGestureRecognizer>(page, "pan");
    pan->setMinimumNumberOfTouches(2);
    // Without a delegate allowing it, only the pinch begins and the two-finger pan never does.
    fingers.pinch({384, 480}, 100, 300, 10);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pan:began"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pinch:began"), 1);

    struct Both : GestureRecognizerDelegate {
        bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                GestureRecognizer&) override {
            return true;
        }
    };
    auto both = std::make_shared<Both>();
    // The delegate is set on the pinch only, and that is enough for both recognisers to begin.
    pinch->setDelegate(both);
    log.clear();
    // Spreading while moving: both recognise.
    auto ids = fingers.down({{300, 480}, {400, 480}});
    for (int i = 1; i <= 10; ++i) {
        fingers.step();
        // Each step spreads the fingers by 10 and moves both down by 10, so the gesture both
        // spreads and moves.
        fingers.move(ids, {{300.0 - 5 * i, 480.0 + 10 * i}, {400.0 + 5 * i, 480.0 + 10 * i}});
    }
    fingers.up(ids);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pan:began"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pinch:began"), 1);
}

TEST_F(TouchFixture, TapTurnsTheViewsEndIntoACancelAndADoubleTapHoldsTheSingleBack) {
    auto view = addView(window, Rect(0, 0, 300, 300), "view");
    auto tap = addRecognizer<TapGestureRecognizer>(view, "tap");
    fingers.tap({50, 50});
    // When the tap recognises, the view's touch ends with a cancel instead of an end.
    EXPECT_EQ(log, (std::vector<std::string>{"view:began:1", "view:cancelled:1", "tap:ended"}));

    log.clear();
    auto doubleTap = addRecognizer<TapGestureRecognizer>(view, "double");
    doubleTap->setNumberOfTapsRequired(2);
    // The single tap must wait until the double tap fails before it can recognise.
    tap->requireGestureRecognizerToFail(doubleTap);
    // Both taps reach the view and are then cancelled together with a count of 2. Only the double
    // tap is logged, because it succeeded and the single tap cannot.
    fingers.tap({50, 50}, 2);
    // The first tap's end was held back; recognising cancels both taps.
    EXPECT_EQ(log,
              (std::vector<std::string>{"view:began:1", "view:began:1", "view:cancelled:2", "double:ended"}));

    // A single tap is recognised only once the double tap has given up.
    log.clear();
    // The one-second gap keeps this tap from counting as a second tap.
    env.advance(1);
    fingers.tap({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"view:began:1"}));
    // Just before the maximum tap interval the double tap has not failed yet, so nothing more is
    // logged. Just after it, the double tap fails and the single tap cancels the view's touch and
    // ends.
    env.advance(TapGestureRecognizer::kMaximumTapInterval - 0.01);
    EXPECT_EQ(log.size(), 1u);
    env.advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"view:began:1", "view:cancelled:1", "tap:ended"}));
}

TEST_F(TouchFixture, LongPressBeginsAfterItsDurationOnTheRunLoopClock) {
    auto view = addView(window, Rect(0, 0, 300, 300), "view");
    auto press = addRecognizer<LongPressGestureRecognizer>(view, "press");
    int f = fingers.down({50, 50});
    // The press begins between 0.49 and 0.5 seconds after the finger lands, as the clock advances
    // with no touch events.
    env.advance(0.49);
    EXPECT_EQ(press->state(), GestureRecognizer::State::Possible);
    env.advance(0.01);
    EXPECT_EQ(press->state(), GestureRecognizer::State::Began);
    // Once the press has begun, moving 30 points yields a changed state, not a failure.
    fingers.move(f, {80, 80});
    fingers.up(f);
    EXPECT_EQ(log, (std::vector<std::string>{"view:began:1", "view:cancelled:1", "press:began",
                                             "press:changed", "press:ended"}));

    // Moving away first fails it.
    log.clear();
    f = fingers.down({50, 50});
    // Moving 30 points before the duration ends fails the press, and the view gets its whole
    // touch.
    fingers.move(f, {80, 50});
    env.advance(1);
    fingers.up(f);
    EXPECT_EQ(log, (std::vector<std::string>{"view:began:1", "view:moved:1", "view:ended:1"}));

    // With two fingers required, the first may tremble before the second lands.
    log.clear();
    press->setNumberOfTouchesRequired(2);
    view->setMultipleTouchEnabled(true);
    f = fingers.down({50, 50});
    // A move of about 2 points before the second finger lands does not fail a press that needs two
    // touches; it begins 0.5 s after the second finger.
    fingers.move(f, {52, 51});
    int g = fingers.down({150, 50});
    env.advance(0.5);
    EXPECT_EQ(press->state(), GestureRecognizer::State::Began);
    fingers.up({f, g});
}

TEST_F(TouchFixture, SwipeRecognisesOnlyItsDirection) {
    auto view = addView(window, Rect(0, 0, 768, 1024), "view");
    auto swipe = addRecognizer<SwipeGestureRecognizer>(view, "swipe");
    swipe->setDirection(SwipeDirectionLeft);
    // A 100-point leftward drag with 10 points of vertical drift over 5 steps matches the left
    // direction.
    fingers.drag({400, 400}, {300, 410}, 5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "swipe:ended"), 1);
    log.clear();
    // A rightward drag is not recognised, and the view's touch ends normally.
    fingers.drag({300, 400}, {400, 400}, 5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "swipe:ended"), 0);
    EXPECT_EQ(log.back(), "view:ended:1");
}

TEST_F(TouchFixture, DelaysTouchesBeganHoldsTheViewBackUntilTheRecogniserFails) {
    auto view = addView(window, Rect(0, 0, 300, 300), "view");
    auto pan = addRecognizer<PanGestureRecognizer>(view, "pan");
    pan->setDelaysTouchesBegan(true);
    int f = fingers.down({50, 50});
    // While the pan may still recognise, the view is not told the touch began.
    EXPECT_TRUE(log.empty());
    fingers.up(f); // the pan fails: the view gets the whole touch late
    EXPECT_EQ(log, (std::vector<std::string>{"view:began:1", "view:ended:1"}));
    log.clear();
    fingers.drag({50, 50}, {150, 50}, 5);
    // A drag the pan recognises never reaches the view at all.
    EXPECT_EQ(collapsed(), (std::vector<std::string>{"pan:began", "pan:changed", "pan:ended"}));
}

TEST_F(TouchFixture, DelegateCanRefuseTouchesAndBeginnings) {
    auto view = addView(window, Rect(0, 0, 300, 300), "view");
    auto tap = addRecognizer<TapGestureRecognizer>(view, "tap");
    struct Picky : GestureRecognizerDelegate {
        bool receive = true, begin = true;
        bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    };
    auto picky = std::make_shared<Picky>();
    tap->setDelegate(picky);
    // With begin false the tap may not begin, so the view's touch ends normally.
    picky->begin = false;
    fingers.tap({50, 50});
    picky->begin = true;
    // With receive false the recogniser never gets the touch. The one-second gap keeps the second
    // tap from counting as a double tap, and the log shows no tap entries for either refusal.
    picky->receive = false;
    env.advance(1);
    fingers.tap({50, 50});
    EXPECT_EQ(log,
              (std::vector<std::string>{"view:began:1", "view:ended:1", "view:began:1", "view:ended:1"}));
}
