/*
 * Maps EXIF orientation tags to ImageOrientation and undoes each one with a Qt rotation, flip or
 * both. The result's pixels are upright and unmirrored, and the input image's scale is kept.
 */
#include "editor/PhotoOrientation.h"

#include <QTransform>

namespace scribora {

// Tag 1, and any value outside 2..8, maps to Up, which fixOrientation passes through untouched.
ImageOrientation orientationFromExif(int exifOrientation) {
    switch (exifOrientation) {
    case 3:
        return ImageOrientation::Down;
    case 8:
        return ImageOrientation::Left;
    case 6:
        return ImageOrientation::Right;
    case 2:
        return ImageOrientation::UpMirrored;
    case 4:
        return ImageOrientation::DownMirrored;
    case 5:
        return ImageOrientation::LeftMirrored;
    case 7:
        return ImageOrientation::RightMirrored;
    default:
        return ImageOrientation::Up;
    }
}

platform::Image fixOrientation(const platform::Image& image, ImageOrientation orientation) {
    // A null image is returned as it is, whatever the orientation.
    if (orientation == ImageOrientation::Up || image.isNull()) {
        return image;
    }
    const QImage& in = image.qimage();
    QImage out;
    // Left: stored turned a quarter clockwise, shown a quarter anticlockwise.
    switch (orientation) {
    case ImageOrientation::Down:
        // In image coordinates y runs downward, so a positive angle turns the picture clockwise on
        // screen.
        out = in.transformed(QTransform().rotate(180));
        break;
    case ImageOrientation::Left:
        out = in.transformed(QTransform().rotate(-90));
        break;
    case ImageOrientation::Right:
        out = in.transformed(QTransform().rotate(90));
        break;
    case ImageOrientation::UpMirrored:
        out = in.mirrored(true, false);
        break;
    case ImageOrientation::DownMirrored:
        out = in.mirrored(false, true);
        break;
    case ImageOrientation::LeftMirrored: // transposed
        // mirrored(true, false) flips left to right. A w × h photo comes out h × w here and in the
        // next case.
        out = in.transformed(QTransform().rotate(90)).mirrored(true, false);
        break;
    case ImageOrientation::RightMirrored: // transposed across the other diagonal
        out = in.transformed(QTransform().rotate(-90)).mirrored(true, false);
        break;
    // Reached only by values outside the enumerators; Up has already returned.
    default:
        return image;
    }
    // The new pixels keep the source image's scale.
    return platform::Image(std::move(out), image.scale());
}

} // namespace scribora
