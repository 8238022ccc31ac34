/*
 * Turns an xwd dump into a QImage. Header words are read big-endian by index, and only a Z-pixmap
 * of a true- or direct-colour visual at 24 or 32 bits a pixel is accepted. Each pixel is assembled
 * from its bytes in the dump's byte order, then split by the colour masks into 0–255 channels.
 */
#include "tests/e2e/XwdImage.h"

#include <bit>
#include <cstdint>

namespace e2e {

namespace {

// The header's fields, each a big-endian 32-bit number, in file order.
enum Field {
    HeaderSize,
    FileVersion,
    PixmapFormat,
    PixmapDepth,
    PixmapWidth,
    PixmapHeight,
    XOffset,
    ByteOrder,
    BitmapUnit,
    BitmapBitOrder,
    BitmapPad,
    BitsPerPixel,
    BytesPerLine,
    VisualClass,
    RedMask,
    GreenMask,
    BlueMask,
    BitsPerRgb,
    ColormapEntries,
    ColorCount,
    FieldCount = 25
};
constexpr int kZPixmap = 2;
constexpr int kTrueColor = 4;
constexpr int kDirectColor = 5;
constexpr qsizetype kColorSize = 12;

std::uint32_t bigEndian(const QByteArray& data, qsizetype at) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// A zero mask yields 0 before countr_zero would return 32. For example, mask 0x1F with value 16
// gives 16 × 255 / 31 = 131.
int channel(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask) {
        return 0;
    }
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const std::uint32_t max = mask >> std::countr_zero(mask);
    return int(value * 255 / max);
}

} // namespace

QImage decodeXwd(const QByteArray& dump) {
    // Fewer than 100 bytes cannot hold the 25 header words.
    if (dump.size() < FieldCount * 4) {
        return {};
    }
    auto field = [&](Field f) { return bigEndian(dump, qsizetype(f) * 4); };
    const std::uint32_t width = field(PixmapWidth);
    const std::uint32_t height = field(PixmapHeight);
    const std::uint32_t bitsPerPixel = field(BitsPerPixel);
    const std::uint32_t bytesPerLine = field(BytesPerLine);
    const std::uint32_t visual = field(VisualClass);
    if (field(PixmapFormat) != kZPixmap || (visual != kTrueColor && visual != kDirectColor) ||
        (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 || width > 16384 ||
        height > 16384) {
        return {};
    }
    const std::uint32_t bytesPerPixel = bitsPerPixel / 8;
    // Pixels start after HeaderSize bytes plus 12 bytes per colour entry: a header of 100 with 2
    // entries puts them at 124.
    const qsizetype pixels = qsizetype(field(HeaderSize)) + qsizetype(field(ColorCount)) * kColorSize;
    // Rows may be padded but not short, and every row must lie inside the dump.
    if (bytesPerLine < width * bytesPerPixel || pixels + qsizetype(bytesPerLine) * height > dump.size()) {
        return {};
    }
    const bool leastFirst = field(ByteOrder) == 0;
    const std::uint32_t red = field(RedMask), green = field(GreenMask), blue = field(BlueMask);
    QImage image(int(width), int(height), QImage::Format_RGB32);
    const auto* data = reinterpret_cast<const unsigned char*>(dump.constData() + pixels);
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* line = data + qsizetype(y) * bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = line + x * bytesPerPixel;
            std::uint32_t pixel = 0;
            for (std::uint32_t i = 0; i < bytesPerPixel; ++i) {
                // MSB-first bytes AA BB CC give 0xAABBCC, while LSB-first ones give 0xCCBBAA.
                const std::uint32_t byte = leastFirst ? p[i] : p[bytesPerPixel - 1 - i];
                pixel |= byte << (8 * i);
            }
            // qRgb sets full alpha on every pixel.
            out[x] = qRgb(channel(pixel, red), channel(pixel, green), channel(pixel, blue));
        }
    }
    return image;
}

} // namespace e2e
