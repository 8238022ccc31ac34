#pragma once
// Conversions between the platform's geometry and colour types and Qt's.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace platform {

inline QPointF toQt(Point p) {
    return {p.x, p.y};
}
inline QSizeF toQt(Size s) {
    return {s.width, s.height};
}
// A null rectangle becomes an empty QRectF.
inline QRectF toQt(const Rect& r) {
    return r.isNull() ? QRectF() : QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}
// Both apply x' = a*x + c*y + tx, y' = b*x + d*y + ty.
inline QTransform toQt(const AffineTransform& t) {
    return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}
inline QColor toQt(const Color& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

inline Point fromQt(QPointF p) {
    return {p.x(), p.y()};
}
inline Size fromQt(QSizeF s) {
    return {s.width(), s.height()};
}
inline Rect fromQt(const QRectF& r) {
    return Rect(r.x(), r.y(), r.width(), r.height());
}
inline AffineTransform fromQt(const QTransform& t) {
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}
inline Color fromQt(const QColor& c) {
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

} // namespace platform
