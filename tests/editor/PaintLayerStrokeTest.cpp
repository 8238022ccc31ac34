// Eraser stroke points: the small-move filter and the smoothing into brush
// points per tool.

#include "editor/PaintLayerStroke.h"
#include "editor/ToolsManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scribora;
using platform::Point;

// A move is dropped when it differs from the last kept point by at most 2.0 in both x and y. Here
// (13,13) and (9,9) are each exactly 2.0 from (11,11), so both go. (13.1,11) is kept on x alone,
// and (13.1,8.9) on y alone.
TEST(PaintLayerStrokeTest, FromTheThirdPointMovesWithinTwoPointsAreDropped) {
    PaintLayerStroke stroke;
    stroke.begin(ToolTypeEraser);
    // The first three are kept however close.
    EXPECT_TRUE(stroke.addMovePoint({10, 10}));
    EXPECT_TRUE(stroke.addMovePoint({10, 10}));
    EXPECT_TRUE(stroke.addMovePoint({11, 11}));
    EXPECT_FALSE(stroke.addMovePoint({13, 13})); // 2.0 in both directions
    EXPECT_FALSE(stroke.addMovePoint({9, 9}));
    EXPECT_TRUE(stroke.addMovePoint({13.1, 11}));  // 2.1 in x
    EXPECT_TRUE(stroke.addMovePoint({13.1, 8.9})); // 2.1 in y only
    // Five are kept: the three leading points plus the two moves that went more than 2.0 in one
    // direction.
    EXPECT_EQ(stroke.storedPoints().size(), 5u);
}

TEST(PaintLayerStrokeTest, TheCurvesRunFromTheDownPointToTheEnd) {
    PaintLayerStroke stroke;
    stroke.begin(ToolTypeEraser);
    stroke.addDownPoint({10, 50});
    stroke.addMovePoint({60, 50});
    stroke.addEndPoint({90, 50});
    // With a down, a move and an end stored, the smoothed line must start exactly at the down
    // point and finish at the end point, with no point beyond either in x.
    const auto points = stroke.calculateSmoothLinePoints();
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), (Point{10, 50}));
    EXPECT_EQ(points.back(), (Point{90, 50}));
    for (const Point& p : points) {
        EXPECT_GE(p.x, 10);
        EXPECT_LE(p.x, 90);
    }
}

TEST(PaintLayerStrokeTest, SmoothingSpacesPointsPerToolAndKeepsTheLastTwo) {
    struct Case {
        const char* name;
        int tool;
        double length; // between the two midpoints
        std::size_t points;
    };
    const Case cases[] = {
        {"eraser, short", ToolTypeEraser, 10, 128 + 1},
        {"pen, long", ToolTypePen, 400, 128 + 1},
        {"marker, short: its minimum", ToolTypeMarker, 10, 16 + 1},
        {"marker, 100 long: one per 2", ToolTypeMarker, 100, 50 + 1},
        {"marker, 1000 long: at most 128", ToolTypeMarker, 1000, 128 + 1},
        {"no tool: no step, only the end", 0, 100, 1},
    };
    // Each case stores three points on y = 50, at 0, length and 2 × length. The curve runs between
    // the midpoints length/2 and 1.5 × length, so its span equals length. For the marker at 100
    // that is one step per 2, giving 50 steps plus the end point, 51.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintLayerStroke stroke;
        stroke.begin(c.tool);
        stroke.addMovePoint({0, 50});
        stroke.addMovePoint({c.length, 50});
        stroke.addMovePoint({2 * c.length, 50});
        const auto points = stroke.calculateSmoothLinePoints();
        ASSERT_EQ(points.size(), c.points);
        // From the first midpoint to the second, evenly along the line.
        if (c.points > 1) {
            EXPECT_EQ(points.front(), (Point{c.length / 2, 50}));
            EXPECT_NEAR(points[1].x - points[0].x, c.length / double(c.points - 1), 1e-3);
        }
        EXPECT_EQ(points.back(), (Point{1.5 * c.length, 50}));
        // After smoothing, only the last two points stay stored, so the next move continues the
        // curve from them.
        EXPECT_EQ(stroke.storedPoints(), (std::vector<Point>{{c.length, 50}, {2 * c.length, 50}}));
    }
}

TEST(PaintLayerStrokeTest, ATapBecomesThreePointsAndANewStrokeStartsEmpty) {
    PaintLayerStroke stroke;
    stroke.begin(ToolTypeEraser);
    // A freshly begun stroke holds nothing, and fewer than three points smooth into an empty list.
    EXPECT_TRUE(stroke.calculateSmoothLinePoints().empty()); // fewer than 3: nothing
    // An end point alone fills the store with three copies of itself, which smooth into 129 points
    // all at the tap.
    stroke.addEndPoint({30, 40});
    ASSERT_EQ(stroke.storedPoints().size(), 3u);
    const auto dot = stroke.calculateSmoothLinePoints();
    ASSERT_EQ(dot.size(), 129u);
    for (const Point& p : dot) {
        EXPECT_EQ(p, (Point{30, 40}));
    }

    // Down and up in one place: the same dot.
    stroke.begin(ToolTypeEraser);
    stroke.addDownPoint({30, 40});
    stroke.addEndPoint({30, 40});
    EXPECT_EQ(stroke.storedPoints(), (std::vector<Point>(3, Point{30, 40})));

    stroke.addMovePoint({1, 1});
    // begin empties the stored points left by the earlier move and switches the tool.
    stroke.begin(ToolTypeMarker);
    EXPECT_TRUE(stroke.storedPoints().empty());
    EXPECT_EQ(stroke.toolType(), ToolTypeMarker);
}
