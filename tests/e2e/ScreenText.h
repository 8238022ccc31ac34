#pragma once
// Finds a text on a screen capture: the text is drawn here in the font the
// application draws it in, and its glyphs are looked for, pixel by pixel,
// at every place in an area. Any text colour on a plain background that
// differs from it.

#include "platform/graphics/Font.h"

#include <QImage>
#include <QRect>
#include <optional>
#include <string>

namespace e2e {

struct FoundText {
    QRect frame;   // where its glyphs are on the screen
    QColor colour; // of its strongest pixels
};

// Where `text` stands in `area` of `screen`, or nothing.
std::optional<FoundText> findText(const QImage& screen, const QRect& area, const std::string& text,
                                  const platform::Font& font);
// The same for a text that may be wrapped (after a blank, a hyphen or a
// slash), each line right below the one before; the first line, or nothing.
std::optional<FoundText> findWrappedText(const QImage& screen, const QRect& area, const std::string& text,
                                         const platform::Font& font);

} // namespace e2e
