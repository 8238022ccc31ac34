#include "platform/graphics/PngDecoder.h"

#include "tests/support/TestEnvironment.h"

#include <QImageWriter>
#include <fstream>
#include <gtest/gtest.h>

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
    // Cut short, and with a byte of the image data changed (its chunk's CRC no longer holds).
    std::ifstream in(rgb, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = folder.path() + "/cut.png", flipped = folder.path() + "/flipped.png";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    bytes[bytes.find("IDAT") + 20] ^= 0x55;
    std::ofstream(flipped, std::ios::binary) << bytes;
    EXPECT_FALSE(readPlainPng(cut, 1'000'000, pixels));
    EXPECT_FALSE(readPlainPng(flipped, 1'000'000, pixels));
    EXPECT_TRUE(pixels.isNull());
}

} // namespace
