#pragma once
// The library's pictures: the paper sheets under the notebook thumbnails,
// their locked forms, the edit-mode buttons and marks, the bar, the search
// field's clear button and the paper strip's selection frame.

#include <QPainter>
#include <QSizeF>

namespace scribora::generator::library {

// The sheet under a 192 × 240 thumbnail placed 9 right of and 2 below its
// origin: a leather binding at the left, one or three pages, a soft shadow.
void paperSheet(QPainter& p, QSizeF size, int pages, bool locked);
enum class EditGlyph { Gear, Padlock };
// The round edit buttons centred on a sheet; `pressed` is the held state.
void editButton(QPainter& p, QSizeF size, EditGlyph glyph, bool pressed);
// A red round button with a white cross (deleting a notebook or a box).
void deleteButton(QPainter& p, QSizeF size);
// The drag mark at the bottom of a thumbnail in edit mode.
void dragMark(QPainter& p, QSizeF size);
void searchClearButton(QPainter& p, QSizeF size);
// A 4-point gold frame around a 192 × 240 paper at (4, 4).
void selectionFrame(QPainter& p, QSizeF size);
// The walnut bar, plain along its width so it stretches.
void barBackground(QPainter& p, QSizeF size);

} // namespace scribora::generator::library
