/*
 * Drives a 300 by 400 scroll view over content 2000 points tall, using simulated touches on the
 * test environment's clock. The tests check offsets, deceleration, bounce, paging, the delay
 * before content sees a touch, and the delegate calls. LoggingDelegate records calls in order and
 * folds each run of did-scroll calls into one entry while still counting them, so whole sequences
 * can be compared. The fixture renders the window to look for the vertical indicator, and builds
 * drags that release with no velocity. Snapper extends LoggingDelegate to show a delegate moving
 * the content with an animated offset once scrolling has stopped.
 */
#include "platform/ui/ScrollView.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;
using ui_test::RecordingView;

namespace {

// Logs the delegate calls; consecutive did-scroll calls count as one entry.
class LoggingDelegate : public ScrollViewDelegate {
public:
    // Call names in order; a run of did-scroll calls shows as a single "scroll".
    std::vector<std::string> calls;
    // Counts every did-scroll call, including those folded out of calls.
    int scrolls = 0;

    void scrollViewDidScroll(ScrollView&) override {
        ++scrolls;
        if (calls.empty() || calls.back() != "scroll") {
            calls.push_back("scroll");
        }
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        calls.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        calls.push_back("didEndScrollingAnimation");
    }
};

struct ScrollFixture : ::testing::Test {
    TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::shared_ptr<ScrollView> scroll = View::create<ScrollView>(Rect(0, 0, 300, 400));
    std::shared_ptr<LoggingDelegate> delegate = std::make_shared<LoggingDelegate>();
    std::vector<std::string> log;

    ScrollFixture() {
        window->makeKeyAndVisible();
        window->setBackgroundColor(Color::white());
        window->addSubview(scroll);
        // Content 2000 tall in a frame 400 tall gives a largest vertical offset of 1600.
        scroll->setContentSize({300, 2000});
        scroll->setDelegate(delegate);
    }

    // Whether the column of pixels where the vertical indicator runs shows
    // anything but the white background.
    bool indicatorDrawn() {
        // The window is rendered in full, and then only column x 296 is read. That column lies
        // just inside the right edge of the 300-wide view, over its full 400-point height.
        BitmapContext image({768, 1024}, 1, Opacity::Opaque);
        window->renderFrame(image);
        for (int y = 0; y < 400; ++y) {
            if (image.qimage().pixel(296, y) != qRgb(255, 255, 255)) {
                return true;
            }
        }
        return false;
    }

    // A drag that holds still before lifting, so it releases with no velocity.
    void slowDrag(Point from, Point to) {
        // Ten equal steps from from to to, each after a simulated step of the clock.
        int f = fingers.down(from);
        for (int i = 1; i <= 10; ++i) {
            fingers.step();
            fingers.move(f, {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
        }
        // Holding still for 0.3 s before the lift leaves no velocity to carry on with.
        env.advance(0.3);
        fingers.up(f);
    }
};

TEST_F(ScrollFixture, AFlingDeceleratesToAStopWithTheDelegateCallsInOrder) {
    // The finger goes 200 points up in 10 quick steps, which leaves the view decelerating after
    // the lift.
    fingers.drag({150, 350}, {150, 150}, 10);
    const double released = scroll->contentOffset().y;
    EXPECT_GT(released, 150);
    EXPECT_TRUE(scroll->isDecelerating());

    // After a further second of deceleration, the content must have moved more than 200 points
    // past where it was released.
    env.advance(1.0);
    const double midway = scroll->contentOffset().y;
    EXPECT_GT(midway, released + 200); // about 1200 pt/s at release
    EXPECT_TRUE(indicatorDrawn());
    env.advance(5.0);
    EXPECT_FALSE(scroll->isDecelerating());
    const double stopped = scroll->contentOffset().y;
    EXPECT_GT(stopped, midway);
    // It stops short of the 1600 end, and on a whole point.
    EXPECT_LT(stopped, 1600);
    EXPECT_EQ(stopped, std::round(stopped));

    // One drag and then one deceleration, with each stretch of did-scroll calls folded into a
    // single entry.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"willBeginDragging", "scroll", "didEndDragging(decelerate)",
                                        "willBeginDecelerating", "scroll", "didEndDecelerating"}));
    const int scrolls = delegate->scrolls;
    // Once stopped, another second brings no did-scroll calls and no movement, and by then the
    // indicator has faded from the column.
    env.advance(1.0);
    EXPECT_EQ(delegate->scrolls, scrolls);
    EXPECT_EQ(scroll->contentOffset().y, stopped);
    EXPECT_FALSE(indicatorDrawn());
}

TEST_F(ScrollFixture, ContentPulledPastAnEdgeStretchesAndSpringsBack) {
    struct Case {
        const char* name;
        Point start;
        Point from, to;
        bool bounces;
        double settled;
    };
    const Case cases[] = {
        {"pull down at the top", {0, 0}, {150, 100}, {150, 300}, true, 0},
        {"fling past the end", {0, 1400}, {150, 300}, {150, 60}, true, 1600},
        {"no bounce: held at the top", {0, 0}, {150, 100}, {150, 300}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setBounces(c.bounces);
        scroll->setContentOffset(c.start);
        delegate->calls.clear();
        // Tracks the furthest offset reached: the lowest for cases that settle at 0, the highest
        // for the case that settles at 1600.
        double extreme = c.start.y;
        int f = fingers.down(c.from);
        for (int i = 1; i <= 8; ++i) {
            fingers.step();
            fingers.move(f, {c.from.x, c.from.y + (c.to.y - c.from.y) * i / 8});
            extreme = c.settled == 0 ? std::min(extreme, scroll->contentOffset().y)
                                     : std::max(extreme, scroll->contentOffset().y);
        }
        fingers.step();
        fingers.up(f);
        // 120 frames of 1/60 s, two seconds in all, keep sampling through the release and the
        // spring back.
        for (int i = 0; i < 120; ++i) {
            env.advance(1.0 / 60);
            extreme = c.settled == 0 ? std::min(extreme, scroll->contentOffset().y)
                                     : std::max(extreme, scroll->contentOffset().y);
        }
        // Case 1 pulls 200 down from 0, so with bounce the content must overshoot by more than 20
        // and by less than the 200 the finger moved. With bounce off it stays at 0 throughout.
        // Case 2 starts at 1400 and is pushed 240 up toward 1640, so it must pass 1605 before
        // returning to 1600.
        if (!c.bounces) {
            EXPECT_EQ(extreme, c.settled);
        } else if (c.settled == 0) {
            // Past the edge, but by less than the finger went.
            EXPECT_LT(extreme, -20);
            EXPECT_GT(extreme, -(c.to.y - c.from.y));
        } else {
            EXPECT_GT(extreme, c.settled + 5);
        }
        // Three more seconds let any spring back finish before the settled offset is checked.
        env.advance(3);
        EXPECT_EQ(scroll->contentOffset().y, c.settled);
        EXPECT_FALSE(scroll->isDecelerating());
        ASSERT_FALSE(delegate->calls.empty());
        // With bounce, the return to the edge ends in a deceleration. With bounce off, the drag is
        // the last call reported.
        EXPECT_EQ(delegate->calls.back(), c.bounces ? "didEndDecelerating" : "didEndDragging");
    }
}

TEST_F(ScrollFixture, PagingSettlesOnTheNearestPageOrOneOnAfterAFlick) {
    // Pages are the 300-point frame width, so the page offsets are 0, 300, 600, 900 and 1200.
    scroll->setContentSize({1500, 400}); // five pages of 300
    scroll->setPagingEnabled(true);
    enum class Motion { Slow, Flick, OneLateEvent };
    struct Case {
        const char* name;
        double startPage;
        double dragBy; // finger movement, negative to the left
        Motion motion;
        double expected;
    };
    // Slow drags go by distance. From 300, a drag 120 left reaches 420, less than half a page on,
    // so it returns to 300. A drag 180 left reaches 480, past 450, so it moves on to 600. Flicks
    // move one page in their direction however short they are, but never past 1200.
    const Case cases[] = {
        {"under half a page: back", 1, -120, Motion::Slow, 300},
        {"over half a page: on", 1, -180, Motion::Slow, 600},
        {"a short flick: on", 1, -60, Motion::Flick, 600},
        {"a flick back", 2, 60, Motion::Flick, 300},
        {"a flick past the last page", 4, -150, Motion::Flick, 1200},
        // A busy machine may deliver a whole swipe as one move, late, then the lift.
        {"a swipe in one late move: on", 1, -200, Motion::OneLateEvent, 600},
        {"a swipe back in one late move", 2, 200, Motion::OneLateEvent, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({c.startPage * 300, 0});
        delegate->calls.clear();
        switch (c.motion) {
        case Motion::Flick:
            fingers.drag({200, 200}, {200 + c.dragBy, 200}, 4);
            break;
        case Motion::Slow:
            slowDrag({200, 200}, {200 + c.dragBy, 200});
            break;
        // The whole movement arrives as a single move after 0.3 s, with the lift straight after
        // it.
        case Motion::OneLateEvent: {
            const int f = fingers.down({200, 200});
            env.advance(0.3);
            fingers.move(f, {200 + c.dragBy, 200});
            fingers.up(f);
            break;
        }
        }
        // One second lets the snap to the page complete.
        env.advance(1.0);
        EXPECT_EQ(scroll->contentOffset(), (Point{c.expected, 0}));
        ASSERT_FALSE(delegate->calls.empty());
        EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
    }
}

TEST_F(ScrollFixture, ContentGetsAStillTouchAfterTheDelayAndLosesItToADrag) {
    // The content covers the whole scrollable area, so every touch lands on it. It records its
    // touch phases into log in the form checked below.
    auto content = View::create<RecordingView>(Rect(0, 0, 300, 2000), "content", &log);
    scroll->addSubview(content);

    // A quick tap reaches the content at once when the finger lifts.
    fingers.tap({100, 100});
    // For a quick tap, the began and ended entries arrive together on the lift.
    EXPECT_EQ(log, (std::vector<std::string>{"content:began:1", "content:ended:1"}));

    // A finger held still reaches it after 150 ms; a drag then cancels it.
    log.clear();
    int f = fingers.down({100, 100});
    // The delay is checked from both sides: at 0.1 s nothing has been delivered, and at 0.2 s the
    // began has.
    env.advance(0.1);
    EXPECT_TRUE(log.empty());
    env.advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"content:began:1"}));
    for (int i = 1; i <= 5; ++i) {
        fingers.step();
        // Five 20-point moves upward, 100 in all, turn the touch into a scroll and cancel the
        // content's touch.
        fingers.move(f, {100, 100.0 - 20 * i});
    }
    fingers.up(f);
    EXPECT_EQ(log.back(), "content:cancelled:1");
    EXPECT_GT(scroll->contentOffset().y, 50);

    // A drag that starts at once is never seen by the content.
    log.clear();
    env.advance(5);
    // This drag moves before the delay runs out, so the touch becomes a scroll and is never
    // delivered to the content.
    fingers.drag({100, 300}, {100, 100}, 5);
    EXPECT_TRUE(log.empty());

    // Without cancelling, content that has the touch keeps it: no scroll.
    env.advance(5);
    scroll->setCanCancelContentTouches(false);
    const Point before = scroll->contentOffset();
    f = fingers.down({100, 100});
    // The touch is held past the delay, so the content owns it before the finger moves 100 down.
    env.advance(0.2);
    for (int i = 1; i <= 5; ++i) {
        fingers.step();
        fingers.move(f, {100, 100.0 + 20 * i});
    }
    fingers.up(f);
    EXPECT_EQ(scroll->contentOffset(), before);
    EXPECT_EQ(log.back(), "content:ended:1");
}

TEST_F(ScrollFixture, AButtonHeldPastTheDelayKeepsItsTouch) {
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame(Rect(50, 50, 200, 100));
    scroll->addSubview(button);
    // Counts touch-up-inside actions.
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    int f = fingers.down({100, 100});
    // Held past the delay, the button owns the touch and shows highlighted.
    env.advance(0.2);
    EXPECT_TRUE(button->isHighlighted());
    for (int i = 1; i <= 3; ++i) {
        fingers.step();
        // Three 10-point moves bring the finger to y 70, still inside the button's 50 to 150
        // frame. The view does not scroll and the lift counts as a tap.
        fingers.move(f, {100, 100.0 - 10 * i});
    }
    fingers.up(f);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(taps, 1);
}

TEST_F(ScrollFixture, AnimatedOffsetStepsThereAndEndsTheScrollingAnimation) {
    scroll->setContentOffset({0, 600}, true);
    // An animated offset does not move on the call itself, only as the clock advances; by 0.45 s
    // in total it has arrived.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    env.advance(0.15);
    const double mid = scroll->contentOffset().y;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 600);
    env.advance(0.3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 600}));
    // The animation's did-scroll calls fold into one entry, but more than three of them were made.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"scroll", "didEndScrollingAnimation"}));
    EXPECT_GT(delegate->scrolls, 3);

    // Animating to where it already stands moves nothing and ends nothing.
    delegate->calls.clear();
    scroll->setContentOffset({0, 600}, true);
    env.advance(1);
    EXPECT_TRUE(delegate->calls.empty());

    // Showing a rectangle moves just enough, and not at all when it is in view.
    delegate->calls.clear();
    scroll->scrollRectToVisible(Rect(0, 1100, 300, 50), false);
    // A rect ending at 1150, in a frame 400 tall, needs offset 1150 - 400 = 750: just enough to
    // bring its bottom edge into view.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 750}));
    // The span 800 to 850 already lies within the visible 750 to 1150, so nothing moves and no
    // scrolling animation ends. The single "scroll" entry comes from the non-animated move.
    scroll->scrollRectToVisible(Rect(0, 800, 300, 50), true);
    env.advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 750}));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"scroll"}));
}

TEST_F(ScrollFixture, ScrollingOffTakesNoDragAndDoesNotDelayTheContent) {
    auto content = View::create<RecordingView>(Rect(0, 0, 300, 2000), "content", &log);
    scroll->addSubview(content);
    // With scrolling off, the content gets the touch on the press with no delay. A 150-point drag
    // then neither scrolls nor reaches the delegate.
    scroll->setScrollEnabled(false);
    int f = fingers.down({100, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"content:began:1"}));
    for (int i = 1; i <= 5; ++i) {
        fingers.step();
        fingers.move(f, {100, 300.0 - 30 * i});
    }
    fingers.up(f);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(log.back(), "content:ended:1");
    EXPECT_TRUE(delegate->calls.empty());
}

// Snaps to the nearest slot of 100 whenever the content comes to rest, as a
// carousel does.
class Snapper : public LoggingDelegate {
public:
    // A drag that ends without deceleration is already at rest, so it snaps at once. Otherwise the
    // snap waits for the deceleration to end.
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        LoggingDelegate::scrollViewDidEndDragging(s, decelerate);
        if (!decelerate) {
            snap(s);
        }
    }
    void scrollViewDidEndDecelerating(ScrollView& s) override {
        LoggingDelegate::scrollViewDidEndDecelerating(s);
        snap(s);
    }
    void snap(ScrollView& s) {
        // Rounds to the nearest multiple of 100, with halves going up. For example, 327 gives
        // floor(3.77) = 3, so 300; 350 gives 400.
        const double target = 100 * std::floor((s.contentOffset().y + 50) / 100);
        // Skipped when already on a slot, so no animation is started.
        if (target != s.contentOffset().y) {
            s.setContentOffset({0, target}, true);
        }
    }
};

TEST_F(ScrollFixture, ADelegateMayMoveTheContentWhenItComesToRest) {
    auto snapper = std::make_shared<Snapper>();
    scroll->setDelegate(snapper);
    struct Case {
        const char* name;
        bool fling;
        bool stopWithATap;
    };
    const Case cases[] = {
        {"a slow drag", false, false},
        {"a fling", true, false},
        {"a fling stopped by a tap", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset({0, 200});
        snapper->calls.clear();
        if (c.fling) {
            // From offset 200 the finger moves 127 up. A slow drag leaves the offset at 327, which
            // snaps to 300; a fling carries it further before it snaps.
            fingers.drag({150, 350}, {150, 223}, 5);
        } else {
            slowDrag({150, 350}, {150, 223});
        }
        if (c.stopWithATap) {
            env.advance(0.2);
            EXPECT_TRUE(scroll->isDecelerating());
            // The tap stops the deceleration at once, and the content must still end on a slot.
            fingers.tap({150, 200});
            EXPECT_FALSE(scroll->isDecelerating());
        }
        env.advance(6);
        const double y = scroll->contentOffset().y;
        // Whatever the motion, the resting offset is a multiple of 100, beyond the start of 200,
        // and the last call reported is the end of the snap's animation.
        EXPECT_EQ(y, 100 * std::round(y / 100));
        EXPECT_GT(y, 200);
        ASSERT_FALSE(snapper->calls.empty());
        EXPECT_EQ(snapper->calls.back(), "didEndScrollingAnimation");
    }
}

// Each case leaves nothing to scroll: a zero frame, or zero content with or without paging. A drag
// must then move nothing and call no delegate method.
TEST_F(ScrollFixture, ZeroSizesAreInert) {
    struct Case {
        const char* name;
        Rect frame;
        Size content;
        bool paging;
    };
    const Case cases[] = {
        {"zero frame", Rect(0, 0, 0, 0), {300, 2000}, true},
        {"zero content", Rect(0, 0, 300, 400), {0, 0}, false},
        {"zero content, paging", Rect(0, 0, 300, 400), {0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setFrame(c.frame);
        scroll->setContentSize(c.content);
        scroll->setPagingEnabled(c.paging);
        scroll->setContentOffset({0, 0});
        delegate->calls.clear();
        fingers.drag({100, 300}, {100, 100}, 5);
        env.advance(2);
        EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
        EXPECT_TRUE(delegate->calls.empty());
        // Flashing the indicators, rendering and a second of clock run with no expectation beyond
        // returning.
        scroll->flashScrollIndicators();
        BitmapContext image({768, 1024}, 1, Opacity::Opaque);
        window->renderFrame(image);
        env.advance(1);
    }
}

} // namespace
