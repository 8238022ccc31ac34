#include "platform/graphics/PdfFlateImage.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>

namespace platform {

namespace {

// The fastest level: on a page of ink it stores within a few percent of the
// default level in a third of the time.
constexpr int kDeflateLevel = 1;

// Buffers left uninitialised: each is written whole before it is read.
using Bytes = std::unique_ptr<std::uint8_t[]>;

std::vector<std::uint8_t> deflateAll(libdeflate_compressor* compressor, const std::uint8_t* data,
                                     std::size_t size) {
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, size);
    const Bytes out(new std::uint8_t[bound]);
    // 0 when it did not fit, which cannot happen within the bound.
    const std::size_t written = libdeflate_zlib_compress(compressor, data, size, out.get(), bound);
    return {out.get(), out.get() + written};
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

} // namespace

PdfFlateImage PdfFlateImage::encode(const QImage& source) {
    if (source.isNull())
        return {};
    QImage image = source;
    int red = 0, blue = 2; // byte order of the premultiplied 8888 forms
    if (image.format() == QImage::Format_ARGB32_Premultiplied && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        red = 2;
        blue = 0;
    } else if (image.format() != QImage::Format_RGBA8888_Premultiplied) {
        image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    const int w = image.width(), h = image.height();
    const std::size_t pixels = std::size_t(w) * std::size_t(h);
    const Bytes color(new std::uint8_t[3 * pixels]), alpha(new std::uint8_t[pixels]);
    const auto& inverse = inverseAlphas();
    std::uint8_t* c = color.get();
    std::uint8_t* a = alpha.get();
    std::uint8_t r = 0, g = 0, b = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = image.constScanLine(y);
        for (int x = 0; x < w; ++x, in += 4, c += 3) {
            const std::uint8_t av = in[3];
            *a++ = av;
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
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(kDeflateLevel), &libdeflate_free_compressor);
    if (!compressor)
        return {};
    PdfFlateImage encoded;
    encoded.width = w;
    encoded.height = h;
    encoded.color = deflateAll(compressor.get(), color.get(), 3 * pixels);
    encoded.alpha = deflateAll(compressor.get(), alpha.get(), pixels);
    if (encoded.isNull())
        return {};
    return encoded;
}

} // namespace platform
