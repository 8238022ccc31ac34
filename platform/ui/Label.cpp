/*
 * Draws one text string in a view. Every setter only stores its value and asks for a redraw, and
 * the work happens at draw time. There, fittedFont picks the font, possibly shrunk to the width,
 * textRectForBounds centres the text vertically, and style bundles alignment, line breaking and
 * line count for the text drawer. An optional shadow is drawn first, under the text.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform {

Label::Label(const Rect& frame) : View(frame) {
    // Takes no touches and is not opaque.
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
    highlightedTextColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0, the no-limit value.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void Label::setShadowColor(std::optional<Color> color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size) {
    minimumFontSize_ = size;
    setNeedsDisplay();
}

TextStyle Label::style(const Font& font, const Color& color) const {
    TextStyle s;
    s.font = font;
    s.color = color;
    s.alignment = alignment_;
    s.lineBreakMode = lineBreakMode_;
    s.numberOfLines = numberOfLines_;
    return s;
}

// Shrinks one point at a time until the text fits or the floor is reached; a minimum size of 0 or
// less means a floor of 1 point. With a floor of 12, a 12.5-point font takes one step to max(12,
// 11.5) = 12.
Font Label::fittedFont(double width) const {
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty()) {
        return font_;
    }
    Font f = font_;
    const double floor = minimumFontSize_ > 0 ? minimumFontSize_ : 1;
    while (f.pointSize() > floor && sizeWithFont(text_, f).width > width) {
        f = f.withSize(std::max(floor, f.pointSize() - 1));
    }
    return f;
}

Rect Label::textRectForBounds(const Rect& b) const {
    if (text_.empty()) {
        return Rect(b.origin, Size{0, 0});
    }
    Font f = fittedFont(b.size.width);
    Size s = sizeWithFont(text_, f, b.size, lineBreakMode_, numberOfLines_);
    s.height = std::min(s.height, b.size.height);
    // Example: bounds 44 tall and text 21 tall put the text floor(23 / 2) = 11 points down.
    return Rect(b.minX(), b.minY() + std::floor((b.size.height - s.height) / 2), b.size.width, s.height);
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) {
        return {0, 0};
    }
    // A width of 0 or less means no width limit. Single-line labels return their natural size in
    // the unshrunk font and ignore the size passed in.
    Size limit{size.width > 0 ? size.width : kUnboundedTextExtent, kUnboundedTextExtent};
    if (numberOfLines_ == 1) {
        return sizeWithFont(text_, font_);
    }
    return sizeWithFont(text_, font_, limit, lineBreakMode_, numberOfLines_);
}

void Label::drawRect(GraphicsContext& context, const Rect&) {
    if (text_.empty()) {
        return;
    }
    const Rect& b = bounds();
    Rect r = textRectForBounds(b);
    Font f = fittedFont(b.size.width);
    Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    if (!enabled_) {
        // Disabled text keeps 45% of its colour's alpha.
        color = color.withAlpha(color.alpha * 0.45);
    }
    // A fully transparent shadow is skipped.
    if (shadowColor_ && shadowColor_->alpha > 0) {
        context.drawText(text_, r.offsetBy(shadowOffset_.width, shadowOffset_.height),
                         style(f, *shadowColor_));
    }
    context.drawText(text_, r, style(f, color));
}

} // namespace platform
