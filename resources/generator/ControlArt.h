#pragma once
// Pictures for the panels' own controls, whose layout the screens make in
// code: the panels dropping from the editor bar with their size slider and
// separators, the passcode keypad, the modal panels' background, and the
// list accessories (check mark, disclosure chevron).

#include <QPainter>
#include <QSizeF>

namespace scribora::generator::controls {

// A dark panel hanging from the bar: square top in the bar's shadow, round
// bottom corners; caps 12 (top), 14 (sides), 16 (bottom).
void dropPanel(QPainter& p, QSizeF size);
void sliderKnob(QPainter& p, QSizeF size);
void sliderMark(QPainter& p, QSizeF size);
// A vertical groove, stretchable along its height.
void separator(QPainter& p, QSizeF size);
// A cream key, stretchable with caps of 8 at the sides.
void keypadKey(QPainter& p, QSizeF size, bool held);
// The recessed place of one passcode digit.
void digitPlace(QPainter& p, QSizeF size);
// A red rounded band behind the failure notice, caps of 12 at the sides.
void failureBand(QPainter& p, QSizeF size);
void checkMark(QPainter& p, QSizeF size);
void disclosure(QPainter& p, QSizeF size);

} // namespace scribora::generator::controls
