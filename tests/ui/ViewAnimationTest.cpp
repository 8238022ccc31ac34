/*
 * Exercises view animation against a test environment whose clock the tests advance by hand. Each
 * fixture puts one 100 × 100 view, centred at (50,50), in a 768 × 1024 window. It also collects
 * completion flags in the order they arrive. The tests check that model values change at once
 * while presentation values follow the curve, and when completions fire and with which flag. The
 * destructor switches animations back on, because setAnimationsEnabled is static and would
 * otherwise carry into later tests.
 */
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;

namespace {

struct AnimationFixture : ::testing::Test {
    TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    std::shared_ptr<View> view = View::create(Rect(0, 0, 100, 100));
    std::vector<bool> completions;

    AnimationFixture() { window->addSubview(view); }
    ~AnimationFixture() override { View::setAnimationsEnabled(true); }

    // Each completion appends its finished flag, so the vector shows both how many fired and
    // whether each ran to its end.
    AnimationCompletion record() {
        return [this](bool finished) { completions.push_back(finished); };
    }
};

} // namespace

TEST_F(AnimationFixture, ModelValuesChangeAtOnceAndThePresentationFollowsTheCurve) {
    View::animate(
        0.5, 0, {.curve = AnimationCurve::Linear},
        [&] {
            view->setAlpha(0);
            view->setCenter({150, 50});
        },
        record());
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->center(), (Point{150, 50}));
    EXPECT_DOUBLE_EQ(view->presentation().alpha, 1);
    // Linear over 0.5 s, 0.125 s is a quarter of the way: alpha is 1 − 0.25 = 0.75 and center.x is
    // 50 + 0.25 × 100 = 75.
    env.advance(0.125);
    EXPECT_DOUBLE_EQ(view->presentation().alpha, 0.75);
    EXPECT_DOUBLE_EQ(view->presentation().center.x, 75);
    // 0.125 + 0.374 = 0.499 s, just short of the end; the next 0.001 reaches exactly 0.5 s and
    // fires the one completion.
    env.advance(0.374);
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(view->hasAnimations());
    env.advance(0.001);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(view->hasAnimations());
    EXPECT_DOUBLE_EQ(view->presentation().alpha, 0);
    env.advance(5);
    EXPECT_EQ(completions.size(), 1u); // once only
}

TEST_F(AnimationFixture, EaseInOutIsSlowAtBothEndsAndSymmetric) {
    View::animate(1.0, [&] { view->setAlpha(0); });
    env.advance(0.1);
    // The default curve: early is how far alpha has fallen after a tenth of the time. At 0.5 s it
    // must be half way, and at 0.9 s the alpha still left must equal early, which is the symmetry
    // being checked.
    double early = 1 - view->presentation().alpha;
    env.advance(0.4);
    EXPECT_NEAR(view->presentation().alpha, 0.5, 1e-9);
    env.advance(0.4);
    double late = view->presentation().alpha;
    EXPECT_LT(early, 0.1);
    EXPECT_NEAR(early, late, 1e-9);
}

TEST_F(AnimationFixture, DelayHoldsTheOldValueAndPostponesTheCompletion) {
    View::animate(
        0.5, 1.0, {.curve = AnimationCurve::Linear}, [&] { view->setFrame(Rect(100, 0, 200, 100)); },
        record());
    // Still inside the 1.0 s delay, the presentation shows the old frame (0,0,100,100), not the
    // new center (200,50).
    env.advance(0.9);
    EXPECT_EQ(view->presentation().center, (Point{50, 50}));
    EXPECT_EQ(view->presentation().bounds.size, (Size{100, 100}));
    // 1.25 s is 0.25 s into the 0.5 s animation, half way, so the width is 100 + 0.5 × 100 = 150.
    env.advance(0.35);
    EXPECT_DOUBLE_EQ(view->presentation().bounds.size.width, 150);
    // 1.499 s; the completion needs the full 1.0 s delay plus 0.5 s duration.
    env.advance(0.249);
    EXPECT_TRUE(completions.empty());
    env.advance(0.001);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(AnimationFixture, ASupersedingAnimationStartsWhereTheViewIsShownAndTheFirstReportsUnfinished) {
    std::vector<std::string> order;
    View::animate(
        1.0, 0, {.curve = AnimationCurve::Linear}, [&] { view->setAlpha(0); },
        [&](bool f) { order.push_back(f ? "first:finished" : "first:cut"); });
    env.advance(0.5);
    View::animate(
        1.0, 0, {.curve = AnimationCurve::Linear}, [&] { view->setAlpha(1); },
        [&](bool f) { order.push_back(f ? "second:finished" : "second:cut"); });
    // The second animation begins from the shown 0.5, not from the model value 0, so nothing
    // jumps.
    EXPECT_DOUBLE_EQ(view->presentation().alpha, 0.5);
    // The cut-off completion is delivered later, not inside animate, so pending work is drained
    // before checking.
    env.runUntilIdle();
    EXPECT_EQ(order, std::vector<std::string>{"first:cut"});
    env.advance(0.5);
    // From 0.5 to 1 over 1 s linear, half way gives 0.75.
    EXPECT_DOUBLE_EQ(view->presentation().alpha, 0.75);
    env.advance(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"first:cut", "second:finished"}));
}

TEST_F(AnimationFixture, LeavingTheWindowOrAnUnanimatedChangeEndsAnimationsUnfinished) {
    View::animate(
        1.0, [&] { view->setAlpha(0); }, record());
    // Removal ends the animation at once with finished false, and the presentation snaps to the
    // model alpha 0.
    view->removeFromSuperview();
    env.runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_DOUBLE_EQ(view->presentation().alpha, 0);

    window->addSubview(view);
    View::animate(
        1.0,
        [&] {
            view->setCenter({10, 10});
        },
        record());
    view->setCenter({10, 10}); // the same value (layout code does this): keeps running
    env.runUntilIdle();
    EXPECT_EQ(completions.size(), 1u);
    // A different value set outside any animation block ends the running animation unfinished.
    view->setCenter({20, 20});
    env.runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{false, false}));
    EXPECT_EQ(view->presentation().center, (Point{20, 20}));
}

TEST_F(AnimationFixture, SwitchedOffAnimationsApplyAtOnceAndStillComplete) {
    View::setAnimationsEnabled(false);
    View::animate(
        0.5, [&] { view->setAlpha(0.25); }, record());
    EXPECT_DOUBLE_EQ(view->presentation().alpha, 0.25);
    EXPECT_TRUE(completions.empty()); // on the next turn, as the platform does
    env.runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_FALSE(window->isAnimating());

    View::setAnimationsEnabled(true);
    // Inside performWithoutAnimation the animate call applies at once, even with animations
    // switched on.
    View::performWithoutAnimation([&] { View::animate(0.5, [&] { view->setAlpha(1); }); });
    EXPECT_DOUBLE_EQ(view->presentation().alpha, 1);
}

TEST_F(AnimationFixture, BeginCommitBlocksUseTheDefaultDurationAndTheirStopHandler) {
    View::beginAnimations();
    View::setAnimationDidStop(record());
    view->setTransform(AffineTransform::scale(2, 2));
    View::commitAnimations();
    // The block used no explicit duration; 0.2 s is the default: nothing at 0.19, completion at
    // 0.2.
    env.advance(0.19);
    EXPECT_TRUE(completions.empty());
    env.advance(0.01);
    EXPECT_EQ(completions, std::vector<bool>{true});

    // The stop handler may also be set after the changes.
    View::beginAnimations();
    view->setAlpha(0.5);
    View::setAnimationDidStop(record());
    View::commitAnimations();
    env.advance(0.2);
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(AnimationFixture, AutoresizedSubviewsAnimateWithTheirSuperview) {
    auto child = View::create(Rect(0, 0, 100, 100));
    child->setAutoresizingMask(AutoresizingFlexibleSize);
    view->addSubview(child);
    // The child's model frame follows the parent at once, while its presentation follows the
    // parent's curve: at half time 100 + 0.5 × 200 = 200.
    View::animate(1.0, 0, {.curve = AnimationCurve::Linear}, [&] { view->setFrame(Rect(0, 0, 300, 100)); });
    EXPECT_EQ(child->frame().size.width, 300);
    env.advance(0.5);
    EXPECT_DOUBLE_EQ(child->presentation().bounds.size.width, 200);
}

TEST_F(AnimationFixture, TheWindowAsksForDisplayOnChangeAndWhileAnimating) {
    int requests = 0;
    window->setDisplayRequestHandler([&] { ++requests; });
    auto paint = [&] {
        BitmapContext frame(window->bounds().size);
        window->renderFrame(frame);
    };
    paint();
    EXPECT_FALSE(window->needsDisplay());
    // Two changes before a paint give only one display request; the request stays pending until
    // the window renders.
    view->setAlpha(0.5);
    view->setAlpha(0.6);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(window->needsDisplay());
    paint();
    EXPECT_FALSE(window->needsDisplay());

    View::animate(0.5, [&] { view->setAlpha(1); });
    // While an animation runs, painting a frame still leaves the window needing display, so frames
    // keep being asked for until it ends.
    paint();
    EXPECT_TRUE(window->isAnimating());
    EXPECT_TRUE(window->needsDisplay());
    env.advance(0.5);
    paint();
    EXPECT_FALSE(window->needsDisplay());
}

TEST_F(AnimationFixture, AnimatingViewsTakeNoTouchesUnlessAllowed) {
    View::animate(0.5, [&] { view->setCenter({60, 60}); });
    // (50,50) is inside the view in both model and presentation, yet hit testing passes over the
    // animating view to the window.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), window);
    env.advance(0.5);
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), view);
    // allowUserInteraction keeps the view hittable while its animation runs.
    View::animate(0.5, 0, {.allowUserInteraction = true}, [&] { view->setCenter({50, 50}); });
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), view);
}
