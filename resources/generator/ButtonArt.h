#pragma once
// Button faces: the stretchable backgrounds (caps of 6 points at the left and
// right, so the middle column is plain and stretches cleanly, vertically only
// a gradient) and the segmented alignment buttons of the text-box bar.

#include "resources/generator/ArtKit.h"

#include <QSizeF>

namespace scribora::generator::buttons {

// A face filling the size, with a one-point light line under it that makes
// it sit in the bar. `dimmed` fades it for the disabled state.
void face(QPainter& p, QSizeF size, const art::Look& look, art::Corners corners = art::Corners::All,
          bool dimmed = false);
// One piece of a three-piece segmented control: position 0 (left), 1 or 2
// (right), showing `glyph` (in the 24-point grid of IconGlyphs).
void segment(QPainter& p, QSizeF size, int position, bool active, const QPainterPath& glyph);

} // namespace scribora::generator::buttons
