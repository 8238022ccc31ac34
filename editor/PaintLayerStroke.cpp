/*
 * Collects the touch points of a stroke and turns each run of three stored points into brush
 * points along a quadratic curve. The curve runs from the midpoint of the first pair to the
 * midpoint of the second pair, with the middle point as control. begin empties the store, the add
 * methods fill it, and calculateSmoothLinePoints samples every stored triple and then keeps only
 * the last two points. Those two open the next call's first triple, so successive calls continue
 * one unbroken line.
 */
#include "editor/PaintLayerStroke.h"

#include "editor/ToolsManager.h"

#include <algorithm>
#include <cmath>

namespace scribora {

using platform::Point;

namespace {

// Moves within this distance of the last stored point on both axes are dropped, in points.
constexpr double kMinimumMove = 2.0;
// Upper bound on the samples drawn for one curve, whatever its length.
constexpr int kMaximumSegmentPoints = 128;

struct Spacing {
    double step;
    int minimum;
};

// The step is the spacing between samples and the minimum is a floor on their count. For example,
// a marker curve 40 points long gives floor(40 / 2) = 20 samples, within 16..128. A pen curve of
// 40 gives 40, raised to 128. Any other tool gets 0 samples, so only the end midpoint is emitted.
Spacing spacingFor(int toolType) {
    switch (toolType) {
    case ToolTypeMarker:
        return {2, 16};
    case ToolTypePen:
    case ToolTypeEraser:
        return {1, 128};
    default:
        return {0, 0};
    }
}

Point midpoint(Point a, Point b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

} // namespace

void PaintLayerStroke::begin(int toolType) {
    // Points an ignored end left behind never join a new stroke.
    storedPoints_.clear();
    toolType_ = toolType;
}

void PaintLayerStroke::addDownPoint(Point point) {
    storedPoints_.push_back(point);
    storedPoints_.push_back(point);
}

bool PaintLayerStroke::addMovePoint(Point point) {
    // The filter starts only at the third point, so the first move after the doubled down point is
    // always stored.
    if (storedPoints_.size() >= 3) {
        const Point& last = storedPoints_.back();
        if (std::abs(point.x - last.x) <= kMinimumMove && std::abs(point.y - last.y) <= kMinimumMove) {
            return false;
        }
    }
    storedPoints_.push_back(point);
    return true;
}

void PaintLayerStroke::addEndPoint(Point point) {
    // A tap (down, then end at the same place) holds two equal points here, gets one more, and
    // ends with three.
    if (storedPoints_.empty() || storedPoints_.back() != point) {
        storedPoints_.push_back(point);
    }
    storedPoints_.push_back(point);
    while (storedPoints_.size() < 3) {
        storedPoints_.push_back(point);
    }
}

std::vector<Point> PaintLayerStroke::calculateSmoothLinePoints() {
    std::vector<Point> smoothed;
    if (storedPoints_.size() < 3) {
        return smoothed;
    }
    const Spacing spacing = spacingFor(toolType_);
    // When p0 equals p1, as with the doubled down point, m1 is p0, so the first curve starts
    // exactly at the touch-down.
    for (std::size_t i = 2; i < storedPoints_.size(); ++i) {
        const Point p0 = storedPoints_[i - 2], p1 = storedPoints_[i - 1], p2 = storedPoints_[i];
        const Point m1 = midpoint(p0, p1), m2 = midpoint(p1, p2);
        const double distance = std::hypot(m2.x - m1.x, m2.y - m1.y);
        // A tool without a step takes its minimum rather than dividing by 0.
        int n = spacing.step > 0 ? int(std::floor(distance / spacing.step)) : spacing.minimum;
        n = std::clamp(n, spacing.minimum, kMaximumSegmentPoints);
        float t = 0;
        // With n = 0 the loop does not run and the increment is unused. Otherwise t steps from 0
        // up to just under 1.
        const float increment = n > 0 ? 1.0f / float(n) : 0.0f;
        for (int k = 0; k < n; ++k) {
            const double u = 1.0 - t;
            smoothed.push_back({u * u * m1.x + 2 * t * u * p1.x + double(t) * t * m2.x,
                                u * u * m1.y + 2 * t * u * p1.y + double(t) * t * m2.y});
            t += increment;
        }
        // The loop stops short of t = 1, so the curve's end is appended here; the next triple's m1
        // is this same point.
        smoothed.push_back(m2);
    }
    // At least three points are stored here, so end() - 2 is valid.
    storedPoints_.erase(storedPoints_.begin(), storedPoints_.end() - 2);
    return smoothed;
}

} // namespace scribora
