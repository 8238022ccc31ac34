/*
 * Implements the push button on per-state maps of titles, title colours, shadow colours, images
 * and backgrounds, all resolved by lookUp, which falls back from the exact state to its parts and
 * then to normal. Setters only store a value, or erase it when given none, and request a redraw;
 * drawing reads the current state each time. The layout helpers put image and title side by side,
 * centred together in the content rect (the bounds less the content insets); sizeThatFits adds the
 * same sizes, and drawRect paints the background, then the image, then the title with its shadow.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/GraphicsContext.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Title and border colours of the rounded-rect type.
const Color kRoundedTitle = Color::fromRGBA(0.196, 0.310, 0.522);
const Color kRoundedBorder = Color::fromWhite(0.6);

// Width and height are clamped at 0, so insets larger than the rect give an empty rect, not a
// negative one.
Rect inset(const Rect& r, const EdgeInsets& e) {
    return Rect(r.minX() + e.left, r.minY() + e.top, std::max(0.0, r.size.width - e.left - e.right),
                std::max(0.0, r.size.height - e.top - e.bottom));
}

// The image darkened (highlighted) or faded (disabled) where it has pixels.
Image adjusted(const Image& image, const Color& wash) {
    // SourceAtop paints the wash only over existing alpha, so transparent areas stay transparent;
    // premultiplied format is what the painter draws into.
    QImage pixels = image.qimage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&pixels);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(pixels.rect(),
               QColor::fromRgbF(float(wash.red), float(wash.green), float(wash.blue), float(wash.alpha)));
    p.end();
    Image out(pixels, image.scale());
    // Cap insets are carried over so a stretchable background still stretches after adjusting.
    return image.isStretchable() ? out.resizableImageWithCapInsets(image.capInsets()) : out;
}

} // namespace

// Both types start with bold 15. The rounded-rect type gets preset title colours for normal,
// highlighted and disabled; the custom type only a white normal one.
Button::Button(ButtonType type, const Rect& frame)
    : Control(frame), type_(type),
      titleFont_(type == ButtonType::RoundedRect ? Font::boldSystemFont(15) : Font::boldSystemFont(15)) {
    setOpaque(false);
    if (type == ButtonType::RoundedRect) {
        titleColors_[ControlStateNormal] = kRoundedTitle;
        titleColors_[ControlStateHighlighted] = Color::white();
        titleColors_[ControlStateDisabled] = Color::fromWhite(0.6);
    } else {
        titleColors_[ControlStateNormal] = Color::white();
    }
}

// For highlighted plus selected it tries that pair, then highlighted, then selected, then normal;
// parts absent from the state mask to 0 and are skipped. Nothing found, normal included, gives
// nullopt.
template <typename T> std::optional<T> Button::lookUp(const std::map<unsigned, T>& values, unsigned state) {
    // The exact state, then its parts (highlighted first), then normal.
    for (unsigned candidate : {state, state & ControlStateHighlighted, state & ControlStateDisabled,
                               state & ControlStateSelected}) {
        if (candidate == 0) {
            continue;
        }
        if (auto it = values.find(candidate); it != values.end()) {
            return it->second;
        }
    }
    if (auto it = values.find(ControlStateNormal); it != values.end()) {
        return it->second;
    }
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    if (title) {
        titles_[state] = *title;
    } else {
        titles_.erase(state);
    }
    setNeedsDisplay();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    return lookUp(titles_, state);
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    if (color) {
        titleColors_[state] = *color;
    } else {
        titleColors_.erase(state);
    }
    setNeedsDisplay();
}

// An exact entry wins unfaded. Otherwise the fallback is used, white if none; a custom button with
// no disabled colour draws its white normal title at alpha 0.5 when disabled.
Color Button::titleColorForState(unsigned state) const {
    if (auto exact = titleColors_.find(state); exact != titleColors_.end()) {
        return exact->second;
    }
    Color c = lookUp(titleColors_, state).value_or(Color::white());
    // Without a colour of its own a disabled title is the normal one, faded.
    if ((state & ControlStateDisabled) && !titleColors_.count(ControlStateDisabled)) {
        c = c.withAlpha(c.alpha * 0.5);
    }
    return c;
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state) {
    if (color) {
        shadowColors_[state] = *color;
    } else {
        shadowColors_.erase(state);
    }
    setNeedsDisplay();
}

std::optional<Color> Button::titleShadowColorForState(unsigned state) const {
    return lookUp(shadowColors_, state);
}

void Button::setImage(const Image& image, unsigned state) {
    if (image.isNull()) {
        images_.erase(state);
    } else {
        images_[state] = image;
    }
    setNeedsDisplay();
}

Image Button::imageForState(unsigned state) const {
    return lookUp(images_, state).value_or(Image());
}

void Button::setBackgroundImage(const Image& image, unsigned state) {
    if (image.isNull()) {
        backgrounds_.erase(state);
    } else {
        backgrounds_[state] = image;
    }
    setNeedsDisplay();
}

Image Button::backgroundImageForState(unsigned state) const {
    return lookUp(backgrounds_, state).value_or(Image());
}

void Button::setTitleFont(const Font& font) {
    titleFont_ = font;
    setNeedsDisplay();
}

void Button::setTitleShadowOffset(Size offset) {
    titleShadowOffset_ = offset;
    setNeedsDisplay();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentInsets_ = insets;
    setNeedsDisplay();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    titleInsets_ = insets;
    setNeedsDisplay();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    imageInsets_ = insets;
    setNeedsDisplay();
}

// An empty title measures zero, so layout and sizing treat it as absent.
Size Button::titleSize() const {
    std::string title = currentTitle();
    return title.empty() ? Size{0, 0} : sizeWithFont(title, titleFont_);
}

Rect Button::contentRectForBounds(const Rect& b) const {
    return inset(b, contentInsets_);
}

// No image gives a zero rect at the centre. With content midX 100, image 20 wide and title 60, the
// pair spans 80 wide, so the image starts at 60 and the title at 80.
Rect Button::imageRectForContentRect(const Rect& content) const {
    Image image = currentImage();
    if (image.isNull()) {
        return Rect(content.center(), Size{0, 0});
    }
    Size is = image.size(), ts = titleSize();
    double total = is.width + ts.width;
    Rect r(content.midX() - total / 2, content.midY() - is.height / 2, is.width, is.height);
    return inset(r, imageInsets_);
}

Rect Button::titleRectForContentRect(const Rect& content) const {
    Size ts = titleSize();
    Image image = currentImage();
    double iw = image.isNull() ? 0 : image.size().width;
    double total = iw + ts.width;
    // The title width is capped at the content width left over after the image, and its left edge
    // is clamped to the content, so a wide pair is cut on the right rather than spilling left.
    double width = std::min(ts.width, content.size.width - std::min(iw, content.size.width));
    Rect r(std::max(content.minX(), content.midX() - total / 2 + iw), content.midY() - ts.height / 2, width,
           ts.height);
    return inset(r, titleInsets_);
}

// The given size is ignored. A rounded-rect button adds 24 in width and 10 in height, with a
// minimum height of 37: a 40 by 18 title with no insets gives 64 by 37.
Size Button::sizeThatFits(Size) const {
    Size ts = titleSize();
    Image image = currentImage();
    Size is = image.isNull() ? Size{0, 0} : image.size();
    Size s{ts.width + is.width + contentInsets_.left + contentInsets_.right,
           std::max(ts.height, is.height) + contentInsets_.top + contentInsets_.bottom};
    Image bg = currentBackgroundImage();
    if (!bg.isNull()) {
        s.width = std::max(s.width, bg.size().width);
        s.height = std::max(s.height, bg.size().height);
    }
    if (type_ == ButtonType::RoundedRect) {
        s.width += 24;
        s.height = std::max(s.height + 10, 37.0);
    }
    return s;
}

// Blue gradient while highlighted, white to light grey otherwise; the border is stroked after the
// restore, over the fill.
void Button::drawRoundedRectBackground(GraphicsContext& context) const {
    const Rect r = bounds().insetBy(0.5, 0.5);
    QPainter& p = context.painter();
    p.save();
    QPainterPath path;
    path.addRoundedRect(QRectF(r.minX(), r.minY(), r.width(), r.height()), 9, 9);
    if (isHighlighted()) {
        QLinearGradient g(0, r.minY(), 0, r.maxY());
        g.setColorAt(0, QColor(0x05, 0x8c, 0xf5));
        g.setColorAt(1, QColor(0x01, 0x5e, 0xe6));
        p.fillPath(path, g);
    } else {
        QLinearGradient g(0, r.minY(), 0, r.maxY());
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(242, 242, 242));
        p.fillPath(path, g);
    }
    p.restore();
    context.strokeRoundedRect(r, 9, kRoundedBorder, 1);
}

void Button::drawRect(GraphicsContext& context, const Rect&) {
    const unsigned s = state();
    const Rect& b = bounds();
    Image background = currentBackgroundImage();
    if (!background.isNull()) {
        context.drawImage(background, b);
    } else if (type_ == ButtonType::RoundedRect) {
        drawRoundedRectBackground(context);
    }

    const Rect content = contentRectForBounds(b);
    Image image = currentImage();
    if (!image.isNull()) {
        // A state without its own image shows the normal one darkened or faded.
        bool ownImage = images_.count(s) != 0;
        if (!ownImage && isHighlighted() && adjustsWhenHighlighted_) {
            image = adjusted(image, Color::fromWhite(0, 0.3));
        }
        // The 0.4 alpha for a disabled image is set inside save and restore, so it does not fade
        // the title drawn after it.
        context.save();
        if (!ownImage && !isEnabled() && adjustsWhenDisabled_) {
            context.setAlpha(0.4);
        }
        context.drawImage(image, imageRectForContentRect(content));
        context.restore();
    }

    std::string title = currentTitle();
    if (!title.empty()) {
        Rect tr = titleRectForContentRect(content);
        TextStyle style;
        style.font = titleFont_;
        style.alignment = TextAlignment::Center;
        style.lineBreakMode = LineBreakMode::TailTruncation;
        style.numberOfLines = 1;
        // A shadow is drawn only with a visible colour, first and offset, so the title lies on top
        // of it.
        if (auto shadow = titleShadowColorForState(s); shadow && shadow->alpha > 0) {
            style.color = *shadow;
            context.drawText(title, tr.offsetBy(titleShadowOffset_.width, titleShadowOffset_.height), style);
        }
        style.color = titleColorForState(s);
        context.drawText(title, tr, style);
    }
}

} // namespace platform
