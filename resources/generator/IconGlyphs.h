#pragma once
// Clean vector glyphs for the buttons and icons, each a filled path fitted
// into the square `box` (in points). Line glyphs are outlined, so every glyph
// is filled the same way and takes the same emboss.

#include <QPainterPath>
#include <QRectF>

namespace scribora::generator::glyph {

QPainterPath gear(const QRectF& box);
QPainterPath padlock(const QRectF& box);
QPainterPath cross(const QRectF& box, double weight);
QPainterPath plus(const QRectF& box, double weight);
QPainterPath check(const QRectF& box, double weight);
QPainterPath magnifier(const QRectF& box);
// A chevron pointing left (`left`) or right.
QPainterPath chevron(const QRectF& box, bool left, double weight);
// A double-headed arrow along the falling diagonal (a resize handle).
QPainterPath diagonalArrows(const QRectF& box);
// Three rules aligned left (0), centred (1) or right (2), as text.
QPainterPath textLines(const QRectF& box, int alignment);
// A frame with two short rules at its top (0), middle (1) or bottom (2).
QPainterPath blockInFrame(const QRectF& box, int alignment);
// Horizontal grip ridges (a handle to drag), or vertical with `vertical`.
QPainterPath grip(const QRectF& box, int ridges, bool vertical);
QPainterPath envelope(const QRectF& box);
QPainterPath picture(const QRectF& box);
QPainterPath folder(const QRectF& box);
QPainterPath openBox(const QRectF& box);
QPainterPath notePage(const QRectF& box);
QPainterPath printer(const QRectF& box);
// The drawing tools, lying along the rising diagonal, tip at the lower left.
QPainterPath pen(const QRectF& box);
QPainterPath marker(const QRectF& box);
QPainterPath eraser(const QRectF& box);
QPainterPath letterT(const QRectF& box);
// A dashed selection rectangle with a corner handle.
QPainterPath selection(const QRectF& box);
// A curved arrow turning back to the left (undo), or mirrored (redo).
QPainterPath turnArrow(const QRectF& box, bool redo);
// A tray with an arrow leaving it upward.
QPainterPath share(const QRectF& box);
QPainterPath house(const QRectF& box);
// The digit one, as a badge shows it.
QPainterPath digitOne(const QRectF& box);

} // namespace scribora::generator::glyph
