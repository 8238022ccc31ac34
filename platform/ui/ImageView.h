#pragma once
// An image view: shows an image (or its highlighted image) in its bounds
// according to its content mode, drawn like layer contents (not clipped
// unless the view clips). Image views take no touches by default.

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <string>

namespace platform {

// The bundle's image "name" (".png" when no extension is given), picking
// "name@2x.png" on a screen of scale 2; the null image when there is none.
Image imageNamed(const std::string& name);

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = Rect());
    // Sized to the image, at the origin.
    explicit ImageView(const Image& image);

    const Image& image() const { return image_; }
    void setImage(const Image& image);
    const Image& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

    // Where an image of `imageSize` goes in `bounds` for a content mode.
    static Rect contentRect(Size imageSize, const Rect& bounds, ContentMode mode);

private:
    Image image_;
    Image highlightedImage_;
    bool highlighted_ = false;
};

} // namespace platform
