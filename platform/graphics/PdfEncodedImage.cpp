#include "platform/graphics/PdfEncodedImage.h"

#include "platform/foundation/LargeBlocks.h"
#include "platform/graphics/JpegEncoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>

namespace platform {

namespace {

// The fastest level: on a page of ink it stores within a few percent of the
// default level in a third of the time.
constexpr int kDeflateLevel = 1;

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

Compressor makeCompressor() {
    return {libdeflate_alloc_compressor(kDeflateLevel), &libdeflate_free_compressor};
}

// Empty when memory runs out.
std::vector<std::uint8_t> deflateAll(libdeflate_compressor* compressor, const std::uint8_t* data,
                                     std::size_t size) {
    // Only what the compressed data takes of the bound is ever touched.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, size);
    const auto out = LargeBlocks::shared().take(bound);
    if (!out)
        return {};
    // 0 when it did not fit, which cannot happen within the bound.
    const std::size_t written = libdeflate_zlib_compress(compressor, data, size, out.data(), bound);
    return {out.data(), out.data() + written};
}

// 65536 × 255 / a, so that c × inverse[a] >> 16 undoes premultiplying.
const std::array<std::uint32_t, 256>& inverseAlphas() {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t a = 1; a < 256; ++a)
            t[a] = (255u << 16) / a;
        return t;
    }();
    return table;
}

std::uint8_t unpremultiplied(std::uint8_t c, std::uint32_t inverse) {
    return std::uint8_t(std::min<std::uint32_t>(255, (c * inverse + 0x8000) >> 16));
}

// An image's colour and alpha apart, in one block of the image's size,
// written whole before it is read.
struct Planes {
    int width = 0;
    int height = 0;
    LargeBlocks::Block block;
    bool opaque = true;

    std::size_t pixels() const { return std::size_t(width) * std::size_t(height); }
    std::uint8_t* color() const { return block.data(); } // RGB, not premultiplied
    std::uint8_t* alpha() const { return block.data() + 3 * pixels(); }
};

Planes split(const QImage& source) {
    QImage image = source;
    int red = 0, blue = 2; // byte order of the premultiplied 8888 forms
    if (image.format() == QImage::Format_ARGB32_Premultiplied && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        red = 2;
        blue = 0;
    } else if (image.format() != QImage::Format_RGBA8888_Premultiplied) {
        image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    Planes planes;
    planes.width = image.width();
    planes.height = image.height();
    planes.block = LargeBlocks::shared().take(4 * planes.pixels());
    if (!planes.block)
        return {};
    const auto& inverse = inverseAlphas();
    std::uint8_t* c = planes.color();
    std::uint8_t* a = planes.alpha();
    std::uint8_t r = 0, g = 0, b = 0, least = 255;
    for (int y = 0; y < planes.height; ++y) {
        const std::uint8_t* in = image.constScanLine(y);
        for (int x = 0; x < planes.width; ++x, in += 4, c += 3) {
            const std::uint8_t av = in[3];
            *a++ = av;
            least = std::min(least, av);
            // A clear pixel repeats the colour before it.
            if (av == 255) {
                r = in[red];
                g = in[1];
                b = in[blue];
            } else if (av != 0) {
                r = unpremultiplied(in[red], inverse[av]);
                g = unpremultiplied(in[1], inverse[av]);
                b = unpremultiplied(in[blue], inverse[av]);
            }
            c[0] = r;
            c[1] = g;
            c[2] = b;
        }
    }
    planes.opaque = least == 255;
    return planes;
}

} // namespace

bool PdfEncodedImage::storesLosslessly(const QImage& image) {
    if (!image.hasAlphaChannel() || image.isNull())
        return false;
    // Flate keeps runs of clear pixels almost free, and anti-aliased ink
    // costs about what its JPEG would; a mostly covered image (a photo with
    // an alpha channel) is left to JPEG. Every fourth row is enough to tell.
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        break;
    default:
        return storesLosslessly(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    }
    // The alpha byte of a pixel read as one word: the high byte of ARGB32
    // and the fourth byte of RGBA8888, in memory order.
    const bool argb =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const std::uint32_t alphaMask =
        argb ? 0xff000000u : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0xff000000u : 0x000000ffu);
    const int width = image.width(), height = image.height();
    std::int64_t covered = 0, sampled = 0;
    for (int y = 0; y < height; y += 4) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        int inRow = 0;
        for (int x = 0; x < width; ++x)
            inRow += (row[x] & alphaMask) != 0;
        covered += inRow;
        sampled += width;
    }
    return covered * 2 < sampled;
}

PdfEncodedImage PdfEncodedImage::encode(const QImage& image) {
    return storesLosslessly(image) ? encodeLossless(image) : encodeJpeg(image);
}

PdfEncodedImage PdfEncodedImage::encodeLossless(const QImage& image) {
    if (image.isNull())
        return {};
    const Planes planes = split(image);
    const Compressor compressor = makeCompressor();
    if (!planes.block || !compressor)
        return {};
    PdfEncodedImage encoded;
    encoded.width = planes.width;
    encoded.height = planes.height;
    encoded.color = deflateAll(compressor.get(), planes.color(), 3 * planes.pixels());
    // The mask even when opaque: a mostly clear image never is.
    encoded.alpha = deflateAll(compressor.get(), planes.alpha(), planes.pixels());
    if (encoded.color.empty() || encoded.alpha.empty())
        return {};
    return encoded;
}

PdfEncodedImage PdfEncodedImage::encodeJpeg(const QImage& image) {
    if (image.isNull())
        return {};
    PdfEncodedImage encoded;
    encoded.width = image.width();
    encoded.height = image.height();
    encoded.colorFilter = ColorFilter::Dct;
    if (!image.hasAlphaChannel()) {
        // A gray image would give a one-component JPEG; the dictionary says RGB.
        const bool gray = image.format() == QImage::Format_Grayscale8;
        encoded.color =
            platform::encodeJpeg(gray ? image.convertToFormat(QImage::Format_RGB32) : image, kJpegQuality);
        return encoded.color.empty() ? PdfEncodedImage() : encoded;
    }
    const Planes planes = split(image);
    if (!planes.block)
        return {};
    const QImage color(planes.color(), planes.width, planes.height, 3 * planes.width, QImage::Format_RGB888);
    encoded.color = platform::encodeJpeg(color, kJpegQuality);
    if (encoded.color.empty())
        return {};
    if (!planes.opaque) {
        const Compressor compressor = makeCompressor();
        if (!compressor)
            return {};
        encoded.alpha = deflateAll(compressor.get(), planes.alpha(), planes.pixels());
        if (encoded.alpha.empty())
            return {};
    }
    return encoded;
}

} // namespace platform
