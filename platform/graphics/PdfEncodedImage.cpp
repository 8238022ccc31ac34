#include "platform/graphics/PdfEncodedImage.h"

#include "platform/foundation/LargeBlocks.h"
#include "platform/graphics/JpegEncoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

// Empty when memory runs out. A plane of ink compresses to a small part of
// its size: it is compressed into a block of a quarter first, so that the
// blocks of the images encoding at once stay small, and only a plane that
// does not fit is compressed again into a block of the bound.
std::vector<std::uint8_t> deflateAll(libdeflate_compressor* compressor, const std::uint8_t* data,
                                     std::size_t size) {
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, size);
    for (const std::size_t room : {std::min(bound, std::max<std::size_t>(size / 4, 64 * 1024)), bound}) {
        // Only what the compressed data takes of it is ever touched.
        const auto out = LargeBlocks::shared().take(room, LargeBlocks::Use::part);
        if (!out)
            return {};
        // 0 when it did not fit, which cannot happen within the bound.
        const std::size_t written = libdeflate_zlib_compress(compressor, data, size, out.data(), room);
        if (written > 0)
            return {out.data(), out.data() + written};
    }
    return {};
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

// The word whose bytes in memory are these.
constexpr std::uint32_t bytesWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    if constexpr (std::endian::native == std::endian::little)
        return b0 | std::uint32_t(b1) << 8 | std::uint32_t(b2) << 16 | std::uint32_t(b3) << 24;
    else
        return std::uint32_t(b0) << 24 | std::uint32_t(b1) << 16 | std::uint32_t(b2) << 8 | b3;
}

// An image's colour and alpha apart. The colour is written over the image's
// own pixels when the image is the encoder's alone (three bytes of a pixel
// where four were, each pixel read before anything is written over it),
// else into a block of its own; the alpha goes to a block of a quarter of
// the image.
struct Planes {
    int width = 0;
    int height = 0;
    QImage inPlace; // holds the colour when split in place
    LargeBlocks::Block colorBlock;
    LargeBlocks::Block alphaBlock;
    std::uint8_t* colorData = nullptr;
    bool opaque = true;

    explicit operator bool() const { return colorData && alphaBlock; }
    std::size_t pixels() const { return std::size_t(width) * std::size_t(height); }
    std::uint8_t* color() const { return colorData; } // RGB, not premultiplied
    std::uint8_t* alpha() const { return alphaBlock.data(); }
};

Planes split(QImage image) {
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
    planes.alphaBlock = LargeBlocks::shared().take(planes.pixels());
    // bits() would copy an image shared with others; one that is not is
    // written over.
    if (image.isDetached()) {
        planes.colorData = image.bits();
    } else {
        planes.colorBlock = LargeBlocks::shared().take(3 * planes.pixels());
        planes.colorData = planes.colorBlock.data();
    }
    if (!planes)
        return {};
    const auto& inverse = inverseAlphas();
    std::uint8_t* c = planes.color();
    std::uint8_t* a = planes.alpha();
    // A pixel's colour is stored as one word, its fourth byte written over
    // by the next pixel's; the last pixel of all has only three bytes of room.
    // Words built in registers, not from bytes just stored, which the
    // processor could not hand on to the loads that follow.
    std::uint8_t* const lastColor = c + 3 * (planes.pixels() - 1);
    std::uint8_t r = 0, g = 0, b = 0, least = 255;
    std::uint32_t four0 = 0, four1 = 0, four2 = 0; // the colour before four times, once needed
    bool fourStale = false;
    const auto width = std::size_t(planes.width);
    for (int y = 0; y < planes.height; ++y) {
        const std::uint8_t* in = image.constScanLine(y);
        std::size_t x = 0;
        while (x < width) {
            // Most of a page of ink is clear, four pixels at a time: a clear
            // pixel repeats the colour before it.
            std::uint64_t two[2];
            if (x + 4 <= width && (std::memcpy(two, in, sizeof two), (two[0] | two[1]) == 0)) {
                if (fourStale) {
                    four0 = bytesWord(r, g, b, r);
                    four1 = bytesWord(g, b, r, g);
                    four2 = bytesWord(b, r, g, b);
                    fourStale = false;
                }
                least = 0;
                std::memset(a, 0, 4);
                std::memcpy(c, &four0, 4);
                std::memcpy(c + 4, &four1, 4);
                std::memcpy(c + 8, &four2, 4);
                in += 16;
                a += 4;
                c += 12;
                x += 4;
                continue;
            }
            const std::uint8_t av = in[3];
            if (av == 255) {
                r = in[red];
                g = in[1];
                b = in[blue];
                fourStale = true;
            } else if (av != 0) {
                r = unpremultiplied(in[red], inverse[av]);
                g = unpremultiplied(in[1], inverse[av]);
                b = unpremultiplied(in[blue], inverse[av]);
                fourStale = true;
            }
            least = std::min(least, av);
            *a++ = av;
            const std::uint32_t word = bytesWord(r, g, b, 0);
            if (c < lastColor) {
                std::memcpy(c, &word, 4);
            } else {
                std::memcpy(c, &word, 3); // the first three bytes in memory, whatever the byte order
            }
            c += 3;
            in += 4;
            ++x;
        }
    }
    planes.opaque = least == 255;
    if (!planes.colorBlock)
        planes.inPlace = std::move(image);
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

PdfEncodedImage PdfEncodedImage::encode(QImage image) {
    const bool lossless = storesLosslessly(image);
    return lossless ? encodeLossless(std::move(image)) : encodeJpeg(std::move(image));
}

PdfEncodedImage PdfEncodedImage::encodeLossless(QImage image) {
    if (image.isNull())
        return {};
    const Planes planes = split(std::move(image));
    const Compressor compressor = makeCompressor();
    if (!planes || !compressor)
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

PdfEncodedImage PdfEncodedImage::encodeJpeg(QImage image) {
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
    const Planes planes = split(std::move(image));
    if (!planes)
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
