#pragma once
// A label: text in a font and colour, aligned, on at most numberOfLines lines
// (0: as many as fit) with tail truncation by default, centred vertically in
// its bounds, with an optional shadow. Labels take no touches by default.

#include "platform/graphics/Font.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace platform {

class Label : public View {
public:
    explicit Label(const Rect& frame = Rect());

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled); // a disabled label is drawn greyed
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    // Shrinks a single line down to minimumFontSize to fit the width.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size);

    Size sizeThatFits(Size size) const override;
    // Where the text is drawn in the given bounds.
    Rect textRectForBounds(const Rect& bounds) const;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    Font fittedFont(double width) const;
    TextStyle style(const Font& font, const Color& color) const;

    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
    int numberOfLines_ = 1;
    double minimumFontSize_ = 0;
    bool adjustsFontSize_ = false;
    bool highlighted_ = false;
    bool enabled_ = true;
};

} // namespace platform
