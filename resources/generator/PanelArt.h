#pragma once
// Pictures of the panels and overlays: the popover's background and arrows,
// the passcode dot, the store's list background and separator, the More
// screen's top band, the banner's frame and close buttons, the news badge and
// the sharing destinations' icons.

#include <QPainter>
#include <QSizeF>

namespace scribora::generator::panels {

// A dark panel with a header band, stretchable with caps of 56 (top), 60
// (sides) and 44 (bottom); its transparent margins leave room for the arrow.
void popoverBackground(QPainter& p, QSizeF size);
// The same panel without room for arrows, for the modal panels.
void modalBackground(QPainter& p, QSizeF size);
// The arrow joining the popover to its anchor, pointing up or down.
void popoverArrow(QPainter& p, QSizeF size, bool down);
void passcodeDot(QPainter& p, QSizeF size);
void listBackground(QPainter& p, QSizeF size);
void listSeparator(QPainter& p, QSizeF size);
// A band plain between its top and bottom 60 points.
void topBand(QPainter& p, QSizeF size);
// A white frame whose 14-point corners keep their shape when stretched.
void bannerFrame(QPainter& p, QSizeF size);
void closeButton(QPainter& p, QSizeF size);
void newsBadge(QPainter& p, QSizeF size);
enum class Destination { Mail, Photos, FileSharing, FileHost, NoteService, Printer, PdfFile, ZipFile };
void destinationIcon(QPainter& p, QSizeF size, Destination destination);

} // namespace scribora::generator::panels
