// The interface images of the bundle, one row each: file name, size in
// points, what it shows, the screen that shows it, and how it is drawn.
// Images named "..._over" are the normal state of the library's edit
// buttons and the held state of the others, as their screens use them.
#include "resources/generator/ButtonArt.h"
#include "resources/generator/EditorArt.h"
#include "resources/generator/IconGlyphs.h"
#include "resources/generator/InterfaceImages.h"
#include "resources/generator/LibraryArt.h"
#include "resources/generator/PanelArt.h"

namespace scribora::generator {

namespace {

// Each row fills InterfaceImage in field order: 1x file name, width and height in points,
// description, screen, then a captureless lambda that converts to the plain draw function pointer.
// No row gives a Caps value, so every caps field keeps its zero default, and the cap sizes quoted
// in the descriptions live only in that text. The 13-point width of the stretchable buttons is two
// 6-point caps around one plain column.
const InterfaceImage table[] = {
    {"1_paper.png", 210, 252, "a notebook of one page under its thumbnails", "library grid cell",
     [](QPainter& p, QSizeF s) { library::paperSheet(p, s, 1, false); }},
    {"3_papers.png", 216, 258, "a notebook of several pages under its thumbnails", "library grid cell",
     [](QPainter& p, QSizeF s) { library::paperSheet(p, s, 3, false); }},
    {"1_paper_locked.png", 210, 252, "a locked notebook of one page, padlock on veiled paper",
     "library grid cell", [](QPainter& p, QSizeF s) { library::paperSheet(p, s, 1, true); }},
    {"3_papers_locked.png", 216, 258, "a locked notebook of several pages", "library grid cell",
     [](QPainter& p, QSizeF s) { library::paperSheet(p, s, 3, true); }},
    {"settings_btn_over.png", 64, 64, "round gear button (its normal state)",
     "library grid cell in edit mode",
     [](QPainter& p, QSizeF s) { library::editButton(p, s, library::EditGlyph::Gear, false); }},
    {"settings_btn.png", 64, 64, "round gear button, held", "library grid cell in edit mode",
     [](QPainter& p, QSizeF s) { library::editButton(p, s, library::EditGlyph::Gear, true); }},
    {"lock_btn_over.png", 64, 64, "round padlock button (its normal state)", "library grid cell in edit mode",
     [](QPainter& p, QSizeF s) { library::editButton(p, s, library::EditGlyph::Padlock, false); }},
    {"lock_btn.png", 64, 64, "round padlock button, held", "library grid cell in edit mode",
     [](QPainter& p, QSizeF s) { library::editButton(p, s, library::EditGlyph::Padlock, true); }},
    {"delete_btn.png", 36, 36, "red round cross button at the sheet's corner",
     "library grid cell in edit mode", [](QPainter& p, QSizeF s) { library::deleteButton(p, s); }},
    {"touch-btn.png", 44, 16, "drag mark at the bottom of a thumbnail", "library grid cell in edit mode",
     [](QPainter& p, QSizeF s) { library::dragMark(p, s); }},
    {"search_clear_btn.png", 19, 19, "grey round cross clearing the field", "library search bar",
     [](QPainter& p, QSizeF s) { library::searchClearButton(p, s); }},
    {"sel_frame.png", 200, 248, "gold frame around the chosen paper (192 x 240 at 4, 4)",
     "notebook panel paper strip", [](QPainter& p, QSizeF s) { library::selectionFrame(p, s); }},
    {"bar_bg.png", 10, 44, "walnut bar, stretchable (caps 2 or 4 at the sides)",
     "editor bar, text-box bar, store bar, More bar",
     [](QPainter& p, QSizeF s) { library::barBackground(p, s); }},
    {"normal_btn.png", 13, 30, "walnut button, stretchable (caps 6 at the sides)",
     "library bar, store and More bars, text-box bar, panels",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::walnut()); }},
    {"over_btn.png", 13, 30, "walnut button held, stretchable (caps 6 at the sides)",
     "library bar, store and More bars, text-box bar, panels",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::walnutPressed()); }},
    {"blue_btn.png", 13, 30, "slate-blue confirming button, stretchable (caps 6 at the sides)",
     "text-box bar Done, notebook panel Create, sharing Share",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::slate()); }},
    {"blue_btn_over.png", 13, 30, "slate-blue button held, stretchable (caps 6 at the sides)",
     "text-box bar Done, notebook panel Create, sharing Share",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::slatePressed()); }},
    {"red_btn.png", 13, 30, "brick-red buying button, stretchable (caps 6 at the sides)",
     "store rows, notebook panel pack cover",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::brick()); }},
    {"red_btn_over.png", 13, 30, "brick-red button held, stretchable (caps 6 at the sides)",
     "store rows, notebook panel pack cover",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::brickPressed()); }},
    {"gray_btn.png", 13, 30, "pewter button of an installed pack, stretchable (caps 6 at the sides)",
     "store rows", [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::pewter()); }},
    {"btn-red.png", 13, 44, "brick-red destructive button, stretchable (caps 6 at the sides)",
     "deletion question, settings clean-up",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::brick()); }},
    {"btn-black.png", 13, 44, "charcoal cancelling button, stretchable (caps 6 at the sides)",
     "deletion question", [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::charcoal()); }},
    {"up_normal.png", 13, 40, "upper button of a pair (top corners round), stretchable (caps 6 at the sides)",
     "notebook panel passcode on/off",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::walnut(), art::Corners::Top); }},
    {"up_over.png", 13, 40, "upper button of a pair, held", "notebook panel passcode on/off",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::walnutPressed(), art::Corners::Top); }},
    {"down_normal.png", 13, 40,
     "lower button of a pair (bottom corners round), stretchable (caps 6 at the sides)",
     "notebook panel change passcode",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::walnut(), art::Corners::Bottom); }},
    {"down_over.png", 13, 40, "lower button of a pair, held", "notebook panel change passcode",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::walnutPressed(), art::Corners::Bottom); }},
    {"down_disabled.png", 13, 40, "lower button of a pair, faded", "notebook panel change passcode",
     [](QPainter& p, QSizeF s) { buttons::face(p, s, art::looks::walnut(), art::Corners::Bottom, true); }},
    {"color_selector.png", 36, 30, "cream frame, clear inside (inset 2) for the text colour", "text-box bar",
     [](QPainter& p, QSizeF s) { editor::colourWell(p, s); }},
    {"left_unactive.png", 43, 30, "segment: text aligned left", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // The glyph is built in a 24-point square at the origin and handed to segment as a
         // finished path. The same number goes to segment and to the glyph: here 0 for both, and
         // textLines with 0 sets its three rules flush left.
         buttons::segment(p, s, 0, false, glyph::textLines(QRectF(0, 0, 24, 24), 0));
     }},
    {"left_active.png", 43, 30, "segment: text aligned left, selected", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // The same segment and glyph as left_unactive.png; only the selected flag turns true, so
         // the two files of this pair differ only in how segment draws that state.
         buttons::segment(p, s, 0, true, glyph::textLines(QRectF(0, 0, 24, 24), 0));
     }},
    {"center_unactive.png", 43, 30, "segment: text aligned center", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // Index 1 in both places; textLines with 1 centres its rules.
         buttons::segment(p, s, 1, false, glyph::textLines(QRectF(0, 0, 24, 24), 1));
     }},
    {"center_active.png", 43, 30, "segment: text aligned center, selected", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // This is the selected twin of center_unactive.png, built from the same two index values.
         buttons::segment(p, s, 1, true, glyph::textLines(QRectF(0, 0, 24, 24), 1));
     }},
    {"right_unactive.png", 43, 30, "segment: text aligned right", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // Index 2 in both places; textLines with 2 sets its rules flush right.
         buttons::segment(p, s, 2, false, glyph::textLines(QRectF(0, 0, 24, 24), 2));
     }},
    {"right_active.png", 43, 30, "segment: text aligned right, selected", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // This is the selected twin of right_unactive.png. The glyph path is rebuilt on each call
         // of the lambda, so each render makes a fresh one.
         buttons::segment(p, s, 2, true, glyph::textLines(QRectF(0, 0, 24, 24), 2));
     }},
    {"up_unactive.png", 43, 30, "segment: text at the top", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // blockInFrame replaces textLines for the vertical set, and its 0 puts the two short
         // rules at the top of the frame. The segment gets 0 as well.
         buttons::segment(p, s, 0, false, glyph::blockInFrame(QRectF(0, 0, 24, 24), 0));
     }},
    {"up_active.png", 43, 30, "segment: text at the top, selected", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // This is the selected twin of up_unactive.png. The glyph box stays 24 points whatever
         // size the row has; the row's 43 by 30 reaches segment only through s.
         buttons::segment(p, s, 0, true, glyph::blockInFrame(QRectF(0, 0, 24, 24), 0));
     }},
    {"center_height_unactive.png", 43, 30, "segment: text at the middle", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // Index 1 for both; blockInFrame with 1 puts the rules in the middle of the frame.
         buttons::segment(p, s, 1, false, glyph::blockInFrame(QRectF(0, 0, 24, 24), 1));
     }},
    {"center_height_active.png", 43, 30, "segment: text at the middle, selected", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // This is the selected twin of center_height_unactive.png.
         buttons::segment(p, s, 1, true, glyph::blockInFrame(QRectF(0, 0, 24, 24), 1));
     }},
    {"down_align_unactive.png", 43, 30, "segment: text at the bottom", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // Index 2 for both; blockInFrame with 2 puts the rules at the bottom of the frame.
         buttons::segment(p, s, 2, false, glyph::blockInFrame(QRectF(0, 0, 24, 24), 2));
     }},
    {"down_align_active.png", 43, 30, "segment: text at the bottom, selected", "text-box bar",
     [](QPainter& p, QSizeF s) {
         // This is the selected twin of down_align_unactive.png, and the last of the twelve
         // segment images.
         buttons::segment(p, s, 2, true, glyph::blockInFrame(QRectF(0, 0, 24, 24), 2));
     }},
    {"pattern.png", 32, 32, "seamless dark linen tile", "text colour picker background",
     [](QPainter& p, QSizeF s) { editor::linenTile(p, s); }},
    {"arrow_left.png", 36, 36, "round previous-page arrow", "notebook view",
     [](QPainter& p, QSizeF s) { editor::pageArrow(p, s, true); }},
    {"arrow_right.png", 36, 36, "round next-page arrow", "notebook view",
     [](QPainter& p, QSizeF s) { editor::pageArrow(p, s, false); }},
    {"pipka_wrist.png", 128, 26, "palm guard handle, a tab with grip ridges", "notebook view palm guard",
     [](QPainter& p, QSizeF s) { editor::palmHandle(p, s); }},
    {"scroll.png", 30, 160, "side scroller tab with grip ridges", "notebook view side scroller",
     [](QPainter& p, QSizeF s) { editor::sideScroller(p, s); }},
    {"delete_resize.png", 30, 30, "red round cross deleting a box", "text and image boxes",
     [](QPainter& p, QSizeF s) { library::deleteButton(p, s); }},
    {"transform_btn.png", 30, 30, "blue round diagonal arrows resizing a box",
     "text, image and selection boxes", [](QPainter& p, QSizeF s) { editor::resizeHandle(p, s); }},
    {"pen_black.png", 44, 100, "black pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(0, 0, 0)); }},
    {"pen_blue.png", 44, 100, "blue pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(0, 15, 85)); }},
    {"pen_cyan.png", 44, 100, "cyan pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(0, 226, 247)); }},
    {"pen_gray.png", 44, 100, "gray pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(89, 89, 89)); }},
    {"pen_green.png", 44, 100, "green pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(57, 187, 0)); }},
    {"pen_orange.png", 44, 100, "orange pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(255, 84, 0)); }},
    {"pen_purple.png", 44, 100, "purple pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(250, 0, 250)); }},
    {"pen_red.png", 44, 100, "red pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(255, 0, 0)); }},
    {"pen_white.png", 44, 100, "white pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(255, 255, 255)); }},
    {"pen_yellow.png", 44, 100, "yellow pen, tip down", "brush panel (pen)",
     [](QPainter& p, QSizeF s) { editor::penSwatch(p, s, QColor(255, 180, 0)); }},
    {"pencil_black.png", 44, 100, "black pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(0, 0, 0)); }},
    {"pencil_blue.png", 44, 100, "blue pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(0, 15, 85)); }},
    {"pencil_cyan.png", 44, 100, "cyan pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(0, 226, 247)); }},
    {"pencil_gray.png", 44, 100, "gray pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(89, 89, 89)); }},
    {"pencil_green.png", 44, 100, "green pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(57, 187, 0)); }},
    {"pencil_orange.png", 44, 100, "orange pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(255, 84, 0)); }},
    {"pencil_purple.png", 44, 100, "purple pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(250, 0, 250)); }},
    {"pencil_red.png", 44, 100, "red pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(255, 0, 0)); }},
    {"pencil_white.png", 44, 100, "white pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(255, 255, 255)); }},
    {"pencil_yellow.png", 44, 100, "yellow pencil, tip down", "brush panel (pencil)",
     [](QPainter& p, QSizeF s) { editor::pencilSwatch(p, s, QColor(255, 180, 0)); }},
    {"blue.png", 60, 100, "blue marker, chisel tip down", "brush panel (marker)",
     [](QPainter& p, QSizeF s) { editor::markerSwatch(p, s, QColor(0, 144, 255)); }},
    {"green.png", 60, 100, "green marker, chisel tip down", "brush panel (marker)",
     [](QPainter& p, QSizeF s) { editor::markerSwatch(p, s, QColor(128, 170, 45)); }},
    {"orange.png", 60, 100, "orange marker, chisel tip down", "brush panel (marker)",
     [](QPainter& p, QSizeF s) { editor::markerSwatch(p, s, QColor(255, 108, 0)); }},
    {"purple.png", 60, 100, "purple marker, chisel tip down", "brush panel (marker)",
     [](QPainter& p, QSizeF s) { editor::markerSwatch(p, s, QColor(245, 20, 219)); }},
    {"red.png", 60, 100, "red marker, chisel tip down", "brush panel (marker)",
     [](QPainter& p, QSizeF s) { editor::markerSwatch(p, s, QColor(255, 0, 0)); }},
    {"yellow.png", 60, 100, "yellow marker, chisel tip down", "brush panel (marker)",
     [](QPainter& p, QSizeF s) { editor::markerSwatch(p, s, QColor(255, 234, 0)); }},
    {"pencil.png", 36, 100, "pencil's eraser end down: the 16-point eraser", "eraser panel",
     [](QPainter& p, QSizeF s) { editor::eraserItem(p, s, 0); }},
    {"small.png", 52, 100, "small block eraser: the 32-point eraser", "eraser panel",
     [](QPainter& p, QSizeF s) { editor::eraserItem(p, s, 1); }},
    {"medium.png", 76, 100, "large block eraser: the 64-point eraser", "eraser panel",
     [](QPainter& p, QSizeF s) { editor::eraserItem(p, s, 2); }},
    {"custom_popover_bg.png", 124, 104, "dark popover panel with header, caps 56 / 60 / 44 / 60", "popovers",
     [](QPainter& p, QSizeF s) { panels::popoverBackground(p, s); }},
    {"pipka.png", 30, 14, "popover arrow pointing up", "popovers",
     [](QPainter& p, QSizeF s) { panels::popoverArrow(p, s, false); }},
    {"popup_pipka_down.png", 30, 14, "popover arrow pointing down", "popovers",
     [](QPainter& p, QSizeF s) { panels::popoverArrow(p, s, true); }},
    {"password_dot.png", 16, 16, "dark dot of a typed digit", "passcode panel",
     [](QPainter& p, QSizeF s) { panels::passcodeDot(p, s); }},
    {"left_background.png", 320, 8, "dark list background, caps 1 or 2 at top and bottom",
     "store pack list and its selected row", [](QPainter& p, QSizeF s) { panels::listBackground(p, s); }},
    {"store_separator.png", 320, 2, "groove between rows", "store pack list",
     [](QPainter& p, QSizeF s) { panels::listSeparator(p, s); }},
    {"MoreTopPlaceholderBg.png", 4, 144, "leather band, caps 60 at top and bottom, 1 at the sides",
     "More screen", [](QPainter& p, QSizeF s) { panels::topBand(p, s); }},
    {"frameBorder.png", 29, 29, "white frame over a banner picture, caps 14", "message banner",
     [](QPainter& p, QSizeF s) { panels::bannerFrame(p, s); }},
    {"btn-banner-ipad.png", 44, 44, "round close button", "message banner (tablet)",
     [](QPainter& p, QSizeF s) { panels::closeButton(p, s); }},
    {"btn-banner.png", 30, 30, "round close button", "message banner",
     [](QPainter& p, QSizeF s) { panels::closeButton(p, s); }},
    {"badge_1.png", 27, 28, "red news badge with a one", "library bar More button",
     [](QPainter& p, QSizeF s) { panels::newsBadge(p, s); }},
    {"mail_SK.png", 32, 32, "icon tile: envelope", "sharing panel",
     [](QPainter& p, QSizeF s) { panels::destinationIcon(p, s, panels::Destination::Mail); }},
    {"photos.png", 32, 32, "icon tile: picture", "sharing panel",
     [](QPainter& p, QSizeF s) { panels::destinationIcon(p, s, panels::Destination::Photos); }},
    {"itunes.png", 32, 32, "icon tile: folder of shared files", "sharing panel",
     [](QPainter& p, QSizeF s) { panels::destinationIcon(p, s, panels::Destination::FileSharing); }},
    {"dropbox.png", 32, 32, "icon tile: open box of the file host", "sharing panel, settings",
     [](QPainter& p, QSizeF s) { panels::destinationIcon(p, s, panels::Destination::FileHost); }},
    {"evetnote.png", 32, 32, "icon tile: note page of the note service", "sharing panel, settings",
     [](QPainter& p, QSizeF s) { panels::destinationIcon(p, s, panels::Destination::NoteService); }},
    {"printer.png", 32, 32, "icon tile: printer", "sharing panel Print row",
     [](QPainter& p, QSizeF s) { panels::destinationIcon(p, s, panels::Destination::Printer); }},
};

} // namespace

// Hands out this file's rows as a read-only view. The array has static storage, so the span stays
// valid for the whole run and callers may keep it; rows come in table order.
std::span<const InterfaceImage> InterfaceImages::all() {
    // The array converts to std::span with its length taken from the array itself, so adding or
    // removing a row needs no count kept elsewhere.
    return table;
}

} // namespace scribora::generator
