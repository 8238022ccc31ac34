#include "platform/graphics/PngDecoder.h"

#include "tests/support/TestEnvironment.h"

#include <QImageWriter>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace platform;

namespace {

QImage gradient(QImage::Format format) {
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) & 0xff, 255 - x * 3));
    return image.convertToFormat(format);
}

std::string written(const testing_support::TemporaryFolder& folder, const char* name, const QImage& image) {
    const std::string path = folder.path() + "/" + name;
    QImageWriter writer(QString::fromStdString(path), "png");
    EXPECT_TRUE(writer.write(image)) << name;
    return path;
}

// Our own pictures are read straight and come out as Qt reads them; every
// other kind, and a damaged or oversized file, is left to Qt's reader.
TEST(PngDecoderTest, PlainPngsReadAsQtReadsThemAndTheRestAreLeftToQt) {
    testing_support::TemporaryFolder folder;
    struct Case {
        const char* name;
        QImage image;
        bool plain;
    };
    const Case cases[] = {
        {"rgb.png", gradient(QImage::Format_RGB32), true},
        {"rgba.png", gradient(QImage::Format_ARGB32), true},
        {"palette.png", gradient(QImage::Format_Indexed8), false},
        {"gray.png", gradient(QImage::Format_Grayscale8), false},
        {"deep.png", gradient(QImage::Format_RGBA64), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = written(folder, c.name, c.image);
        QImage pixels;
        ASSERT_EQ(readPlainPng(path, 1'000'000, pixels), c.plain);
        if (!c.plain) {
            EXPECT_TRUE(pixels.isNull());
            continue;
        }
        const QImage byQt(QString::fromStdString(path));
        EXPECT_EQ(pixels.format(), byQt.format());
        EXPECT_EQ(pixels, byQt);
    }

    const std::string rgb = folder.path() + "/rgb.png";
    QImage pixels;
    EXPECT_FALSE(readPlainPng(rgb, 37 * 23 - 1, pixels)); // more pixels than allowed
    EXPECT_FALSE(readPlainPng(folder.path() + "/missing.png", 1'000'000, pixels));
    // Cut short; with only a chunk's stored CRC changed (its data still
    // inflates); and with a byte of the image data changed.
    std::ifstream in(rgb, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = folder.path() + "/cut.png", flipped = folder.path() + "/flipped.png";
    const std::string wrongCrc = folder.path() + "/crc.png";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::string crcChanged = bytes;
    const std::size_t data = crcChanged.find("IDAT");
    const std::size_t dataLength =
        std::size_t(std::uint8_t(crcChanged[data - 2])) << 8 | std::uint8_t(crcChanged[data - 1]);
    ASSERT_EQ(crcChanged.substr(data - 4, 2), std::string(2, '\0'));
    crcChanged[data + 4 + dataLength] ^= 0x01;
    std::ofstream(wrongCrc, std::ios::binary) << crcChanged;
    EXPECT_FALSE(readPlainPng(wrongCrc, 1'000'000, pixels));
    bytes[bytes.find("IDAT") + 20] ^= 0x55;
    std::ofstream(flipped, std::ios::binary) << bytes;
    EXPECT_FALSE(readPlainPng(cut, 1'000'000, pixels));
    EXPECT_FALSE(readPlainPng(flipped, 1'000'000, pixels));
    EXPECT_TRUE(pixels.isNull());
}

// A PNG of 8-bit RGB or RGBA whose rows use the five filter types in turn,
// its image data in chunks of 64 bytes, with `extra` chunks (type and data)
// before it and `within` chunks after its first data chunk.
std::string everyFilter(const QImage& image, bool alpha,
                        const std::vector<std::pair<std::string, std::string>>& extra = {},
                        const std::vector<std::pair<std::string, std::string>>& within = {}) {
    const int width = image.width(), bpp = alpha ? 4 : 3;
    const std::size_t rowBytes = std::size_t(width) * bpp;
    std::vector<unsigned char> rows(image.height() * rowBytes), raw;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb p = image.pixel(x, y);
            unsigned char* out = &rows[y * rowBytes + std::size_t(x) * bpp];
            out[0] = qRed(p), out[1] = qGreen(p), out[2] = qBlue(p);
            if (alpha)
                out[3] = qAlpha(p);
        }
    for (int y = 0; y < image.height(); ++y) {
        const int filter = y % 5;
        raw.push_back(std::uint8_t(filter));
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= std::size_t(bpp) ? rows[y * rowBytes + i - bpp] : 0;
            const int b = y > 0 ? rows[(y - 1) * rowBytes + i] : 0;
            const int c = y > 0 && i >= std::size_t(bpp) ? rows[(y - 1) * rowBytes + i - bpp] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predictors[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            raw.push_back(std::uint8_t(rows[y * rowBytes + i] - predictors[filter]));
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<unsigned char> deflated(size);
    EXPECT_EQ(compress2(deflated.data(), &size, raw.data(), uLong(raw.size()), 6), Z_OK);
    deflated.resize(size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const auto be = [](std::uint32_t v) {
            return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        };
        png += be(std::uint32_t(data.size())) + body +
               be(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header = {0, 0, char(width >> 8),          char(width),
                          0, 0, char(image.height() >> 8), char(image.height())};
    header += std::string{8, char(alpha ? 6 : 2), 0, 0, 0};
    chunk("IHDR", header);
    for (const auto& [type, data] : extra)
        chunk(type, data);
    for (std::size_t at = 0; at < deflated.size(); at += 64) {
        chunk("IDAT",
              std::string(deflated.begin() + at, deflated.begin() + std::min(at + 64, deflated.size())));
        if (at == 0)
            for (const auto& [type, data] : within)
                chunk(type, data);
    }
    chunk("IEND", "");
    return png;
}

TEST(PngDecoderTest, EveryRowFilterIsUndoneForBothPixelSizes) {
    testing_support::TemporaryFolder folder;
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        const QImage source = gradient(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        const std::string path = folder.path() + "/filters.png";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << everyFilter(source, alpha);
        QImage pixels;
        ASSERT_TRUE(readPlainPng(path, 1'000'000, pixels));
        EXPECT_EQ(pixels, source);
        EXPECT_EQ(QImage(QString::fromStdString(path)), source); // and Qt agrees the file is sound
    }
}

// Chunks a reader may skip are skipped; a transparent colour, an
// orientation, or a chunk every reader must understand, leaves the file to Qt.
TEST(PngDecoderTest, OnlyChunksAReaderMaySkipAreSkipped) {
    testing_support::TemporaryFolder folder;
    const QImage source = gradient(QImage::Format_RGB32);
    struct Case {
        std::string type;
        std::string data;
        bool plain;
    };
    const Case cases[] = {
        {"tEXt", std::string("Comment\0hello", 13), true},
        {"prVt", std::string(100'000, 'x'), true}, // unknown, and larger than the image
        {"gAMA", std::string{0, 0, char(0xb1), char(0x8f)}, true},
        {"tRNS", std::string{0, 1, 0, 2, 0, 3}, false},
        {"eXIf", std::string("MM\0*\0\0\0\x08\0\0", 10), false},
        {"ABCD", "data", false},
        // Not four letters: damage, whatever the case bits say.
        {"pr1t", "data", false},
        {"pr t", "data", false},
        {std::string("pr\xe9t", 4), "data", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string path = folder.path() + "/chunk.png";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << everyFilter(source, false, {{c.type, c.data}});
        QImage pixels;
        EXPECT_EQ(readPlainPng(path, 1'000'000, pixels), c.plain);
        if (c.plain) {
            EXPECT_EQ(pixels, source);
        }
    }

    // The image data must come in consecutive chunks: even a chunk a reader
    // may skip, between two of them, leaves the file to Qt.
    const std::string path = folder.path() + "/split.png";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << everyFilter(source, false, {}, {{"tEXt", std::string("Comment\0hello", 13)}});
    QImage pixels;
    EXPECT_FALSE(readPlainPng(path, 1'000'000, pixels));
    EXPECT_TRUE(pixels.isNull());
}

} // namespace
