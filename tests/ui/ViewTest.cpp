/*
 * Exercises the view tree through its public calls: subview order and reparenting, ownership
 * through shared pointers, window move hooks and tag search, the geometry that ties frame, bounds,
 * center and transform together, point conversion, hit testing, autoresizing, deferred layout,
 * first-responder hand-over and back links made during construction. Tests that need a window or a
 * run loop first create a TestEnvironment, whose runUntilIdle drives deferred work such as layout.
 * Tables of cases run under SCOPED_TRACE, so a failure names its case.
 */
#include "platform/ui/View.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace platform;
using testing_support::TestEnvironment;

namespace {

// Conversions through transforms pick up rounding, so coordinates are compared within 1e-9 rather
// than exactly.
void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

} // namespace

TEST(ViewTreeTest, SubviewOrderingAndOwnership) {
    auto root = View::create(Rect(0, 0, 100, 100));
    auto a = View::create(), b = View::create(), c = View::create(), d = View::create();
    root->addSubview(a);
    root->addSubview(b);
    // With [a, b] present, c goes directly below a and d directly above it, giving [c, a, d, b].
    root->insertSubviewBelow(c, a);
    root->insertSubviewAbove(d, a);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, d, b}));
    // Front is the end of the list and back is its start, so c moves last and b moves first: [b,
    // a, d, c].
    root->bringSubviewToFront(c);
    root->sendSubviewToBack(b);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, a, d, c}));
    // Inserting a view that is already a subview moves it: c leaves the end and lands at index 1.
    root->insertSubview(c, 1);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, c, a, d}));
    root->addSubview(b); // re-adding a subview brings it to the front
    EXPECT_EQ(root->subviews().back(), b);

    // Moving a view to another superview takes it out of the first.
    auto other = View::create();
    other->addSubview(a);
    EXPECT_EQ(a->superview(), other);
    // root held four subviews; a moved out, leaving three.
    EXPECT_EQ(root->subviews().size(), 3u);

    // The tree owns its subviews; the back link does not keep a parent alive.
    std::weak_ptr<View> weakParent = other;
    // Only the local pointer owned other, so resetting it destroys other, while a survives through
    // its own local pointer.
    other.reset();
    EXPECT_TRUE(weakParent.expired());
    EXPECT_EQ(a->superview(), nullptr);

    // c is root's child, so putting root under c would make a loop; adding a view to itself is
    // refused the same way.
    EXPECT_THROW(c->addSubview(root), std::invalid_argument);
    EXPECT_THROW(root->addSubview(root), std::invalid_argument);
}

TEST(ViewTreeTest, ViewWithTagSearchesDepthFirstAndMoveHooksSeeTheWindow) {
    struct Hooked : View {
        std::vector<std::string>* log;
        explicit Hooked(std::vector<std::string>* l) : log(l) {}
        // The hook gets the window being entered, or null when leaving one.
        void willMoveToWindow(Window* w) override { log->push_back(w ? "willMove:window" : "willMove:none"); }
        // By the time this runs, window() already reflects the move.
        void didMoveToWindow() override { log->push_back(window() ? "didMove:window" : "didMove:none"); }
    };
    TestEnvironment env;
    std::vector<std::string> log;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    auto container = View::create(Rect(0, 0, 10, 10));
    auto hooked = View::create<Hooked>(&log);
    hooked->setTag(7);
    container->addSubview(hooked);
    // container is in no window yet, so adding hooked under it changes no window and fires no
    // hook.
    EXPECT_TRUE(log.empty());
    window->addSubview(container);
    container->removeFromSuperview();
    // Hooks reach the descendant hooked when its ancestor container enters or leaves the window,
    // each time will before did.
    EXPECT_EQ(log, (std::vector<std::string>{"willMove:window", "didMove:window", "willMove:none",
                                             "didMove:none"}));
    // The tag is found on a subview, not on container itself; a tag nobody carries gives null.
    EXPECT_EQ(container->viewWithTag(7), hooked);
    EXPECT_EQ(container->viewWithTag(8), nullptr);
}

TEST(ViewGeometryTest, FrameFollowsCenterBoundsAndTransformAboutTheCentre) {
    auto view = View::create(Rect(10, 20, 100, 50));
    // The center is the frame origin plus half its size: (10 + 50, 20 + 25).
    EXPECT_EQ(view->center(), (Point{60, 45}));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
    view->setTransform(AffineTransform::scale(2, 2));
    // Scaling by 2 about the centre (60, 45) gives a 200 × 100 frame whose origin is (60 - 100, 45
    // - 50).
    EXPECT_EQ(view->frame(), Rect(-40, -5, 200, 100));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50)); // the transform leaves the bounds alone
    // Setting a frame under a scale keeps the scale and sizes the bounds to match.
    view->setFrame(Rect(0, 0, 300, 100));
    // Under the scale of 2, a 300 × 100 frame needs bounds of 300 / 2 by 100 / 2.
    EXPECT_EQ(view->bounds().size, (Size{150, 50}));
    EXPECT_EQ(view->frame(), Rect(0, 0, 300, 100));
    // The rotation replaces the scale, so the 150 × 50 bounds turned a quarter turn give a 50 ×
    // 150 frame; cos(pi / 2) is not exactly zero, hence the tolerance.
    view->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    Rect rotated = view->frame();
    EXPECT_NEAR(rotated.width(), 50, 1e-9);
    EXPECT_NEAR(rotated.height(), 150, 1e-9);
}

TEST(ViewGeometryTest, ConvertsPointsBetweenViewsThroughTransformsAndBoundsOrigins) {
    auto root = View::create(Rect(0, 0, 400, 400));
    auto scaled = View::create(Rect(100, 100, 100, 100));
    scaled->setTransform(AffineTransform::scale(2, 2)); // frame (50, 50, 200, 200)
    auto inner = View::create(Rect(10, 10, 20, 20));
    auto scrolled = View::create(Rect(0, 200, 100, 100));
    scrolled->setBounds(Rect(0, 50, 100, 100)); // content scrolled up by 50
    root->addSubview(scaled);
    scaled->addSubview(inner);
    root->addSubview(scrolled);

    // inner's origin is 10 units into scaled, whose bounds start at its frame origin (50, 50) and
    // are doubled: 50 + 2 × 10 = 70.
    expectNear(inner->convertPointToView({0, 0}, root.get()), {70, 70});
    // The conversion runs backwards just as well, whichever of the two views makes the call.
    expectNear(root->convertPointToView({70, 70}, inner.get()), {0, 0});
    expectNear(inner->convertPointFromView({70, 70}, root.get()), {0, 0});
    // scrolled's bounds start at y 50, so its point (0, 50) sits at its frame's top-left corner
    // (0, 200).
    expectNear(scrolled->convertPointToView({0, 50}, root.get()), {0, 200});
    // From root's (70, 70), subtract scrolled's frame origin (0, 200) and add its bounds origin
    // (0, 50): (70, -80).
    expectNear(inner->convertPointToView({0, 0}, scrolled.get()), {70, -80});
    // With no target view the result matches root's coordinates here: 50 + 2 × (10 + 5) = 80.
    expectNear(inner->convertPointToView({5, 5}, nullptr), {80, 80});
    // A 20 × 20 rect doubled by the scale covers 40 × 40, starting where inner's origin lands.
    Rect r = inner->convertRectToView(Rect(0, 0, 20, 20), root.get());
    EXPECT_EQ(r, Rect(70, 70, 40, 40));
    EXPECT_EQ(root->convertRectFromView(Rect(0, 0, 20, 20), inner.get()), Rect(70, 70, 40, 40));
}

// Hit testing: which view a touch at a window point reaches.
TEST(ViewHitTestTest, FollowsThePlatformsRules) {
    // Each case sets up the parent and child and names the view a touch at point should reach.
    struct Case {
        const char* name;
        std::function<void(View& parent, View& child)> setup;
        Point point;
        const char* expected; // "child", "parent", "root" or ""
    };
    // Alpha 0.009 is skipped and 0.011 is hit. A hidden or non-interactive parent takes its whole
    // subtree out, so the touch falls through to the window.
    const Case cases[] = {
        {"inside the child", [](View&, View&) {}, {60, 60}, "child"},
        {"outside the child", [](View&, View&) {}, {20, 20}, "parent"},
        {"hidden child", [](View&, View& c) { c.setHidden(true); }, {60, 60}, "parent"},
        {"transparent child", [](View&, View& c) { c.setAlpha(0.009); }, {60, 60}, "parent"},
        {"nearly transparent child", [](View&, View& c) { c.setAlpha(0.011); }, {60, 60}, "child"},
        {"child without interaction",
         [](View&, View& c) { c.setUserInteractionEnabled(false); },
         {60, 60},
         "parent"},
        {"parent without interaction",
         [](View& p, View&) { p.setUserInteractionEnabled(false); },
         {60, 60},
         "root"},
        {"hidden parent", [](View& p, View&) { p.setHidden(true); }, {60, 60}, "root"},
        // The child reaches outside its parent (not clipped); touches there miss it.
        {"outside an ancestor's bounds",
         [](View&, View& c) { c.setFrame(Rect(50, 50, 200, 200)); },
         {150, 150},
         "root"},
        {"inside both", [](View&, View& c) { c.setFrame(Rect(50, 50, 200, 200)); }, {90, 90}, "child"},
        // Scaled by 2 about its centre (70, 70): the child covers 50..90.
        {"through a scale",
         [](View&, View& c) { c.setTransform(AffineTransform::scale(2, 2)); },
         {52, 52},
         "child"},
        {"beside a scaled child",
         [](View&, View& c) { c.setTransform(AffineTransform::scale(2, 2)); },
         {48, 48},
         "parent"},
        {"through a rotation",
         [](View&, View& c) {
             // A 60 × 20 frame centred at (70, 70) turned a quarter turn covers x 60..80 and y
             // 40..100, so (70, 45) is inside and (45, 70) is not.
             c.setFrame(Rect(40, 60, 60, 20)); // centre (70, 70); rotated it stands upright
             c.setTransform(AffineTransform::rotation(std::numbers::pi / 2));
         },
         {70, 45},
         "child"},
        {"beside a rotated child",
         [](View&, View& c) {
             c.setFrame(Rect(40, 60, 60, 20));
             c.setTransform(AffineTransform::rotation(std::numbers::pi / 2));
         },
         {45, 70},
         "parent"},
    };
    // Each case builds a fresh environment, window, parent and child, so no setup leaks into the
    // next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment env;
        auto window = Window::create(Rect(0, 0, 300, 300));
        auto parent = View::create(Rect(0, 0, 100, 100));
        auto child = View::create(Rect(60, 60, 20, 20));
        child->setFrame(Rect(60, 60, 20, 20));
        window->addSubview(parent);
        parent->addSubview(child);
        child->setTransform(AffineTransform());
        child->setFrame(Rect(60, 60, 20, 20));
        c.setup(*parent, *child);
        // The point is in window coordinates, and the touch argument is null.
        auto hit = window->hitTest(c.point, nullptr);
        // Any other result, including null, maps to "" and fails the comparison.
        std::string got = hit == child ? "child" : hit == parent ? "parent" : hit == window ? "root" : "";
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ViewAutoresizingTest, SharesTheSuperviewsChangeAmongFlexibleParts) {
    struct Case {
        const char* name;
        unsigned mask;
        Rect expected; // child (100, 100, 200, 100) in 400 × 400, which becomes 600 × 300
    };
    // The parent grows by 200 in width and shrinks by 100 in height; the child starts with margins
    // of 100 left, 100 right, 100 top and 200 bottom.
    const Case cases[] = {
        {"none", AutoresizingNone, Rect(100, 100, 200, 100)},
        {"flexible width", AutoresizingFlexibleWidth, Rect(100, 100, 400, 100)},
        {"flexible height", AutoresizingFlexibleHeight, Rect(100, 100, 200, 0)},
        {"flexible left", AutoresizingFlexibleLeftMargin, Rect(300, 100, 200, 100)},
        {"flexible right", AutoresizingFlexibleRightMargin, Rect(100, 100, 200, 100)},
        {"flexible top", AutoresizingFlexibleTopMargin, Rect(100, 0, 200, 100)},
        // Margins 100 and 100 share +200: the view stays centred.
        {"flexible side margins", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin,
         Rect(200, 100, 200, 100)},
        // Top 100 and bottom 200 share -100 in that proportion.
        {"all margins", AutoresizingFlexibleMargins, Rect(200, 100 - 100.0 / 3, 200, 100)},
        // Left 100, width 200: +200 shared 1:2.
        {"left and width", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth,
         Rect(100 + 200.0 / 3, 100, 200 + 400.0 / 3, 100)},
        {"size", AutoresizingFlexibleSize, Rect(100, 100, 400, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = View::create(Rect(0, 0, 400, 400));
        auto child = View::create(Rect(100, 100, 200, 100));
        // The mask is set before the parent resizes; the parent's setFrame is what drives the
        // autoresizing.
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 600, 300));
        Rect f = child->frame();
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9);
    }
}

// A page drawn as a 192 × 240 thumbnail and grown back: a box wider than the
// thumbnail overhangs it meanwhile, one exactly as high as the thumbnail has
// no margin left there, and each must come back to where it was.
TEST(ViewAutoresizingTest, ShrinkingBelowAViewAndGrowingBackPutsItBack) {
    const struct {
        Rect start;
        unsigned mask;
    } cases[] = {
        {Rect(100, 236, 400, 200), AutoresizingFlexibleMargins},
        {Rect(300, 500, 400, 200), AutoresizingFlexibleMargins},
        {Rect(0, 0, 768, 100), AutoresizingFlexibleMargins},
        {Rect(224, 666, 320, 240), AutoresizingFlexibleMargins},
        {Rect(500, 100, 192, 240), AutoresizingFlexibleMargins},
        // Its height shrinks to nothing on the way.
        {Rect(20, 20, 728, 900), AutoresizingFlexibleSize},
    };
    for (const auto& c : cases) {
        // The starting rect names the case.
        SCOPED_TRACE(testing::PrintToString(c.start));
        auto page = View::create(Rect(0, 0, 768, 960));
        auto box = View::create(c.start);
        box->setAutoresizingMask(c.mask);
        page->addSubview(box);
        // The page shrinks to a quarter and then doubles twice; each case expects the box back
        // within 1e-6.
        page->setFrame(Rect(40, 120, 192, 240));
        page->setFrame(Rect(0, 44, 384, 480));
        page->setFrame(Rect(0, 44, 768, 960));
        EXPECT_NEAR(box->frame().origin.x, c.start.origin.x, 1e-6);
        EXPECT_NEAR(box->frame().origin.y, c.start.origin.y, 1e-6);
        EXPECT_NEAR(box->frame().size.width, c.start.size.width, 1e-6);
        EXPECT_NEAR(box->frame().size.height, c.start.size.height, 1e-6);
    }
}

// Once placed anew, a view is resized from its new place.
TEST(ViewAutoresizingTest, AViewMovedBetweenResizesIsResizedFromWhereItWasPut) {
    auto page = View::create(Rect(0, 0, 768, 960));
    auto box = View::create(Rect(224, 666, 320, 240));
    box->setAutoresizingMask(AutoresizingFlexibleMargins);
    page->addSubview(box);
    // After the page halves, the box is placed anew, and the next grow must use margins measured
    // from that place.
    page->setFrame(Rect(0, 0, 384, 480));
    box->setFrame(Rect(10, 20, 320, 240));
    page->setFrame(Rect(0, 0, 768, 960));
    // Margins 10 and 54, 20 and 220, share +384 and +480.
    EXPECT_NEAR(box->frame().origin.x, 10 + 384 * 10.0 / 64, 1e-6);
    // Left 10, right 384 - 10 - 320 = 54: x gains 384 × 10 / 64, giving 70. Top 20, bottom 480 -
    // 20 - 240 = 220: y gains 480 × 20 / 240, giving 60.
    EXPECT_NEAR(box->frame().origin.y, 20 + 480 * 20.0 / 240, 1e-6);
    // The center (400, 500) puts the 320 × 240 box at origin (240, 380).
    box->setCenter(Point{400, 500});
    box->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    page->setFrame(Rect(0, 0, 668, 960));
    // With only the left margin flexible, the whole -100 of width comes off x: 240 - 100 = 140,
    // and y stays 380.
    EXPECT_EQ(box->frame(), Rect(140, 380, 320, 240));
}

TEST(ViewAutoresizingTest, ResizesGrandchildrenAndCanBeSwitchedOff) {
    auto parent = View::create(Rect(0, 0, 100, 100));
    auto child = View::create(Rect(0, 0, 100, 100));
    auto grandchild = View::create(Rect(10, 10, 80, 80));
    child->setAutoresizingMask(AutoresizingFlexibleSize);
    grandchild->setAutoresizingMask(AutoresizingFlexibleSize);
    parent->addSubview(child);
    child->addSubview(grandchild);
    // Changing the parent's bounds resizes too: the child grows by 100 in width and passes the
    // change on, so the grandchild goes from 80 to 180.
    parent->setBounds(Rect(0, 0, 200, 100));
    EXPECT_EQ(grandchild->frame(), Rect(10, 10, 180, 80));
    child->setAutoresizesSubviews(false);
    parent->setBounds(Rect(0, 0, 300, 100));
    // The child still follows its own parent, but with autoresizesSubviews off it no longer passes
    // the change on to the grandchild.
    EXPECT_EQ(child->frame().size.width, 300);
    EXPECT_EQ(grandchild->frame(), Rect(10, 10, 180, 80));
}

TEST(ViewLayoutTest, LayoutRunsOnTheNextTurnAfterABoundsChange) {
    struct Laid : View {
        int count = 0;
        using View::View;
        void layoutSubviews() override { ++count; }
    };
    TestEnvironment env;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    auto view = View::create<Laid>(Rect(0, 0, 100, 100));
    window->addSubview(view);
    // Entering the window asks for layout, which runs only when the environment runs its pending
    // work.
    env.runUntilIdle();
    EXPECT_EQ(view->count, 1);
    view->setFrame(Rect(0, 0, 100, 100)); // same size: no layout
    view->setFrame(Rect(0, 0, 120, 100));
    view->setFrame(Rect(0, 0, 140, 100));
    // A frame of the same size asks for no layout; the two real size changes merge into one pass
    // on the next turn.
    EXPECT_EQ(view->count, 1);
    env.runUntilIdle();
    EXPECT_EQ(view->count, 2);
    view->setNeedsLayout();
    // layoutIfNeeded runs a layout already requested by setNeedsLayout at once, without waiting
    // for the next turn.
    view->layoutIfNeeded();
    EXPECT_EQ(view->count, 3);
}

namespace {

// A view that may hold the keys, logs when it gains and loses them, and can
// refuse to let go.
class FocusView : public View {
public:
    FocusView(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    bool canBecomeFirstResponder() const override { return true; }
    // While clinging is set, the view refuses to give up first responder.
    bool canResignFirstResponder() const override { return !clinging; }
    bool canPerformAction(const std::string& action, const Responder* sender) const override {
        // Adds "copy:" to whatever the base View accepts.
        return action == "copy:" || View::canPerformAction(action, sender);
    }
    bool clinging = false;

protected:
    void didBecomeFirstResponder() override { log_->push_back(name_ + ":became"); }
    void didResignFirstResponder() override { log_->push_back(name_ + ":resigned"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

} // namespace

TEST(FirstResponderTest, OneViewPerWindowHoldsTheKeysAndHandsThemOver) {
    std::vector<std::string> log;
    auto window = Window::create(Rect(0, 0, 100, 100));
    auto a = View::create<FocusView>("a", &log), b = View::create<FocusView>("b", &log);
    auto plain = View::create();

    // a is in no window yet, so the request fails.
    EXPECT_FALSE(a->becomeFirstResponder()) << "a view outside a window cannot";
    window->addSubview(a);
    window->addSubview(b);
    window->addSubview(plain);
    // A plain View does not accept first responder, as this expectation shows.
    EXPECT_FALSE(plain->becomeFirstResponder());
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), a);

    a->clinging = true;
    // The holder's refusal to resign blocks the hand-over, and the window keeps its current first
    // responder.
    EXPECT_FALSE(b->becomeFirstResponder()) << "the holder refused to resign";
    EXPECT_EQ(window->firstResponder(), a);
    a->clinging = false;
    // Once a lets go, b takes over, and a is notified that it resigned.
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());

    // Leaving the window takes the keys away even from a view that clings.
    b->clinging = true;
    b->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    // Neither the refused attempts nor the plain view's attempt log anything; only real changes
    // do.
    EXPECT_EQ(log, (std::vector<std::string>{"a:became", "a:resigned", "b:became", "b:resigned"}));
}

TEST(FirstResponderTest, EditActionsAreAskedAlongTheChain) {
    std::vector<std::string> log;
    auto holder = View::create<FocusView>("holder", &log);
    auto child = View::create();
    holder->addSubview(child);
    // child accepts "copy:" through its superview holder, which is neither in a window nor first
    // responder, so the question follows the superview chain.
    EXPECT_TRUE(child->canPerformAction("copy:", nullptr));
    EXPECT_FALSE(child->canPerformAction("paste:", nullptr));
    // Accepting an action does not perform it: performAction still returns false.
    EXPECT_FALSE(holder->performAction("copy:", nullptr)) << "nothing performs it by default";
}

namespace {

// A view that builds its subviews and a recogniser in its constructor, as
// many screens do.
class SelfBuiltView : public View {
public:
    // addSubview and addGestureRecognizer run here, before any shared pointer owns this view.
    SelfBuiltView() : View(Rect(0, 0, 200, 200)) {
        child = View::create(Rect(50, 50, 10, 10));
        addSubview(child);
        tap = std::make_shared<TapGestureRecognizer>();
        addGestureRecognizer(tap);
    }
    std::shared_ptr<View> child;
    std::shared_ptr<TapGestureRecognizer> tap;
};

} // namespace

TEST(ViewTreeTest, WhatAConstructorAddsIsLinkedBackOnceTheViewIsOwned) {
    // The test expects back links made during construction to resolve to the pointer that
    // View::create returns.
    auto view = View::create<SelfBuiltView>();
    EXPECT_EQ(view->child->superview(), view);
    EXPECT_EQ(view->tap->view(), view);
    expectNear(view->child->convertPointToView(Point{0, 0}, view.get()), Point{50, 50});
}
