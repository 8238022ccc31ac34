// Pinching, panning and settling the page with two fingers through the
// window: the grid, the zoom limits, "Zoom mode", page turns by overshoot.

#include "tests/editor/PageViewTestSupport.h"

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <utility>
#include <vector>

using namespace scribora;
using editor_test::NotificationRecorder;
using editor_test::PageViewTest;
using platform::Point;
using platform::Rect;

namespace {

// Adds two-finger helpers to PageViewTest: every gesture goes through the `fingers` simulator in
// window coordinates, and the zoom is read from the view's transform rather than from its frame.
class PageViewGestureTest : public PageViewTest {
protected:
    static constexpr Point kMiddle{384, 500}; // window point on the page

    bool canEdit() const { return ToolsManager::sharedToolsManager().canEdit(); }
    // The transform's `a` is its horizontal scale; the limit test also checks `d`, so both axes
    // are known to move together.
    double scale() const { return pageView->transform().a; }
    // With `lift` false the fingers stay down, so a test can inspect the view mid-gesture and then
    // call liftAll itself.
    void pinch(double from, double to, bool lift = true) { fingers->pinch(kMiddle, from, to, 10, lift); }
    // Two fingers on one row, 150 points apart, moved together by `by`.
    void pan(Point by) { fingers->pan({{300, 500}, {450, 500}}, by); }
};

TEST_F(PageViewGestureTest, PinchingSmallOpensTheGridUnlessSnapshotsArePending) {
    makePageView();
    // Held down, the shrunk page shows the grid fading in; lifting hands the page view to the grid
    // target exactly once.
    pinch(300, 150, false);
    EXPECT_LE(scale(), 0.7);
    EXPECT_FALSE(canEdit());
    EXPECT_GT(grid->alpha(), 0.2); // the grid shows through as the page shrinks
    fingers->liftAll();
    ASSERT_EQ(gridTarget->calls.size(), 1u);
    EXPECT_EQ(gridTarget->calls.front(), pageView);

    // With a snapshot pending the page goes back to full size instead, in 0.5 s.
    gridTarget->calls.clear();
    // Back to full size, so the second pinch starts where the first did.
    pageView->setTransform(platform::AffineTransform::identity());
    pageView->setFrame(kPageFrame);
    // One queued snapshot on the paint layer is what turns the same shrink into a return instead
    // of a grid.
    pageView->paintLayer()->setQueueCount(1);
    pinch(300, 150);
    EXPECT_TRUE(gridTarget->calls.empty());
    EXPECT_EQ(grid->alpha(), 0);
    EXPECT_TRUE(pageView->transform().isIdentity());
    EXPECT_EQ(pageView->frame(), kPageFrame);
    // Editing is still off at 0.49 s and back at 0.5 s, which pins the return animation to half a
    // second.
    env.advance(0.49);
    EXPECT_FALSE(canEdit());
    env.advance(0.01);
    EXPECT_TRUE(canEdit());
    // Cleared so the pending snapshot does not outlast this case.
    pageView->paintLayer()->setQueueCount(0);
}

TEST_F(PageViewGestureTest, PinchingALittleReturnsToFullSizeAndEditingComesBack) {
    makePageView();
    // Ending between 0.7 and 1 is a small shrink: lifting animates back rather than opening the
    // grid.
    pinch(300, 250, false);
    EXPECT_GT(scale(), 0.7);
    EXPECT_LT(scale(), 1);
    fingers->liftAll();
    EXPECT_TRUE(gridTarget->calls.empty());
    EXPECT_EQ(grid->alpha(), 0);
    EXPECT_EQ(pageView->frame(), kPageFrame);
    // Midway, the presentation is still below scale 1 while the model frame already holds
    // kPageFrame; editing returns only once the animation has ended.
    env.advance(0.25);
    EXPECT_LT(pageView->presentation().transform.a, 1); // still on its way back
    EXPECT_FALSE(canEdit());
    env.advance(0.25);
    EXPECT_EQ(pageView->presentation().transform.a, 1);
    EXPECT_TRUE(canEdit());
}

TEST_F(PageViewGestureTest, APinchThatNeverScaledThePageLeavesEditingOn) {
    makePageView();
    // The fingers move once: the pinch begins and ends without a change.
    fingers->pinch(kMiddle, 300, 310, 1);
    EXPECT_EQ(scale(), 1);
    EXPECT_TRUE(canEdit());

    // Begun on a zoomed page, such a pinch keeps the zoom and its refusal.
    pinch(150, 300);
    ASSERT_GT(scale(), 1);
    // A no-change pinch on a zoomed page neither restores full size nor turns editing back on.
    fingers->pinch(kMiddle, 300, 310, 1);
    EXPECT_GT(scale(), 1);
    EXPECT_FALSE(canEdit());
}

TEST_F(PageViewGestureTest, AZoomedPageStaysZoomedAndSnapsBetweenTheBarAndTheBottom) {
    makePageView();
    // The zoom stays put through a second of idle time; each pan below settles within 0.5 s with
    // the page snapped to an edge.
    pinch(150, 300);
    const double zoomed = scale();
    EXPECT_GT(zoomed, 1.5);
    EXPECT_FALSE(canEdit());
    env.advance(1);
    EXPECT_EQ(scale(), zoomed);

    // Dragged down, its top comes back to the bar; dragged up, its bottom to the bottom.
    pan({0, 900});
    env.advance(0.5);
    EXPECT_NEAR(pageView->frame().minY(), kBar, 1e-6);
    pan({0, -2500});
    env.advance(0.5);
    EXPECT_NEAR(pageView->frame().maxY(), 1004, 1e-6);
    // Sideways: its edges come back to the sides.
    pan({800, 0});
    env.advance(0.5);
    EXPECT_NEAR(pageView->frame().minX(), 0, 1e-6);
    EXPECT_EQ(scale(), zoomed);
    EXPECT_FALSE(canEdit());
}

TEST_F(PageViewGestureTest, ThePinchStopsAtFourAndAtZeroPointFour) {
    makePageView();
    // Both pinches ask for more than the limits allow; the scale is clamped on both axes, `a` and
    // `d`.
    pinch(50, 600, false);
    EXPECT_EQ(scale(), 4);
    EXPECT_EQ(pageView->transform().d, 4);
    fingers->liftAll();
    env.advance(0.5);

    // Reset to full size so the lower limit is reached from 1, not from 4.
    pageView->setTransform(platform::AffineTransform::identity());
    pageView->setFrame(kPageFrame);
    pinch(600, 30, false);
    EXPECT_EQ(scale(), 0.4);
    EXPECT_EQ(pageView->transform().d, 0.4);
    fingers->liftAll();
}

TEST_F(PageViewGestureTest, DraggingPastAHundredPointsAtFullSizeTurnsThePage) {
    auto first = note->currentPage();
    auto second = note->createPage();
    note->setCurrentPage(first);
    makePageView();
    // Counts are cumulative over all cases, so only the last case raises the total to one.
    NotificationRecorder turns{"MoveToRight", "MoveToLeft"};

    struct Case {
        const char* name;
        double drag;
        bool blocked;
        std::shared_ptr<Page> current; // afterwards
        std::size_t turnEvents;
    };
    const Case cases[] = {
        {"80 to the left snaps back", -80, false, first, 0},
        {"150 to the right: no page before the first, snaps back", 150, false, first, 0},
        {"150 to the left while a snapshot is pending snaps back", -150, true, first, 0},
        {"150 to the left turns", -150, false, second, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on every case so the blocked case's pending snapshot does not carry into the next
        // one.
        pageView->paintLayer()->setQueueCount(c.blocked ? 1 : 0);
        pan({c.drag, 0});
        env.advance(0.5);
        EXPECT_EQ(note->currentPage(), c.current);
        EXPECT_EQ(turns.events().size(), c.turnEvents);
        // A drag that does not turn must leave the view exactly at kPageFrame.
        if (c.turnEvents == 0) {
            EXPECT_EQ(pageView->frame(), kPageFrame);
        }
    }
    pageView->paintLayer()->setQueueCount(0);
}

TEST_F(PageViewGestureTest, APinchEndingAHairAboveFullSizeStillTurns) {
    auto first = note->currentPage();
    auto second = note->createPage();
    note->setCurrentPage(first);
    makePageView();
    // A scale of 1.0001 is a hair above full size; moved 150 points left and checked with
    // animation, it still counts as full size and turns to the second page.
    pageView->setTransform(platform::AffineTransform::scale(1.0001, 1.0001));
    pageView->setCenter({pageView->center().x - 150, pageView->center().y});
    pageView->checkSizeAndZoomWithAnimation(true);
    EXPECT_EQ(note->currentPage(), second);
}

TEST_F(PageViewGestureTest, WithoutAGridHandlerASmallPageComesBack) {
    makePageView();
    // With an empty grid selector there is nothing to open, so a small pinch restores identity and
    // editing.
    pageView->setGridViewSelector({});
    pinch(300, 150);
    env.advance(0.5);
    EXPECT_TRUE(pageView->transform().isIdentity());
    EXPECT_EQ(pageView->frame(), kPageFrame);
    EXPECT_TRUE(canEdit());
}

TEST_F(PageViewGestureTest, TwoFingersOnThePageNeverDraw) {
    makePageView();
    pinch(300, 250);
    env.advance(0.5);
    pan({-80, 0});
    env.advance(0.5);
    // Display and settle before counting, so any ink from the gestures would already be on the
    // paint layer.
    display();
    settle();
    const auto page = editor_test::PagePixels::of(*pageView->paintLayer());
    EXPECT_EQ(page.inked(), 0);
}

// Two fingers that never become a pinch or a pan the recognisers take: in
// one event or one after the other, lifted in either order, with or without
// a small move, and a stroke that a second finger joins.
TEST_F(PageViewGestureTest, TwoFingerTapsAndSmallTwoFingerMovesLeaveNoInk) {
    const Point a{300, 500}, b{420, 520};
    // Each case drives the simulator directly; `down` returns the finger id (or ids) that `move`
    // and `up` take back.
    const std::vector<std::pair<const char*, std::function<void(platform::TouchSimulator&)>>> cases = {
        {"both at once",
         [&](auto& f) {
             f.up(f.down(std::vector<Point>{a, b}));
         }},
        {"second lifted first",
         [&](auto& f) {
             const int first = f.down(a);
             f.up(f.down(b));
             f.up(first);
         }},
        {"first lifted first",
         [&](auto& f) {
             const int first = f.down(a);
             const int second = f.down(b);
             f.up(first);
             f.up(second);
         }},
        {"a small move",
         [&](auto& f) {
             const auto both = f.down(std::vector<Point>{a, b});
             f.move(both, {Point{a.x + 2, a.y}, Point{b.x + 2, b.y}});
             f.up(both);
         }},
        {"joining a stroke",
         [&](auto& f) {
             const int first = f.down(a);
             f.move(first, Point{a.x + 40, a.y + 10});
             f.move(first, Point{a.x + 80, a.y});
             const int second = f.down(b);
             // The first finger keeps moving after the second lands, yet the stroke it began must
             // leave no ink.
             f.move(first, Point{a.x + 120, a.y + 10});
             f.up(second);
             f.up(first);
         }},
    };
    for (const auto& [name, touch] : cases) {
        SCOPED_TRACE(name);
        // Each case gets a fresh page view; the old one is removed first so its state cannot carry
        // over.
        if (pageView) {
            pageView->removeFromSuperview();
        }
        makePageView();
        touch(*fingers);
        env.advance(0.5);
        display();
        settle();
        const auto page = editor_test::PagePixels::of(*pageView->paintLayer());
        EXPECT_EQ(page.inked(), 0);
        // Nor may a stroke be held back for a later hand-over, which could show up as ink after
        // this check.
        EXPECT_FALSE(pageView->markerLayer()->holdsStroke());
    }
    // One finger still draws.
    fingers->tap(a);
    display();
    settle();
    const auto page = editor_test::PagePixels::of(*pageView->paintLayer());
    EXPECT_GT(page.inked(), 0);
}

} // namespace
