/*
 * Builds a callout outline as one path: the rounded body united with a triangular arrow on one
 * side, then simplified so the overlap leaves no inner edge. clampedTipOffset picks tip positions
 * that keep that arrow off the corners.
 */
#include "platform/ui/CalloutShape.h"

#include <QPolygonF>
#include <algorithm>

namespace platform {

QPainterPath CalloutShape::path(const Rect& body, CalloutSide side, double tipOffset) const {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(body.minX(), body.minY(), body.width(), body.height()), cornerRadius,
                           cornerRadius);
    // The base reaches a point into the body so the two shapes join without a seam.
    const double half = arrowBase / 2, a = arrowLength;
    // Top and bottom arrows use only x, and left and right arrows use only y.
    const double x = body.minX() + tipOffset, y = body.minY() + tipOffset;
    QPolygonF arrow;
    switch (side) {
    case CalloutSide::Top:
        arrow << QPointF(x - half, body.minY() + 1) << QPointF(x, body.minY() - a)
              << QPointF(x + half, body.minY() + 1);
        break;
    case CalloutSide::Bottom:
        arrow << QPointF(x - half, body.maxY() - 1) << QPointF(x, body.maxY() + a)
              << QPointF(x + half, body.maxY() - 1);
        break;
    case CalloutSide::Left:
        arrow << QPointF(body.minX() + 1, y - half) << QPointF(body.minX() - a, y)
              << QPointF(body.minX() + 1, y + half);
        break;
    case CalloutSide::Right:
        arrow << QPointF(body.maxX() - 1, y - half) << QPointF(body.maxX() + a, y)
              << QPointF(body.maxX() - 1, y + half);
        break;
    }
    QPainterPath arrowPath;
    arrowPath.addPolygon(arrow);
    return outline.united(arrowPath).simplified();
}

double CalloutShape::clampedTipOffset(double wanted, double span) const {
    const double edge = cornerRadius + arrowBase / 2;
    // edge is the least distance from either end. Radius 8 and base 20 give 18, so on a 100-long
    // side a wanted 5 becomes 18; a side shorter than 36 puts the tip at its middle.
    return span >= 2 * edge ? std::clamp(wanted, edge, span - edge) : span / 2;
}

} // namespace platform
