/*
 * Encodes a QImage as JPEG with libjpeg, handing it the image's own stored rows. colorSpaceOf maps
 * each Qt pixel format it knows to a libjpeg input colour space that reads those bytes as they
 * are; any other format is first converted to RGB32. libjpeg's errors longjmp back into
 * encodeJpeg, which then destroys the compressor, frees the output buffer and returns empty.
 */
#include "platform/graphics/JpegEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg reports errors by calling error_exit, which must not return.
struct ErrorManager {
    // manager comes first, so libjpeg's err pointer, which points at it, can be cast back to the
    // whole ErrorManager in leave.
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

void leave(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are dropped; only error_exit ends an encoding.
void quiet(j_common_ptr, int) {}

// How libjpeg reads a row of the image, or JCS_UNKNOWN when it has to be
// converted first.
J_COLOR_SPACE colorSpaceOf(const QImage& image, int& components) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        components = 4;
        // Qt stores these pixels as native 0xAARRGGBB words, so on little-endian the bytes run B,
        // G, R, A; the fourth byte is skipped.
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        components = 4;
        return JCS_EXT_RGBX;
    case QImage::Format_RGB888:
        components = 3;
        return JCS_RGB;
    case QImage::Format_Grayscale8:
        components = 1;
        return JCS_GRAYSCALE;
    default:
        return JCS_UNKNOWN;
    }
}

} // namespace

std::vector<std::uint8_t> encodeJpeg(const QImage& source, int quality) {
    if (source.isNull())
        return {};
    int components = 0;
    J_COLOR_SPACE space = colorSpaceOf(source, components);
    // Example: Format_Indexed8 has no case, so it becomes RGB32 and the second lookup gives 4
    // components.
    const QImage image = space == JCS_UNKNOWN ? source.convertToFormat(QImage::Format_RGB32) : source;
    if (space == JCS_UNKNOWN)
        space = colorSpaceOf(image, components);

    jpeg_compress_struct info{};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    errors.manager.emit_message = quiet;
    // jpeg_mem_dest allocates and grows buffer while it starts null; the caller frees it, on both
    // paths.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Nothing with a destructor may live between here and the end: a
    // longjmp would skip it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> encoded(buffer, buffer + size);
    std::free(buffer);
    return encoded;
}

} // namespace platform
