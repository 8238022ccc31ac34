// The live stroke overlay on its own: what it draws for each tool, which
// segments it strokes, and what it hands to the surface and when.

#include "tests/editor/PageViewTestSupport.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

using namespace scribora;
using editor_test::pixelAt;
using editor_test::RecordingSurface;
using editor_test::Rgba;
using platform::Point;
using platform::Rect;

namespace {

class MarkerLayerTest : public ::testing::Test {
protected:
    static constexpr double kWidth = 200;
    static constexpr double kHeight = 160;

    MarkerLayerTest() {
        platform::Screen::mainScreen().setScale(1.0);
        ToolsManager::sharedToolsManager().setIsProcessing(false);
        editor_test::selectTool(ToolTypePen, 7, 2);
        window = platform::Window::create(Rect(0, 0, 768, 1024));
    }
    ~MarkerLayerTest() override { platform::Screen::mainScreen().setScale(1.0); }

    std::shared_ptr<MarkerLayer> makeLayer(double scale) {
        platform::Screen::mainScreen().setScale(scale);
        layer = MarkerLayer::create(Rect(0, 0, kWidth, kHeight));
        layer->setSurface(surface);
        window->addSubview(layer);
        return layer;
    }

    void down(Point p) { window->beginTouch(finger, p); }
    void move(Point p) { window->moveTouch(finger, p); }
    void up(Point p) { window->endTouch(finger++, p); }
    void stroke(const std::vector<Point>& points) {
        down(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            move(points[i]);
        }
        up(points.back());
    }
    void display() {
        platform::BitmapContext frame({768, 1024}, 1.0);
        window->renderFrame(frame);
    }

    // Of the last hand-over, in bitmap pixels from the top left.
    Rgba handed(int x, int y) const {
        return pixelAt(surface->handedOver.back(), layer->pixelWidth(), layer->pixelHeight(), x, y);
    }
    Rgba current(int x, int y) const {
        return pixelAt(layer->bitmapData(), layer->pixelWidth(), layer->pixelHeight(), x, y);
    }
    // Pixels at least half as opaque as the strongest, across one column or
    // row of the last hand-over: the width of what was drawn there.
    int paintedAcross(bool column, int at) const {
        const int length = column ? layer->pixelHeight() : layer->pixelWidth();
        int strongest = 0;
        for (int i = 0; i < length; ++i) {
            strongest = std::max(strongest, (column ? handed(at, i) : handed(i, at))[3]);
        }
        int count = 0;
        for (int i = 0; i < length; ++i) {
            count += 2 * (column ? handed(at, i) : handed(i, at))[3] > strongest;
        }
        return count;
    }
    int paintedInColumn(int x) const { return paintedAcross(true, x); }
    int paintedInRow(int y) const { return paintedAcross(false, y); }

    testing_support::TestEnvironment env;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RecordingSurface> surface =
        std::make_shared<RecordingSurface>(Rect(0, 0, kWidth, kHeight));
    std::shared_ptr<MarkerLayer> layer;
    int finger = 1;
};

TEST_F(MarkerLayerTest, TheBitmapIsTheViewAtTheScreensScaleAndStartsTransparent) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        makeLayer(scale);
        EXPECT_EQ(layer->pixelWidth(), int(kWidth * scale));
        EXPECT_EQ(layer->pixelHeight(), int(kHeight * scale));
        const auto data = layer->bitmapData();
        ASSERT_EQ(data.size(), std::size_t(kWidth * scale * kHeight * scale * 4));
        EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0; }));
        layer->removeFromSuperview();
    }
    // A view of no area has no bitmap, and a stroke on it hands nothing over.
    platform::Screen::mainScreen().setScale(1.0);
    auto empty = MarkerLayer::create(Rect(0, 0, 0, 0));
    EXPECT_FALSE(empty->hasBitmap());
    EXPECT_TRUE(empty->bitmapData().empty());
}

TEST_F(MarkerLayerTest, ControlPointsSmoothThroughTheWindowAndStayFiniteWherePointsCoincide) {
    // Evenly spaced points on a line: control points at 0.4 and 0.6 of the segment.
    const auto line = MarkerLayer::controlPoints({0, 0}, {10, 0}, {20, 0}, {30, 0});
    EXPECT_NEAR(line[0].x, 14, 1e-9);
    EXPECT_NEAR(line[1].x, 16, 1e-9);
    EXPECT_EQ(line[0].y, 0);

    struct Case {
        const char* name;
        Point p0, p1, p2, p3;
    };
    const Case coinciding[] = {
        {"all four", {5, 5}, {5, 5}, {5, 5}, {5, 5}},
        {"first three", {5, 5}, {5, 5}, {5, 5}, {9, 1}},
        {"last three", {1, 9}, {5, 5}, {5, 5}, {5, 5}},
        {"the segment itself", {1, 1}, {5, 5}, {5, 5}, {9, 1}},
    };
    for (const Case& c : coinciding) {
        SCOPED_TRACE(c.name);
        for (const Point& control : MarkerLayer::controlPoints(c.p0, c.p1, c.p2, c.p3)) {
            EXPECT_TRUE(std::isfinite(control.x) && std::isfinite(control.y));
        }
    }
    // A stroke that stands still draws a finite dot rather than nothing or noise.
    makeLayer(1.0);
    stroke({{50, 50}, {50, 50}, {50, 50}, {50, 50}});
    ASSERT_EQ(surface->handedOver.size(), 1u);
    EXPECT_GT(handed(50, 50)[3], 200);
}

TEST_F(MarkerLayerTest, TheInkReachesWhereTheStrokeEnded) {
    makeLayer(1.0);
    // A fast drag gives few moves: down and one move still draw the whole segment.
    stroke({{20, 40}, {120, 40}});
    ASSERT_EQ(surface->handedOver.size(), 1u);
    for (int x : {20, 45, 70, 95, 120}) {
        EXPECT_GT(handed(x, 40)[3], 200) << x;
    }
    display();

    // Several moves: every segment, the last one up to the lift.
    stroke({{20, 100}, {70, 100}, {120, 100}, {180, 100}});
    ASSERT_EQ(surface->handedOver.size(), 2u);
    for (int x : {20, 60, 100, 140, 160, 179}) {
        EXPECT_GT(handed(x, 100)[3], 200) << x;
    }
    display();

    // A lift away from the last move goes on to it.
    down({20, 140});
    move({100, 140});
    up({160, 140});
    ASSERT_EQ(surface->handedOver.size(), 3u);
    for (int x : {20, 60, 100, 130, 159}) {
        EXPECT_GT(handed(x, 140)[3], 200) << x;
    }
    display();

    // A tap is a dot where it was.
    stroke({{100, 20}});
    ASSERT_EQ(surface->handedOver.size(), 4u);
    EXPECT_GT(handed(100, 20)[3], 200);
    EXPECT_EQ(handed(110, 20)[3], 0);
}

TEST_F(MarkerLayerTest, SegmentsWhoseStartLiesLeftOfTheViewAreNotDrawn) {
    makeLayer(1.0);
    stroke({{30, 20}, {-20, 20}, {-20, 80}, {60, 80}, {60, 140}, {60, 150}});
    ASSERT_EQ(surface->handedOver.size(), 1u);
    // The curve bends on its way; what matters is whether a column is crossed.
    auto strongestIn = [&](int x, int fromY, int toY) {
        int strongest = 0;
        for (int y = fromY; y < toY; ++y) {
            strongest = std::max(strongest, handed(x, y)[3]);
        }
        return strongest;
    };
    EXPECT_GT(strongestIn(15, 0, 40), 200);    // from the down point out of the view
    EXPECT_EQ(strongestIn(20, 50, 110), 0);    // starts at x -20: not drawn
    EXPECT_GT(strongestIn(60, 100, 120), 200); // back inside
}

TEST_F(MarkerLayerTest, WidthsAndDotsFollowTheToolAndTheScale) {
    struct Case {
        const char* name;
        int tool;
        int size;
        double scale;
        int lineWidth; // bitmap pixels
        int dot;       // diameter in bitmap pixels
    };
    const Case cases[] = {
        {"marker 1 at scale 2", ToolTypeMarker, 1, 2.0, 37, 37},
        {"marker 1 at scale 1: the dot is twice the line", ToolTypeMarker, 1, 1.0, 18, 37},
        {"pen 2 at scale 2", ToolTypePen, 2, 2.0, 5, 5},
        {"pen 8 at scale 1", ToolTypePen, 8, 1.0, 8, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_test::selectTool(c.tool, 0, c.size);
        surface->handedOver.clear();
        makeLayer(c.scale);
        // A long horizontal line through the middle, then a dot.
        stroke({{10, 50}, {60, 50}, {110, 50}, {160, 50}, {190, 50}});
        const int middle = int(85 * c.scale);
        EXPECT_NEAR(paintedInColumn(middle), c.lineWidth, 1.5);
        display();
        stroke({{100, 120}, {100, 120}});
        EXPECT_NEAR(paintedInRow(int(120 * c.scale)), c.dot, 1.5);
        EXPECT_NEAR(paintedInColumn(int(100 * c.scale)), c.dot, 1.5);
        display();
        layer->removeFromSuperview();
    }
}

TEST_F(MarkerLayerTest, StrokesHaveTheToolsColourAndTheMarkerAnEvenHalfCoverage) {
    // The pen: opaque red.
    makeLayer(1.0);
    stroke({{10, 30}, {100, 30}, {190, 30}, {190, 31}});
    EXPECT_EQ(handed(60, 30), (Rgba{255, 0, 0, 255}));
    display();

    // The marker (blue 0, 144, 255 at half alpha, premultiplied) crossing itself.
    editor_test::selectTool(ToolTypeMarker, 0, 1);
    stroke({{20, 20}, {180, 140}, {180, 20}, {20, 140}, {20, 20}, {20, 30}});
    const Rgba crossing = handed(100, 80), single = handed(60, 50);
    EXPECT_NEAR(single[3], 128, 2);
    EXPECT_NEAR(crossing[3], single[3], 2);
    EXPECT_NEAR(crossing[2], single[2], 2);
    EXPECT_NEAR(single[2], 128, 2);
    EXPECT_NEAR(single[1], 72, 2);
}

TEST_F(MarkerLayerTest, TheStrokeIsHandedOverAtItsEndAndClearedWithAPresentOnTheNextDisplay) {
    makeLayer(2.0);
    down({20, 20});
    move({60, 20});
    move({100, 20});
    EXPECT_TRUE(layer->wasDrawing());
    // The redraw covers squares of the line width around both ends (in points).
    const double half = 5; // pen size 2: 5 pixels taken as points
    EXPECT_EQ(layer->dirtyRect(), Rect(20 - half, 20 - half, 40 + 2 * half, 2 * half));
    EXPECT_TRUE(surface->handedOver.empty());
    up({100, 20});

    ASSERT_EQ(surface->handedOver.size(), 1u);
    EXPECT_EQ(surface->handedRects.back(), Rect(0, 0, kWidth, kHeight));
    EXPECT_EQ(surface->handedOver.back().size(), std::size_t(400 * 320 * 4));
    EXPECT_EQ(surface->presents, 0);
    EXPECT_GT(current(80, 40)[3], 0); // still on screen until the display

    // An image render never clears; the screen's display does, and presents once.
    platform::BitmapContext image({kWidth, kHeight}, 1.0);
    layer->renderInContext(image);
    EXPECT_TRUE(layer->needToClear());
    display();
    EXPECT_FALSE(layer->needToClear());
    EXPECT_EQ(surface->presents, 1);
    EXPECT_EQ(current(80, 40)[3], 0);
    display();
    EXPECT_EQ(surface->presents, 1);
}

TEST_F(MarkerLayerTest, AStrokeBeforeTheDisplayFinishesTheLastHandOverFirst) {
    makeLayer(1.0);
    stroke({{20, 20}, {60, 20}, {100, 20}});
    stroke({{20, 80}, {60, 80}, {100, 80}});
    ASSERT_EQ(surface->handedOver.size(), 2u);
    EXPECT_EQ(surface->presents, 1);
    // The second hand-over carries only the second stroke.
    EXPECT_EQ(handed(40, 20)[3], 0);
    EXPECT_GT(handed(40, 80)[3], 200);
}

TEST_F(MarkerLayerTest, ACancelledStrokeVanishesWithoutReachingTheSurface) {
    makeLayer(1.0);
    down({20, 20});
    move({60, 20});
    move({100, 20});
    window->cancelTouch(finger++);
    display();
    EXPECT_TRUE(surface->handedOver.empty());
    EXPECT_EQ(surface->presents, 0);
    EXPECT_EQ(current(40, 20)[3], 0);

    // Cancelled before anything was drawn: nothing happens at all.
    down({20, 20});
    move({60, 20});
    window->cancelTouch(finger++);
    EXPECT_FALSE(layer->needToClear());
}

TEST_F(MarkerLayerTest, StrokesWaitWhileMoreThanFourSnapshotsArePendingAndAreNeverLost) {
    makeLayer(1.0);
    // Refused at touch-down: the whole stroke, even once the snapshots are written.
    surface->pending = 5;
    down({20, 20});
    surface->pending = 0;
    move({60, 20});
    move({100, 20});
    up({100, 20});
    EXPECT_TRUE(surface->handedOver.empty());
    EXPECT_EQ(current(40, 20)[3], 0);

    // Ending while 5 are pending: kept in the bitmap and on screen.
    down({20, 40});
    move({60, 40});
    move({100, 40});
    surface->pending = 5;
    up({100, 40});
    EXPECT_TRUE(surface->handedOver.empty());
    EXPECT_TRUE(layer->holdsStroke());
    display();
    EXPECT_GT(current(40, 40)[3], 200);

    // A cancelled stroke takes only itself away.
    surface->pending = 4;
    down({20, 80});
    move({60, 80});
    move({100, 80});
    window->cancelTouch(finger++);
    display();
    EXPECT_EQ(current(40, 80)[3], 0);
    EXPECT_GT(current(40, 40)[3], 200);

    // The next stroke that ends takes the held one along.
    stroke({{20, 120}, {60, 120}, {100, 120}});
    ASSERT_EQ(surface->handedOver.size(), 1u);
    EXPECT_GT(handed(40, 40)[3], 200);
    EXPECT_GT(handed(40, 120)[3], 200);
    EXPECT_FALSE(layer->holdsStroke());
    display();
    EXPECT_EQ(surface->presents, 1);

    // Held when the page view is put away: handed over and presented then.
    down({20, 150});
    move({60, 150});
    move({100, 150});
    surface->pending = 5;
    up({100, 150});
    layer->finishPendingStroke();
    ASSERT_EQ(surface->handedOver.size(), 2u);
    EXPECT_GT(handed(40, 150)[3], 200);
    EXPECT_EQ(surface->presents, 2);
}

} // namespace
