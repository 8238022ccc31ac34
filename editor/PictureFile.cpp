#include "editor/PictureFile.h"

#include "editor/PhotoOrientation.h"
#include "model/TarvelUtils.h"
#include "platform/graphics/PngDecoder.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace scribora {

namespace {

// Qt reports the EXIF orientation as the transformation that shows the
// picture upright.
int exifOrientationOf(QImageIOHandler::Transformations transformation) {
    switch (transformation) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

} // namespace

PictureFile PictureFile::read(const std::string& path, long long maximumPixels) {
    return readFitted(path, platform::Size(), maximumPixels);
}

PictureFile PictureFile::readFitted(const std::string& path, platform::Size within, long long maximumPixels) {
    PictureFile result;
    // Our own stored pictures are plain PNGs without an orientation, read
    // straight and whole; anything else goes through Qt's reader.
    QImage plain;
    if (platform::readPlainPng(path, maximumPixels, plain)) {
        result.status = Status::Read;
        result.originalSize = {double(plain.width()), double(plain.height())};
        result.image = platform::Image(std::move(plain));
        return result;
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        result.status = Status::NotAPicture;
        return result;
    }
    const QSize size = reader.size();
    if (!size.isValid() || (long long)size.width() * size.height() > maximumPixels) {
        result.status = size.isValid() ? Status::TooLarge : Status::NotAPicture;
        return result;
    }
    // The header may lie about the size: the decoder is bounded as well. The
    // bound is process-wide, so it is set once, from the largest picture we
    // take, and not from reads on several threads.
    static std::once_flag bounded;
    std::call_once(bounded,
                   [] { QImageReader::setAllocationLimit(int(kMaximumPixels * 4 / (1024 * 1024)) + 1); });
    const int orientation = exifOrientationOf(reader.transformation());
    // Orientations 5 to 8 store the picture turned a quarter.
    const bool turned = orientation >= 5;
    const platform::Size upright{double(turned ? size.height() : size.width()),
                                 double(turned ? size.width() : size.height())};
    result.originalSize = upright;
    if (within.width > 0 && within.height > 0) {
        const platform::Size fitted = TarvelUtils::getSize(upright, within);
        // Only the JPEG codec decodes at a smaller size itself; a scaled read
        // of the other formats garbles palette pictures, so those are read whole.
        if ((fitted.width < upright.width || fitted.height < upright.height) && reader.format() == "jpeg") {
            const int w = std::max(1, int(std::lround(fitted.width)));
            const int h = std::max(1, int(std::lround(fitted.height)));
            reader.setScaledSize(turned ? QSize(h, w) : QSize(w, h));
        }
    }
    QImage pixels;
    if (!reader.read(&pixels) || pixels.isNull()) {
        result.status = Status::NotAPicture;
        return result;
    }
    // Scaling and turning keep one-bit and palette pictures in their format,
    // which loses their colours.
    if (pixels.colorCount() > 0) {
        pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    result.status = Status::Read;
    result.image = platform::Image(std::move(pixels));
    result.exifOrientation = orientation;
    return result;
}

platform::Image PictureFile::readUpright(const std::string& path) {
    auto file = read(path);
    if (file.status != Status::Read) {
        return platform::Image();
    }
    return fixOrientation(file.image, orientationFromExif(file.exifOrientation));
}

} // namespace scribora
