#include "platform/graphics/PngDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <png.h>

namespace platform {

namespace {

// Chunks other than the image are small for the files we write; a larger
// one is refused before it is allocated.
constexpr png_alloc_size_t kLargestChunk = 8u << 20;
constexpr png_uint_32 kLargestSide = 16384;

void quiet(png_structp, png_const_charp) {}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool readPlainPng(const std::string& path, std::int64_t maximumPixels, QImage& pixels) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    return file && readPlainPng(file.get(), maximumPixels, pixels);
}

bool readPlainPng(std::FILE* file, std::int64_t maximumPixels, QImage& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Everything the error path needs lives outside it: a longjmp back here
    // skips the destructors of what the jump passes over.
    QImage image;
    std::vector<png_bytep> rows;
    volatile bool read = false; // set after the jump point
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        png_set_user_limits(png, kLargestSide, kLargestSide);
        png_set_chunk_malloc_max(png, kLargestChunk);
        png_init_io(png, file);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const int depth = png_get_bit_depth(png, info);
        const int type = png_get_color_type(png, info);
        const bool plain = depth == 8 && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA) &&
                           png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
                           !png_get_valid(png, info, PNG_INFO_tRNS) &&
                           std::int64_t(width) * std::int64_t(height) <= maximumPixels;
        if (plain) {
            // Qt's 32-bit forms hold a pixel as one word: B, G, R, A in
            // memory on a little-endian machine.
            const bool alpha = type == PNG_COLOR_TYPE_RGB_ALPHA;
            if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
                png_set_bgr(png);
                if (!alpha)
                    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
            } else {
                if (alpha)
                    png_set_swap_alpha(png);
                else
                    png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
            }
            png_read_update_info(png, info);
            image = QImage(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            if (!image.isNull() && png_get_rowbytes(png, info) == std::size_t(image.bytesPerLine())) {
                rows.resize(height);
                for (png_uint_32 y = 0; y < height; ++y)
                    rows[y] = image.scanLine(int(y));
                png_read_image(png, rows.data());
                png_read_end(png, nullptr);
                read = true;
            }
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (read)
        pixels = std::move(image);
    return read;
}

} // namespace platform
