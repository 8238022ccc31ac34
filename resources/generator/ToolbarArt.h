#pragma once
// Pictures for the bars' own controls, whose looks the screens lay out
// themselves: the editor bar's tool, undo, redo, share and home buttons, the
// library bar's new-notebook button, the search field and its sort buttons.

#include <QPainter>
#include <QPainterPath>
#include <QSizeF>

namespace scribora::generator::toolbar {

enum class IconState { Normal, Held, Selected, Disabled };
// A glyph (in the 24-point grid of IconGlyphs) centred on the bar; held and
// selected buttons sit in a pressed well, a selected one lit gold.
void barIcon(QPainter& p, QSizeF size, const QPainterPath& glyph, IconState state);
// A walnut button face with a plus (the new notebook).
void addButton(QPainter& p, QSizeF size, bool held);
// A white rounded field with a magnifier in its 30-point left cap.
void searchField(QPainter& p, QSizeF size);
// The left or right half of the sort choice, stretchable with caps of 6.
void sortSegment(QPainter& p, QSizeF size, bool left, bool selected);

} // namespace scribora::generator::toolbar
