#pragma once
// The editor's pictures: page-turn arrows, the palm guard's handle, the side
// scroller, the handles of text and image boxes, the colour swatches of the
// brush panel (pens, pencils and markers hanging from the bar, tip down), the
// eraser sizes, and the text-box bar's colour well and picker background.

#include <QColor>
#include <QPainter>
#include <QSizeF>

namespace scribora::generator::editor {

void pageArrow(QPainter& p, QSizeF size, bool left);
void palmHandle(QPainter& p, QSizeF size);
void sideScroller(QPainter& p, QSizeF size);
void resizeHandle(QPainter& p, QSizeF size);
void penSwatch(QPainter& p, QSizeF size, QColor ink);
void pencilSwatch(QPainter& p, QSizeF size, QColor lead);
void markerSwatch(QPainter& p, QSizeF size, QColor ink);
// The eraser items by size: 0 a pencil's eraser end, 1 a small block, 2 a big one.
void eraserItem(QPainter& p, QSizeF size, int kind);
// A frame whose inside (inset 2) is left clear for the text colour behind it.
void colourWell(QPainter& p, QSizeF size);
// A seamless tile of woven dark linen.
void linenTile(QPainter& p, QSizeF size);

} // namespace scribora::generator::editor
