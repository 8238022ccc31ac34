#pragma once
// An image with an alpha channel encoded the way a PDF stores it losslessly:
// its colour (RGB, not premultiplied) and its soft mask (gray), each one zlib
// stream (/FlateDecode) of its rows.
//
// A clear pixel's colour is never seen, so it repeats the colour before it:
// the colour of a page of ink is then long runs of a few colours, which a
// fast deflate level stores in a few kilobytes. No predictor: on anti-aliased
// ink it makes the mask larger, not smaller.

#include <QImage>

#include <cstdint>
#include <vector>

namespace platform {

struct PdfFlateImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> color; // 3 components a pixel
    std::vector<std::uint8_t> alpha; // 1 component a pixel

    // Null when the image is null or cannot be deflated.
    static PdfFlateImage encode(const QImage& image);
    bool isNull() const { return color.empty() || alpha.empty(); }
};

} // namespace platform
