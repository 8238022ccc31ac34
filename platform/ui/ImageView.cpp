/*
 * Draws an image view's image at a rectangle chosen from the image size, the bounds and the
 * content mode. The highlighted image is used instead when the view is highlighted and that image
 * is not null. The setters only store the new image or flag and mark the view for redraw, so the
 * image is chosen in drawRect at draw time. A stretchable image ignores the mode and fills the
 * bounds.
 */
#include "platform/ui/ImageView.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace platform {

// The image is looked up at the main screen's scale and in the main bundle's path.
Image imageNamed(const std::string& name) {
    return Image::named(name, Screen::mainScreen().scale(), Bundle::mainBundle().bundlePath());
}

// Image views start with user interaction off and not opaque, so by default they take no touches.
ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

// The frame constructor runs first, sizing the view to the image at the origin. image_ is then
// assigned directly, without setImage's redraw request.
ImageView::ImageView(const Image& image) : ImageView(Rect(Point{}, image.size())) {
    image_ = image;
}

void ImageView::setImage(const Image& image) {
    image_ = image;
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(const Image& image) {
    highlightedImage_ = image;
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

// The proposed size is ignored: the result is the image's own size, or zero when there is no
// image.
Size ImageView::sizeThatFits(Size) const {
    return image_.isNull() ? Size{0, 0} : image_.size();
}

// Fill modes return the bounds unchanged. Aspect modes scale both sides by one factor k and centre
// the result. For example, a 100x50 image in 200x200 bounds gives sx 2 and sy 4. Fit takes k 2,
// giving 200x100 at y 50; fill takes k 4, giving 400x200 at x -100.
Rect ImageView::contentRect(Size s, const Rect& b, ContentMode mode) {
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A zero or negative image side would make the ratios divide by zero, so such an image
        // just gets the bounds.
        if (s.width <= 0 || s.height <= 0) {
            return b;
        }
        double sx = b.size.width / s.width, sy = b.size.height / s.height;
        double k = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        Size fitted{s.width * k, s.height * k};
        return Rect(b.midX() - fitted.width / 2, b.midY() - fitted.height / 2, fitted.width, fitted.height);
    }
    default:
        break;
    }
    // Non-scaling modes keep the image size and start centred on both axes. The two switches then
    // pin only the axes a mode names. The result may overflow the bounds: a 300-wide image centred
    // in 200 gives x -50.
    double x = b.midX() - s.width / 2, y = b.midY() - s.height / 2;
    switch (mode) {
    case ContentMode::Top:
    case ContentMode::TopLeft:
    case ContentMode::TopRight:
        y = b.minY();
        break;
    case ContentMode::Bottom:
    case ContentMode::BottomLeft:
    case ContentMode::BottomRight:
        y = b.maxY() - s.height;
        break;
    default:
        break;
    }
    switch (mode) {
    case ContentMode::Left:
    case ContentMode::TopLeft:
    case ContentMode::BottomLeft:
        x = b.minX();
        break;
    case ContentMode::Right:
    case ContentMode::TopRight:
    case ContentMode::BottomRight:
        x = b.maxX() - s.width;
        break;
    default:
        break;
    }
    return Rect(x, y, s.width, s.height);
}

// The dirty rect is ignored and the whole content rect is drawn. Nothing is drawn when the chosen
// image is null.
void ImageView::drawRect(GraphicsContext& context, const Rect&) {
    const Image& shown = highlighted_ && !highlightedImage_.isNull() ? highlightedImage_ : image_;
    if (shown.isNull()) {
        return;
    }
    // A stretchable image fills the bounds whatever the mode.
    ContentMode mode = shown.isStretchable() ? ContentMode::ScaleToFill : contentMode();
    context.drawImage(shown, contentRect(shown.size(), bounds(), mode));
}

} // namespace platform
