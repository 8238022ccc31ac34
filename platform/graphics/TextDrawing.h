#pragma once
// Drawing and measuring text in a rectangle, as the platform's string drawing
// does: lines broken at words (or characters), laid from the top of the
// rectangle, each aligned on its own; the last line that fits is truncated
// with "…" in the truncating modes. Text is UTF-8.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace platform {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

enum class LineBreakMode {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

struct TextStyle {
    Font font;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    int numberOfLines = 0; // 0: as many as fit
    // A sharp shadow drawn under the text at the offset, when there is a colour.
    std::optional<Color> shadowColor;
    Size shadowOffset{0, -1};
};

constexpr double kUnboundedTextExtent = std::numeric_limits<double>::max();

// The size the text takes on one line per paragraph (no wrapping).
Size sizeWithFont(const std::string& text, const Font& font);
// The size the text takes within a width and height: the widest line and the
// height of the lines that fit, rounded up to whole points.
Size sizeWithFont(const std::string& text, const Font& font, Size constrainedToSize,
                  LineBreakMode lineBreakMode = LineBreakMode::WordWrap, int numberOfLines = 0);

// The lines as they would be drawn (truncated ones end in "…").
std::vector<std::string> linesOfText(const std::string& text, const Font& font, Size constrainedToSize,
                                     LineBreakMode lineBreakMode = LineBreakMode::WordWrap,
                                     int numberOfLines = 0);

// Draws the text from the top of the rectangle; answers the size drawn.
Size drawTextInRect(QPainter& painter, const std::string& text, const Rect& inRect, const TextStyle& style);
// Draws the text unwrapped (a line per paragraph) from the point; answers its size.
Size drawTextAtPoint(QPainter& painter, const std::string& text, Point atPoint, const Font& font,
                     const Color& color);

} // namespace platform
