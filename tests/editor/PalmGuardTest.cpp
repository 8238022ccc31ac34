/*
 * Tests the wrist-guard band that slides over the page view, and the side scroller in landscape,
 * driving both with simulated fingers on the mock clock. addGuard builds the page view first. It
 * then places the band with its top at the view's bottom minus the handle height, so at rest only
 * the handle shows. handle() gives the tracker's centre in window coordinates, which is where
 * drags and taps start. inkedPixels draws and settles before counting, so any stroke that got past
 * the band shows up as inked pixels.
 */
#include "editor/LeftScroll.h"
#include "editor/WristProtection.h"
#include "platform/ui/ImageView.h"
#include "tests/editor/PageViewTestSupport.h"

using namespace scribora;
using platform::Point;
using platform::Rect;
using platform::View;

namespace {

class PalmGuardTest : public editor_test::PageViewTest {
protected:
    static constexpr double kViewHeight = 1004;

    void addGuard() {
        makePageView();
        handleHeight = WristProtection::getTrackerHeight();
        guard = View::create<WristProtection>(Rect(0, kViewHeight - handleHeight, 768, kPageFrame.height()));
        notebookView->addSubview(guard);
    }
    Point handle() {
        const auto& tracker = guard->tracker();
        return tracker->convertPointToView(Point{tracker->bounds().midX(), tracker->bounds().midY()},
                                           nullptr);
    }
    double top() const { return guard->frame().minY(); }
    int inkedPixels() {
        display();
        settle();
        const auto page = editor_test::PagePixels::of(*pageView->paintLayer());
        return page.inked();
    }

    std::shared_ptr<WristProtection> guard;
    double handleHeight = 0;
};

} // namespace

TEST_F(PalmGuardTest, DraggingTheHandleKeepsTheBandBetweenTheBarAndTheBottom) {
    addGuard();
    // With a 19-point handle, the band's resting top is 1004 − 19 = 985.
    ASSERT_EQ(handleHeight, 19);
    struct Case {
        double toY;
        double top;
    };
    // A drag to 50 stops at 144, the band's upper limit. A drag to 2000 stops at 985, so the
    // handle stays on screen.
    for (const Case& c : {Case{500, 500}, Case{50, 144}, Case{2000, kViewHeight - 19.0}, Case{300, 300}}) {
        SCOPED_TRACE(c.toY);
        fingers->drag(handle(), Point{handle().x + 40, c.toY});
        env.advance(1); // a drag is not a tap: the band stays
        EXPECT_DOUBLE_EQ(top(), c.top);
        EXPECT_DOUBLE_EQ(guard->frame().height(), kPageFrame.height());
    }

    // A tap sends the band home. The frame moves at once while the shown position animates: part
    // way after 0.25 s and at rest by 0.55 s.
    fingers->tap(handle());
    EXPECT_DOUBLE_EQ(top(), kViewHeight - handleHeight);
    env.advance(0.25);
    EXPECT_GT(guard->presentation().center.y, 300 + kPageFrame.height() / 2 + 50);
    EXPECT_LT(guard->presentation().center.y, kViewHeight - handleHeight + kPageFrame.height() / 2 - 50);
    env.advance(0.3);
    EXPECT_DOUBLE_EQ(guard->presentation().center.y, kViewHeight - handleHeight + kPageFrame.height() / 2);
}

TEST_F(PalmGuardTest, TouchesOffTheHandleMoveNothingAndDrawNothing) {
    addGuard();
    fingers->drag(handle(), Point{handle().x, 400});
    ASSERT_DOUBLE_EQ(top(), 400);
    const Rect tracker = guard->tracker()->frame();
    struct Case {
        const char* where;
        Point at;
    };
    // Points beside the handle, on the band below its top, and where a hand would rest must
    // neither move the band nor ink the page.
    for (const Case& c :
         {Case{"6 left of the handle", Point{tracker.minX() - 6, 410}},
          Case{"45 below the top", Point{tracker.midX(), 445}}, Case{"a resting hand", Point{200, 700}}}) {
        SCOPED_TRACE(c.where);
        fingers->stroke({c.at, Point{c.at.x + 60, c.at.y - 150}, Point{c.at.x + 120, c.at.y - 20}}, 5);
        EXPECT_DOUBLE_EQ(top(), 400);
    }
    EXPECT_EQ(inkedPixels(), 0);
    // The same pen above the band draws.
    fingers->stroke({Point{200, 200}, Point{300, 260}}, 5);
    EXPECT_GT(inkedPixels(), 0);
}

TEST_F(PalmGuardTest, ACancelledDragStopsTracking) {
    addGuard();
    const int finger = fingers->down(handle());
    fingers->move(finger, Point{handle().x, 600});
    ASSERT_DOUBLE_EQ(top(), 600);
    // Cancelling ends tracking, and the drag below checks that a touch on the band itself then
    // moves nothing.
    fingers->cancel({finger});
    EXPECT_FALSE(guard->isTracking());

    // A later touch on the band itself must not move it.
    fingers->drag(Point{100, 800}, Point{100, 300});
    EXPECT_DOUBLE_EQ(top(), 600);
}

TEST_F(PalmGuardTest, TheSideScrollerMovesThePageInLandscape) {
    window->setFrame(Rect(0, 0, 1024, 768));
    notebookView->setFrame(Rect(0, 0, 1024, 748));
    makePageView();
    pageView->setFrame(Rect(128, 44, 768, 960));
    // A 30-wide strip at the right edge, from x 994 to 1024, starting below the bar.
    auto scroller = View::create<LeftScroll>(Rect(1024 - 30, 57, 30, 748));
    scroller->setPageView(pageView);
    notebookView->addSubview(scroller);
    EXPECT_EQ(scroller->pageView(), pageView);

    fingers->drag(Point{1009, 300}, Point{1009, 400});
    env.advance(0.6);
    EXPECT_DOUBLE_EQ(pageView->frame().minY(), -56); // 100 down moves the page 100 up
    EXPECT_DOUBLE_EQ(pageView->frame().minX(), 128);

    // Past its limits the page settles back under the bar.
    fingers->drag(Point{1009, 400}, Point{1009, 100});
    // Dragging 300 up would put the page top at 244, so it settles back to 44.
    env.advance(0.6);
    EXPECT_DOUBLE_EQ(pageView->frame().minY(), 44);
    // Dragging 500 down would put the top at −456 and the bottom at 504. The page settles so that
    // its 960-tall frame ends at 748, with its top at −212.
    fingers->drag(Point{1009, 100}, Point{1009, 600});
    env.advance(0.6);
    EXPECT_DOUBLE_EQ(pageView->frame().maxY(), 748);
}
