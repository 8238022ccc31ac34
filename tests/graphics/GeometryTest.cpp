/*
 * Tests value geometry: the "{{x, y}, {w, h}}" string forms of rects, points and sizes, rect
 * intersection, union, containment and standardising, and affine transforms that compose, invert
 * and map rects to bounding boxes.
 */
#include "platform/graphics/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

TEST(GeometryTest, RectStringFormsBothWays) {
    struct Case {
        Rect rect;
        const char* text;
    };
    const Case cases[] = {
        {Rect(0, 0, 768, 960), "{{0, 0}, {768, 960}}"},
        {Rect(10.5, -2, 0.25, 3), "{{10.5, -2}, {0.25, 3}}"},
        {Rect(0.1, 0, 1e6, 44), "{{0.1, 0}, {1000000, 44}}"},
    };
    // Each case must print exactly and parse back equal, so printing drops trailing zeros and
    // writes 1e6 as 1000000.
    for (const auto& c : cases) {
        EXPECT_EQ(stringFromRect(c.rect), c.text);
        EXPECT_EQ(rectFromString(c.text), c.rect) << c.text;
    }
    // Unparsable text gives the empty Rect rather than an error, and the parser does not require
    // spaces.
    EXPECT_EQ(rectFromString("garbage"), Rect());
    EXPECT_EQ(rectFromString("{{1,2},{3,4}}"), Rect(1, 2, 3, 4));
    EXPECT_EQ(stringFromPoint({1, 2}), "{1, 2}");
    EXPECT_EQ(sizeFromString("{192, 240}"), (Size{192, 240}));
}

TEST(GeometryTest, IntersectionUnionAndContainment) {
    Rect a(0, 0, 100, 100), b(50, 50, 100, 100), far(300, 300, 1, 1);
    EXPECT_EQ(a.intersection(b), Rect(50, 50, 50, 50));
    EXPECT_TRUE(a.intersection(far).isNull());
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 150, 150));
    EXPECT_TRUE(a.contains(Point{0, 0}));
    // Containment is half-open: the min corner (0, 0) is inside, but x = 100, the max edge, is
    // not.
    EXPECT_FALSE(a.contains(Point{100, 50}));
    // Standardising moves the origin by the negative extent: 10 + (-5) = 5 on each axis.
    EXPECT_EQ(Rect(10, 10, -5, -5).standardized(), Rect(5, 5, 5, 5));
}

TEST(GeometryTest, TransformsComposeInvertAndMapRects) {
    // The scale added last acts on the point first: (1, 1) × 2 = (2, 2), plus (10, 20) gives (12,
    // 22).
    auto t = AffineTransform::identity().translatedBy(10, 20).scaledBy(2, 2);
    Point p = t.apply(Point{1, 1});
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 22);
    auto inv = t.inverted();
    ASSERT_TRUE(inv);
    Point back = inv->apply(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    // A zero x scale makes the matrix singular, so inverted() gives an empty result.
    EXPECT_FALSE(AffineTransform::scale(0, 1).inverted());
    // A quarter turn maps the 10 × 20 rect onto x in [-20, 0], so the result is its bounding box
    // with width and height swapped.
    Rect r = AffineTransform::rotation(M_PI / 2).apply(Rect(0, 0, 10, 20));
    EXPECT_NEAR(r.minX(), -20, 1e-9);
    EXPECT_NEAR(r.width(), 20, 1e-9);
    EXPECT_NEAR(r.height(), 10, 1e-9);
}
