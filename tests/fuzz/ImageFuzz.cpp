// The image loader: any bytes decode to the null image or to an image within
// the limits, and a decoded image encodes again.

#include "platform/graphics/Image.h"
#include "platform/graphics/PngDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const platform::ImageLimits limits;
    for (auto format : {platform::ImageFormat::Png, platform::ImageFormat::Jpeg}) {
        const auto image = platform::Image::fromData(bytes, format);
        if (image.isNull())
            continue;
        fuzz::require(platform::Image::formatOf(bytes) == format, "only the format asked for decodes");
        fuzz::require(image.pixelWidth() <= limits.maximumSide && image.pixelHeight() <= limits.maximumSide,
                      "a decoded image is within the limits");
        fuzz::require(!image.pngData().empty(), "a decoded image encodes again");
    }
    // The direct read of plain PNGs, bounded as pictures are.
    constexpr std::int64_t kMaximumPixels = 1 << 20;
    if (std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb")) {
        QImage pixels;
        if (platform::readPlainPng(file, kMaximumPixels, pixels))
            fuzz::require(!pixels.isNull() &&
                              std::int64_t(pixels.width()) * pixels.height() <= kMaximumPixels,
                          "a plain PNG read is within its bound");
        std::fclose(file);
    }
    return 0;
}
