/*
 * Tests Image: conversion to and from a raw buffer that is premultiplied RGBA with the bottom row
 * first, reuse of an unshared image's storage, raw files, PNG and JPEG encoding and decoding, and
 * refusal of damaged, foreign or oversized data. It also covers Image::named, which picks @2x
 * files and stays inside its folder. Helpers build deterministic pixels and write files into a
 * temporary folder. Throughout, size() is in points, the pixel dimensions divided by scale.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <random>

using namespace platform;

namespace {

// A 2 × 2 pattern in the raw form: bottom row first, premultiplied RGBA.
// Bottom-left opaque red, bottom-right half-transparent green,
// top-left opaque blue, top-right fully transparent.
const std::vector<std::uint8_t> kRawPattern = {
    255, 0, 0,   255, 0, 128, 0, 128, // bottom row
    0,   0, 255, 255, 0, 0,   0, 0,   // top row
};

// Red rises along x and green along y, with blue fixed at 128, so sampled pixels differ and lossy
// round trips are measurable. x * 255 / width stays below 255; for width 64, x = 63 gives 251.
QImage opaqueGradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

// An ASSERT in a void helper returns only from the helper, so the calling test runs on after a
// failed open and fails later on the missing file.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

} // namespace

// Two by two pixels at scale 2 give a size of one by one point.
TEST(ImageTest, RawPixelsArePremultipliedAndBottomRowFirst) {
    const Image image = Image::fromRawRGBA(kRawPattern, 2, 2, 2.0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), (Size{1, 1}));
    EXPECT_EQ(image.scale(), 2.0);

    // In the image the first row is the top one; colours read back unpremultiplied.
    const QImage& q = image.qimage();
    EXPECT_EQ(q.pixelColor(0, 0), QColor(0, 0, 255, 255));
    EXPECT_EQ(q.pixelColor(1, 0).alpha(), 0);
    // The raw buffer's first pixel, bottom-left red, appears in row 1 of the top-first QImage.
    EXPECT_EQ(q.pixelColor(0, 1), QColor(255, 0, 0, 255));
    // The stored green is 128 at alpha 128, which unpremultiplies to about 255; a tolerance of 1
    // allows for rounding.
    EXPECT_EQ(q.pixelColor(1, 1).alpha(), 128);
    EXPECT_NEAR(q.pixelColor(1, 1).green(), 255, 1);

    // Converting back must reproduce every byte, including the premultiplied 128.
    EXPECT_EQ(image.rawRGBA(), kRawPattern);
}

// Format_ARGB32 is unpremultiplied, so rawRGBA must premultiply it. The top pixel (200, 100, 50)
// at alpha 128 becomes about (100, 50, 25). Because the bottom row comes first, that pixel lands
// in bytes 4 to 7, and the opaque bottom pixel stays unchanged in bytes 0 to 3.
TEST(ImageTest, RawPixelsFromAnUnpremultipliedImage) {
    QImage straight(1, 2, QImage::Format_ARGB32);
    straight.setPixel(0, 0, qRgba(200, 100, 50, 128)); // top
    straight.setPixel(0, 1, qRgba(10, 20, 30, 255));   // bottom
    const auto raw = Image(straight).rawRGBA();
    ASSERT_EQ(raw.size(), 8u);
    EXPECT_EQ((std::vector<int>{raw[0], raw[1], raw[2], raw[3]}), (std::vector<int>{10, 20, 30, 255}));
    EXPECT_NEAR(raw[4], 100, 1);
    EXPECT_NEAR(raw[5], 50, 1);
    EXPECT_NEAR(raw[6], 25, 1);
    EXPECT_EQ(raw[7], 128);
}

// A 2 × 2 image needs exactly 2 × 2 × 4 = 16 bytes, so 15 and 17 both fail. An empty buffer, a
// null pointer and a negative width all give the null image, and a null image gives an empty
// buffer back.
TEST(ImageTest, RawPixelsOfTheWrongLengthOrSizeGiveTheNullImage) {
    EXPECT_TRUE(Image::fromRawRGBA(std::vector<std::uint8_t>(15), 2, 2).isNull());
    EXPECT_TRUE(Image::fromRawRGBA(std::vector<std::uint8_t>(17), 2, 2).isNull());
    EXPECT_TRUE(Image::fromRawRGBA(std::vector<std::uint8_t>{}, 0, 0).isNull());
    EXPECT_TRUE(Image::fromRawRGBA(nullptr, 2, 2).isNull());
    EXPECT_TRUE(Image::fromRawRGBA(kRawPattern.data(), -2, 2).isNull());
    EXPECT_TRUE(Image().rawRGBA().empty());
}

// The last argument of fromRawRGBA hands over a previous Image whose storage may be reused.
TEST(ImageTest, RawPixelsRecycleAnUnsharedImageAndLeaveASharedOneAlone) {
    std::vector<std::uint8_t> other(kRawPattern.size(), 7);
    Image first = Image::fromRawRGBA(kRawPattern, 2, 2, 2.0);
    const auto* memory = first.qimage().constBits();

    // The moved-from image becomes null. The unchanged bits pointer shows that an unshared image
    // of the same size is written in place.
    Image again = Image::fromRawRGBA(other, 2, 2, 2.0, std::move(first));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(again.qimage().constBits(), memory) << "no new memory for the same size";
    EXPECT_EQ(again.rawRGBA(), other);

    // The copy shares the pixel data, so the next fromRawRGBA must allocate rather than overwrite
    // what the copy shows.
    const Image held = again; // drawn somewhere, still in use
    Image next = Image::fromRawRGBA(kRawPattern, 2, 2, 2.0, std::move(again));
    EXPECT_EQ(next.rawRGBA(), kRawPattern);
    EXPECT_EQ(held.rawRGBA(), other) << "a shared image is not written over";

    // A different size (2 × 3) cannot reuse 2 × 2 storage, but it must still come out with the
    // right height and bytes.
    const Image larger =
        Image::fromRawRGBA(std::vector<std::uint8_t>(2 * 3 * 4, 9), 2, 3, 1.0, std::move(next));
    EXPECT_EQ(larger.pixelHeight(), 3);
    EXPECT_EQ(larger.rawRGBA(), std::vector<std::uint8_t>(2 * 3 * 4, 9));
    // A wrong length gives the null image even when a reusable image is offered.
    EXPECT_TRUE(Image::fromRawRGBA(std::vector<std::uint8_t>(15), 2, 2, 1.0, Image(larger)).isNull());
}

TEST(ImageTest, RawFileReadsAsTheSamePixels) {
    testing_support::TemporaryFolder folder;
    // Three rows, so the middle one stays where it is.
    std::vector<std::uint8_t> raw(2 * 3 * 4);
    // The bytes are 0, 10, ..., 230 (i up to 23), all within one byte and distinct, so any row
    // swap shows.
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = std::uint8_t(i * 10);
    const auto path = folder.path() + "/painting";
    writeFile(path, raw);
    const Image image = Image::fromRawRGBAFile(path, 2, 3, 2.0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.scale(), 2.0);
    EXPECT_EQ(image.rawRGBA(), raw);

    // The file holds 24 bytes. A 2 × 2 size needs 16 and 2 × 4 needs 32, so both mismatches are
    // refused rather than cut or padded.
    EXPECT_TRUE(Image::fromRawRGBAFile(path, 2, 2).isNull()) << "longer than the size";
    EXPECT_TRUE(Image::fromRawRGBAFile(path, 2, 4).isNull()) << "shorter than the size";
    EXPECT_TRUE(Image::fromRawRGBAFile(folder.path() + "/missing", 2, 3).isNull());
    EXPECT_TRUE(Image::fromRawRGBAFile(folder.path(), 2, 3).isNull()) << "a folder";
}

// PNG is lossless, so every raw byte, including the half-transparent green, must round-trip, and
// the data must start with the PNG signature.
TEST(ImageTest, PngKeepsPixelsAndAlphaExactly) {
    const Image original = Image::fromRawRGBA(kRawPattern, 2, 2);
    const auto png = original.pngData();
    ASSERT_FALSE(png.empty());
    EXPECT_EQ((std::vector<std::uint8_t>(png.begin(), png.begin() + 4)),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
    // The scale comes from the fromData argument, not from the file.
    const Image decoded = Image::fromData(png, 2.0);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.scale(), 2.0);
    EXPECT_EQ(decoded.rawRGBA(), kRawPattern);
}

// Quality 1.0 and 0.0 must differ in size, and the data must start with the JPEG start-of-image
// marker 0xFF 0xD8.
TEST(ImageTest, JpegRoundTripIsCloseAndQualityMatters) {
    const Image original(opaqueGradient(64, 48));
    const auto best = original.jpegData(1.0);
    const auto worst = original.jpegData(0.0);
    ASSERT_FALSE(best.empty());
    EXPECT_EQ(best[0], 0xFF);
    EXPECT_EQ(best[1], 0xD8);
    EXPECT_LT(worst.size(), best.size());

    const Image decoded = Image::fromData(best);
    ASSERT_EQ(decoded.pixelWidth(), 64);
    ASSERT_EQ(decoded.pixelHeight(), 48);
    // The corners and the centre must come back within 6 per channel, which allows for lossy
    // compression.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {31, 24}, {63, 47}}) {
        const QRgb want = original.qimage().pixel(x, y);
        const QRgb got = decoded.qimage().pixel(x, y);
        EXPECT_NEAR(qRed(got), qRed(want), 6) << x << "," << y;
        EXPECT_NEAR(qGreen(got), qGreen(want), 6) << x << "," << y;
        EXPECT_NEAR(qBlue(got), qBlue(want), 6) << x << "," << y;
    }
}

// The encoder reads each pixel form as stored; the JPEG shows the pixels
// over black, so a wrong channel order or alpha shows.
TEST(ImageTest, JpegShowsEveryPixelFormOverBlack) {
    // The left half is opaque and the right half is at alpha 128.
    QImage source(48, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            source.setPixel(x, y, qRgba(230, 40 + x * 3, 20 + y * 5, x < 24 ? 255 : 128));
    const QImage::Format forms[] = {QImage::Format_ARGB32,     QImage::Format_ARGB32_Premultiplied,
                                    QImage::Format_RGBA8888,   QImage::Format_RGBA8888_Premultiplied,
                                    QImage::Format_RGB32,      QImage::Format_RGB888,
                                    QImage::Format_Grayscale8, QImage::Format_RGB30};
    for (const QImage::Format form : forms) {
        SCOPED_TRACE(form);
        const QImage pixels = source.convertToFormat(form);
        const Image decoded = Image::fromData(Image(pixels).jpegData(0.95));
        ASSERT_EQ(decoded.qimage().size(), pixels.size());
        // JPEG has no alpha, so the expected colour is the premultiplied pixel, that is, the
        // colour over black. Forms without alpha convert to opaque pixels unchanged.
        const QImage shown = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Two sample points fall in the opaque half (x < 24) and two in the translucent half.
        for (auto [x, y] : {std::pair{4, 4}, {20, 28}, {30, 6}, {44, 26}}) {
            const QRgb want = shown.pixel(x, y); // premultiplied: the colour over black
            const QRgb got = decoded.qimage().pixel(x, y);
            EXPECT_NEAR(qRed(got), qRed(want), 8) << x << "," << y;
            EXPECT_NEAR(qGreen(got), qGreen(want), 8) << x << "," << y;
            EXPECT_NEAR(qBlue(got), qBlue(want), 8) << x << "," << y;
        }
    }
}

TEST(ImageTest, DamagedDataGivesTheNullImage) {
    const Image original(opaqueGradient(64, 48));
    const auto png = original.pngData();
    const auto jpeg = original.jpegData(0.9);
    // A fixed seed keeps the noise the same on every run, so a failure reproduces.
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(4096);
    for (auto& byte : noise)
        byte = std::uint8_t(random());

    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    // Each cut must be detected rather than decoded as a partial image. The JPEG without its end
    // marker lacks only its last two bytes.
    const Case cases[] = {
        {"empty", {}},
        {"random bytes", noise},
        {"png cut in half", {png.begin(), png.begin() + png.size() / 2}},
        {"png header only", {png.begin(), png.begin() + 8}},
        {"jpeg cut in half", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}},
        {"jpeg without its end marker", {jpeg.begin(), jpeg.end() - 2}},
        {"jpeg header only", {jpeg.begin(), jpeg.begin() + 20}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Image::fromData(c.data).isNull()) << c.what;

    // Padding after the end marker is still a whole image.
    auto padded = jpeg;
    padded.insert(padded.end(), 16, 0);
    EXPECT_FALSE(Image::fromData(padded).isNull());
}

// Image::named is given a name, the screen's scale and a folder to search.
TEST(ImageTest, NamedPicksTheDoubleScaleFileOnADoubleScaleScreen) {
    testing_support::TemporaryFolder folder;
    const auto& dir = folder.path();
    writeFile(dir + "/both.png", Image(opaqueGradient(10, 20)).pngData());
    writeFile(dir + "/both@2x.png", Image(opaqueGradient(20, 40)).pngData());
    writeFile(dir + "/single.png", Image(opaqueGradient(10, 20)).pngData());
    writeFile(dir + "/retina@2x.png", Image(opaqueGradient(20, 40)).pngData());
    writeFile(dir + "/wood.jpg", Image(opaqueGradient(8, 8)).jpegData(0.8));
    writeFile(dir + "/broken.png", {1, 2, 3});

    struct Case {
        const char* name;
        double screenScale;
        int pixelWidth; // 0: null image
        double scale;
    };
    // "both" gives the 10-pixel file at scale 1 and the @2x file at scale 2, even when named with
    // ".png". "single" falls back to its plain file at scale 1. "retina" has only @2x, which is
    // used even on a 1x screen and keeps scale 2. Empty names, and paths that climb out of the
    // folder, give the null image.
    const Case cases[] = {
        {"both", 1, 10, 1},    {"both", 2, 20, 2},      {"both.png", 2, 20, 2},
        {"single", 2, 10, 1},  {"retina", 1, 20, 2},    {"retina.png", 2, 20, 2},
        {"wood.jpg", 1, 8, 1}, {"missing", 2, 0, 0},    {"broken", 1, 0, 0},
        {"", 1, 0, 0},         {"../outside", 1, 0, 0}, {"sub/../../outside", 1, 0, 0},
    };
    for (const auto& c : cases) {
        const Image image = Image::named(c.name, c.screenScale, dir);
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.screenScale));
        if (c.pixelWidth == 0) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelWidth(), c.pixelWidth);
        EXPECT_EQ(image.scale(), c.scale);
        // Size is pixels over scale; for example, the 20-pixel @2x file is 10 points wide.
        EXPECT_EQ(image.size(), (Size{c.pixelWidth / c.scale, image.pixelHeight() / c.scale}));
    }
}

// With no folder given, named() looks in the path set with Bundle::setMainBundlePath.
TEST(ImageTest, NamedWithoutAFolderReadsTheMainBundle) {
    testing_support::TemporaryFolder folder;
    const std::string bundle = folder.path() + "/bundle";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bundle)));
    writeFile(bundle + "/bundled@2x.png", Image(opaqueGradient(6, 4)).pngData());
    writeFile(folder.path() + "/outside.png", Image(opaqueGradient(6, 4)).pngData());
    Bundle::setMainBundlePath(bundle);
    const Image image = Image::named("bundled", 2);
    const Image outside = Image::named("../outside.png", 1);
    // The path is restored before any ASSERT, so a failure cannot leave later tests reading the
    // temporary bundle.
    Bundle::setMainBundlePath(testing_support::buildDir() + "/bundle");
    ASSERT_FALSE(image.isNull());
    // A 6 × 4 @2x file gives a size of 3 × 2 points.
    EXPECT_EQ(image.size(), (Size{3, 2}));
    // "../" cannot reach the bundle's parent folder, even though the file exists there.
    EXPECT_TRUE(outside.isNull());
}

// A 24 × 12 image at scale 2 is 12 × 6 points. Cap insets only mark stretchable edges, and the
// equal bits pointer shows the pixels are not copied. withScale(1.0) gives back the pixel size as
// points.
TEST(ImageTest, StretchableAndRescaledCopiesShareThePixels) {
    const Image image(opaqueGradient(24, 12), 2.0);
    const Image stretchable = image.resizableImageWithCapInsets({0, 6, 0, 6});
    EXPECT_FALSE(image.isStretchable());
    EXPECT_TRUE(stretchable.isStretchable());
    EXPECT_EQ(stretchable.capInsets(), (EdgeInsets{0, 6, 0, 6}));
    EXPECT_EQ(stretchable.size(), (Size{12, 6}));
    EXPECT_EQ(stretchable.qimage().constBits(), image.qimage().constBits());
    EXPECT_EQ(image.withScale(1.0).size(), (Size{24, 12}));
}

namespace {

// Returns empty when Qt has no writer for the format, so the caller skips that format.
std::vector<std::uint8_t> encodedAs(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {}; // no writer for it here
    return {bytes.begin(), bytes.end()};
}

// A PNG whose header claims the given size (with a correct checksum), then
// one empty data chunk: only the header is needed to refuse it.
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    // Starts from a valid 4 × 4 PNG and edits only its header.
    std::vector<std::uint8_t> png = Image(opaqueGradient(4, 4)).pngData();
    // PNG integers are big-endian: the most significant byte comes first.
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = std::uint8_t(value >> (24 - 8 * i));
    };
    // The 8-byte signature and the header chunk's 4-byte length and 4-byte type come first, so the
    // width is at byte 16 and the height at byte 20.
    put(16, width);
    put(20, height);
    // The header chunk's CRC covers its type and data (bytes 12..28).
    const QByteArray header(reinterpret_cast<const char*>(png.data() + 12), 17);
    // This is the CRC-32 that PNG specifies, with the reflected polynomial 0xEDB88320, an all-ones
    // start value and a final inversion.
    std::uint32_t crc = 0xFFFFFFFF;
    for (char c : header) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    // The checksum follows the 13 data bytes: 16 + 13 = 29.
    put(29, ~crc);
    return png;
}

} // namespace

// Every other format that Qt can write here must be refused; formats it cannot write are skipped.
TEST(ImageTest, OnlyTheStoredFormatsAreDecoded) {
    const QImage pixels = opaqueGradient(16, 12);
    for (const char* format : {"bmp", "ppm", "xpm", "xbm", "gif", "ico"}) {
        const auto data = encodedAs(pixels, format);
        if (data.empty())
            continue;
        EXPECT_TRUE(Image::fromData(data).isNull()) << format;
    }
    const auto png = Image(pixels).pngData();
    const auto jpeg = Image(pixels).jpegData(0.9);
    EXPECT_FALSE(Image::fromData(png).isNull());
    EXPECT_FALSE(Image::fromData(jpeg).isNull());
    // An explicit format must match the contents; the wrong one gives the null image.
    EXPECT_FALSE(Image::fromData(png, ImageFormat::Png).isNull());
    EXPECT_TRUE(Image::fromData(jpeg, ImageFormat::Png).isNull());
    EXPECT_TRUE(Image::fromData(png, ImageFormat::Jpeg).isNull());

    // A named file is read only in the format its extension names.
    testing_support::TemporaryFolder folder;
    // The JPEG saved under a .png name is refused, so the extension decides the format rather than
    // the contents.
    writeFile(folder.path() + "/paper.png", jpeg);
    writeFile(folder.path() + "/photo.jpg", jpeg);
    writeFile(folder.path() + "/icon.bmp", encodedAs(pixels, "bmp"));
    EXPECT_TRUE(Image::named("paper.png", 1.0, folder.path()).isNull());
    EXPECT_FALSE(Image::named("photo.jpg", 1.0, folder.path()).isNull());
    EXPECT_TRUE(Image::named("icon.bmp", 1.0, folder.path()).isNull());
}

TEST(ImageTest, ImagesBeyondTheSizeLimitAreRefusedBeforeDecoding) {
    const ImageLimits limits;
    // The untouched header still reads, so the test's PNG surgery is sound.
    EXPECT_EQ(Image::fromData(pngClaiming(4, 4)).pixelWidth(), 4);
    // One over maximumSide on either axis is refused. Both sides exactly at maximumSide are
    // refused too, so the side limit alone does not decide.
    EXPECT_TRUE(Image::fromData(pngClaiming(std::uint32_t(limits.maximumSide) + 1, 4)).isNull());
    EXPECT_TRUE(Image::fromData(pngClaiming(4, std::uint32_t(limits.maximumSide) + 1)).isNull());
    EXPECT_TRUE(
        Image::fromData(pngClaiming(std::uint32_t(limits.maximumSide), std::uint32_t(limits.maximumSide)))
            .isNull());
    std::vector<std::uint8_t> huge = Image(opaqueGradient(4, 4)).pngData();
    // Padding the data past maximumBytes gets it refused, whatever it contains.
    huge.resize(limits.maximumBytes + 1);
    EXPECT_TRUE(Image::fromData(huge).isNull());
}
