#pragma once
// The points of an eraser stroke under way and their smoothing into evenly
// spaced brush points: quadratic curves through the midpoints of each triple
// of stored points. A point stored twice in a row is where a curve starts or
// ends, so a stroke runs from its touch-down point to where it ended.

#include "platform/graphics/Geometry.h"

#include <vector>

namespace scribora {

class PaintLayerStroke {
public:
    // A stroke starts empty, with the tool that was selected at its start.
    void begin(int toolType);
    int toolType() const { return toolType_; }

    // The touch-down point, stored twice: the first curve starts at it.
    void addDownPoint(platform::Point point);
    // Appends the point of a move unless, from the third point on, it lies
    // within 2 points of the last one in both directions. True when appended.
    bool addMovePoint(platform::Point point);
    // The end of a touch: appends it where the finger moved on from the last
    // point, then once more, so the last curve reaches it; and repeats it
    // until there are three, so that a tap still stamps one dot.
    void addEndPoint(platform::Point point);

    // The smoothed points of every stored triple, in points; keeps only the
    // last two stored points afterwards. Nothing while fewer than 3 are stored.
    std::vector<platform::Point> calculateSmoothLinePoints();

    const std::vector<platform::Point>& storedPoints() const { return storedPoints_; }
    void clear() { storedPoints_.clear(); }

private:
    std::vector<platform::Point> storedPoints_;
    int toolType_ = 0;
};

} // namespace scribora
