#pragma once
// The outline shared by the kit's callouts (the popover's frame, the edit
// menu's bar): a rounded body with a triangular arrow standing out of one
// side, its tip at an offset along that side.

#include "platform/graphics/Geometry.h"

#include <QPainterPath>

namespace platform {

enum class CalloutSide { Top, Bottom, Left, Right };

struct CalloutShape {
    double cornerRadius = 0;
    double arrowLength = 0; // how far the tip stands out of the body
    double arrowBase = 0;

    // The body and its arrow as one path; `tipOffset` runs along the side
    // from the body's left (top and bottom sides) or top (left and right).
    QPainterPath path(const Rect& body, CalloutSide side, double tipOffset) const;
    // The tip's offset nearest `wanted` that keeps the arrow off the rounded
    // corners of a side `span` long.
    double clampedTipOffset(double wanted, double span) const;
};

} // namespace platform
