#pragma once
// An immutable image: pixels (a QImage, implicitly shared) plus the scale that
// maps them to points, as on the tablet platform (a 384 × 480 pixel image of
// scale 2 is 192 × 240 points). An image may carry cap insets, in points: it is
// then stretchable, and drawing it into a rectangle keeps its corners at their
// size and stretches its edges and centre (nine-slice).

#include "platform/graphics/EdgeInsets.h"
#include "platform/graphics/Geometry.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The formats images are stored in; nothing else is ever decoded.
enum class ImageFormat { Png, Jpeg };

// Decoding refuses larger input before it allocates any pixels.
struct ImageLimits {
    int maximumSide = 16384;                          // pixels, either way
    std::int64_t maximumPixels = 64ll << 20;          // width × height (256 MB of pixels)
    std::size_t maximumBytes = std::size_t(64) << 20; // of encoded data
};

class Image {
public:
    Image() = default; // the null image
    explicit Image(QImage pixels, double scale = 1.0);

    bool isNull() const { return pixels_.isNull(); }
    Size size() const; // in points
    double scale() const { return scale_; }
    int pixelWidth() const { return pixels_.width(); }
    int pixelHeight() const { return pixels_.height(); }
    const QImage& qimage() const { return pixels_; }

    // Loads "name" from the folder, picking "base@2x.ext" (of scale 2) on a
    // screen of scale 2 when there is one, else "base.ext" (of scale 1, or the
    // @2x file at scale 2 when only that exists). A name without an extension
    // means ".png"; a name that would lead outside the folder, or whose
    // extension is not .png, .jpg or .jpeg, gives the null image (a file is
    // read only in the format its extension names). Loaded files are kept in memory, as the platform does.
    static Image named(const std::string& name, double screenScale, const std::string& folder);
    // As above, from the application bundle's folder.
    static Image named(const std::string& name, double screenScale);

    // Codecs. Decoding reads PNG or JPEG only, told apart by their signatures,
    // within the default ImageLimits; it gives the null image for damaged
    // data, any other format, or an image beyond the limits.
    static Image fromData(const std::vector<std::uint8_t>& data, double scale = 1.0);
    static Image fromFile(const std::string& path, double scale = 1.0);
    // As above, reading only the one format the data is stored in.
    static Image fromData(const std::vector<std::uint8_t>& data, ImageFormat format, double scale = 1.0);
    static Image fromFile(const std::string& path, ImageFormat format, double scale = 1.0);
    // The format of data by its signature, if PNG or JPEG.
    static std::optional<ImageFormat> formatOf(const std::vector<std::uint8_t>& data);
    std::vector<std::uint8_t> pngData() const;                // empty on failure
    std::vector<std::uint8_t> jpegData(double quality) const; // quality 0..1; empty on failure

    // Raw RGBA, 8 bits a channel, alpha premultiplied, no header or padding,
    // first row the bottom row: the drawing surface's and its snapshots' form.
    static Image fromRawRGBA(const std::uint8_t* data, int pixelWidth, int pixelHeight, double scale = 1.0);
    // As above; the null image unless data holds exactly width × height × 4 bytes.
    static Image fromRawRGBA(const std::vector<std::uint8_t>& data, int pixelWidth, int pixelHeight,
                             double scale = 1.0);
    // As above, written over recycled's pixels when nothing else shares them
    // and they have that size, so a redrawn surface needs no new memory;
    // otherwise they are let go before the new image is made.
    static Image fromRawRGBA(const std::vector<std::uint8_t>& data, int pixelWidth, int pixelHeight,
                             double scale, Image&& recycled);
    std::vector<std::uint8_t> rawRGBA() const;
    // A file holding exactly that raw form, read straight into the image; the
    // null image when it cannot be read or holds another number of bytes.
    static Image fromRawRGBAFile(const std::string& path, int pixelWidth, int pixelHeight,
                                 double scale = 1.0);

    // Stretchable images (the platform's resizableImageWithCapInsets:).
    Image resizableImageWithCapInsets(const EdgeInsets& capInsets) const;
    const EdgeInsets& capInsets() const { return capInsets_; }
    bool isStretchable() const { return !capInsets_.isZero(); }

    // The same pixels at another scale (so another size in points).
    Image withScale(double scale) const;

private:
    QImage pixels_;
    double scale_ = 1.0;
    EdgeInsets capInsets_;
};

} // namespace platform
