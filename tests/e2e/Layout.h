#pragma once
// Where things are in the 768 × 1024 window at scale 1 (status bar 20
// points, then the root view): the points a user would click.

#include <QPoint>
#include <QRect>

namespace e2e::layout {

// Library
inline constexpr QPoint kAddButton{101, 41};
inline constexpr QPoint kSettingsButton{650, 41};
// Settings popover (below the settings button)
inline constexpr QPoint kSettingsDropBox{588, 219};
inline constexpr QPoint kSettingsEvernote{588, 263};
// The middle of the library cell at `position` (three columns of 256, rows of 332).
inline QPoint libraryCell(int position) {
    return {128 + 256 * (position % 3), 226 + 332 * (position / 3)};
}
// The middle of the delete button on the top-left corner of a cell in edit mode.
inline QPoint libraryCellDelete(int position) {
    return libraryCell(position) + QPoint(-96, -118);
}
inline constexpr int kDeleteButtonRadius = 15;
// Cancel of the deletion question that drops from the first cell's delete button.
inline constexpr QPoint kQuestionCancel{229, 208};
// A cell's paper sheet, away from its gear and its labels.
inline constexpr QPoint kFirstCellPaperTopLeft{40, 112};
inline constexpr QPoint kFirstCellPaperBottomRight{220, 330};

// Welcome guide: a 616 x 520 card centred on the root view.
inline constexpr QPoint kGuideClose{635, 755};
inline constexpr QPoint kGuideSwipeFrom{600, 450};
inline constexpr QPoint kGuideSwipeTo{150, 450};

// Store: the library bar's Store button and, at the same place, the store's Back.
inline constexpr QPoint kStoreButton{40, 42};
inline constexpr QPoint kStoreBack{40, 42};
// The pack list's rows (130 high under the 44-point bar), away from their buttons, and the buttons.
inline QPoint storeRow(int row) {
    return {120, 20 + 44 + 130 * row + 40};
}
inline QPoint storeRowButton(int row) {
    return {238, 20 + 44 + 130 * row + 108};
}

// Notebook panel
inline constexpr QPoint kPanelTitleField{383, 319};
inline constexpr QPoint kPanelNextCategory{576, 373};
inline constexpr QPoint kPanelCreate{643, 257};
inline constexpr QPoint kPanelPasscodeOnOff{383, 736};

// Passcode keypad: digits 1-9 in rows of three, 0 below 8.
inline QPoint keypadDigit(int digit) {
    const int row = digit == 0 ? 3 : (digit - 1) / 3;
    const int column = digit == 0 ? 1 : (digit - 1) % 3;
    return {280 + 104 * column, 520 + 58 * row};
}

// Notebook view: the editor bar (y 20-64) and the page below it, whose
// origin is at window (0, 64).
inline constexpr QPoint kHomeButton{28, 41};
inline constexpr QPoint kShareButton{740, 41};
inline constexpr QPoint kPenTool{256, 41};
inline constexpr QPoint kEraserTool{358, 41};
inline constexpr QPoint kTextTool{409, 41};
inline constexpr QPoint kImageTool{460, 41};
// The top of the photo picker that drops from the picture tool, and a point
// away from it: a tap there closes it.
inline constexpr QRect kPhotoPickerTop{280, 64, 360, 200};
inline constexpr QPoint kBelowPhotoPicker{150, 900};
inline constexpr QPoint kRightArrow{738, 994};
inline constexpr QPoint kPageOrigin{0, 64};
// The brush panel, dropped under the bar (744 wide, centred): its swatch at
// a palette index, its size mark at a size index, and a point below it that
// raises it.
inline QPoint brushSwatch(int index) {
    return {50 + 44 * index, 110};
}
inline QPoint brushSizeMark(int index) {
    return {540 + 22 * index, 116};
}
inline constexpr QPoint kBelowToolPanel{384, 700};
// With the keyboard up the view moves up by the bar's height; the text
// bar's Done button sits just above the keyboard.
inline constexpr QPoint kTextDone{724, 740};

// Sharing panel (a popover below the share button)
inline constexpr QPoint kShareNotebook{662, 158};
inline constexpr QPoint kSharePdf{662, 207};
inline constexpr QPoint kShareToDocuments{516, 346};
inline constexpr QPoint kShareToDropBox{516, 390};
inline constexpr QPoint kShareToEvernote{516, 434};
inline constexpr QPoint kShareGo{711, 104};

} // namespace e2e::layout
