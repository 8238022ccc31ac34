// The image loader: any bytes decode to the null image or to an image within
// the limits, and a decoded image encodes again.

#include "platform/graphics/Image.h"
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
    return 0;
}
