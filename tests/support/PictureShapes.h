#pragma once
// Pictures of one black shape on white, and where a dark shape lies in an
// image: what tells whether a picture kept its proportions where it is drawn.

#include <QImage>
#include <QRect>
#include <QSize>

namespace testing_support {

enum class Shape { Circle, Square };

// A white picture of `size` pixels with a black shape `side` pixels across,
// centred.
QImage pictureWithShape(QSize size, Shape shape, int side);

// The bounds of the pixels within `area` that are darker than mid-grey and
// more opaque than not; empty when there are none.
QRect darkBounds(const QImage& image, const QRect& area);

} // namespace testing_support
