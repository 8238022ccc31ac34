#pragma once
// The welcome guide's pictures: its card and one drawn scene per page, each
// showing the gesture or place its text explains on a small tablet.

#include <QPainter>
#include <QSizeF>

namespace scribora::generator::tutorial {

// The guide's card: cream paper in a walnut frame, plain between 24-point caps.
void card(QPainter& p, QSizeF size);

enum class Scene {
    Library,        // the notebooks in their grid
    HeldNotebook,   // a finger holding a notebook, its edit buttons showing
    SearchPullDown, // the search bar pulled down above the grid
    ToolBar,        // the editor bar, a finger on the pen
    TextBox,        // "T" chosen, a text box on the page and the keyboard
    Pinch,          // two fingers spreading on a page
    PageArrows,     // the turn arrows and a two-finger swipe
    Passcode,       // a locked notebook and the four-digit entry
    Sharing,        // a page going to mail, a PDF, the cloud and the photos
};

void scene(QPainter& p, QSizeF size, Scene which);

} // namespace scribora::generator::tutorial
