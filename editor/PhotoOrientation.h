#pragma once
// A photo's orientation as the tablet platform numbers it, and turning a
// photo upright: the pixels of the result show the same picture with the
// orientation up.

#include "platform/graphics/Image.h"

namespace scribora {

enum class ImageOrientation : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// EXIF 1→up, 3→down, 8→left, 6→right, 2→up mirrored, 4→down mirrored,
// 5→left mirrored, 7→right mirrored; anything else is up.
ImageOrientation orientationFromExif(int exifOrientation);

// The same image for Up; otherwise new pixels, upright and unmirrored.
platform::Image fixOrientation(const platform::Image& image, ImageOrientation orientation);

} // namespace scribora
