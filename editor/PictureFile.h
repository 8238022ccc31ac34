#pragma once
// Reading pictures from files with a bound on their size: a file whose
// header declares more pixels than the bound (a huge or a decompression-bomb
// picture) is refused before anything is decoded. The pixels come as stored,
// with the file's orientation reported apart.

#include "platform/graphics/Image.h"

#include <string>

namespace scribora {

struct PictureFile {
    // Large enough for a 48-megapixel photo.
    static constexpr long long kMaximumPixels = 50'000'000;

    enum class Status { Read, Unreadable, NotAPicture, TooLarge };

    Status status = Status::Unreadable;
    platform::Image image;
    // The EXIF orientation, 1 to 8 (1 upright).
    int exifOrientation = 1;
    // The file's size in pixels as the picture is seen upright.
    platform::Size originalSize;

    static PictureFile read(const std::string& path, long long maximumPixels = kMaximumPixels);
    // As read, but a picture larger than `within` (pixels, as the picture is
    // seen upright) is decoded straight at the size that fits, where the
    // codec can (a JPEG decodes at a fraction of its size far faster).
    static PictureFile readFitted(const std::string& path, platform::Size within,
                                  long long maximumPixels = kMaximumPixels);
    // Reads and turns the picture upright.
    static platform::Image readUpright(const std::string& path);
};

} // namespace scribora
