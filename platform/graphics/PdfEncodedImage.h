#pragma once
// An image encoded the way a PDF stores it: its colour (RGB, not
// premultiplied) as one stream, and where it is not opaque its soft mask
// (gray) as a zlib stream (/FlateDecode) of its rows.
//
// Mostly clear images (ink on a page) are stored losslessly: the colour is a
// zlib stream too, and a clear pixel's colour, never seen, repeats the colour
// before it, so a page of ink is long runs of a few colours that a fast
// deflate level stores in a few kilobytes (no predictor: on anti-aliased ink
// it makes the mask larger, not smaller). Anything else (a paper, a photo)
// has its colour stored as JPEG (/DCTDecode).

#include <QImage>

#include <cstdint>
#include <vector>

namespace platform {

struct PdfEncodedImage {
    enum class ColorFilter { Flate, Dct };

    int width = 0;
    int height = 0;
    ColorFilter colorFilter = ColorFilter::Flate;
    std::vector<std::uint8_t> color; // 3 components a pixel
    std::vector<std::uint8_t> alpha; // 1 component a pixel; empty when opaque

    // The JPEG quality of colours stored lossily.
    static constexpr int kJpegQuality = 94;

    // Whether an image is stored losslessly: it has an alpha channel and
    // less than half of it is covered.
    static bool storesLosslessly(const QImage& image);
    // Encodes as storesLosslessly chooses. Null when the image is null or
    // cannot be encoded. An image given that nothing else shares is split in
    // its own pixels, which it no longer holds afterwards.
    static PdfEncodedImage encode(QImage image);
    static PdfEncodedImage encodeLossless(QImage image);
    static PdfEncodedImage encodeJpeg(QImage image);

    bool isNull() const { return color.empty(); }
    bool isOpaque() const { return alpha.empty(); }
};

} // namespace platform
