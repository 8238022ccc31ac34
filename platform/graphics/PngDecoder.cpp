#include "platform/graphics/PngDecoder.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace platform {

namespace {

constexpr std::uint32_t kLargestSide = 16384;
// Chunks other than the image are small in the files we write.
constexpr std::uint32_t kLargestChunk = 8u << 20;

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kFuzzing = true; // past the checksums, to the code behind them
#else
constexpr bool kFuzzing = false;
#endif

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::uint32_t bigEndian(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           bytes[3];
}

bool readExactly(std::FILE* file, void* into, std::size_t size) {
    return std::fread(into, 1, size, file) == size;
}

// A chunk's type is four ASCII letters; anything else is a damaged file.
bool isChunkType(const std::uint8_t* type) {
    for (int i = 0; i < 4; ++i)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return false;
    return true;
}

struct Decompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The compressed image of a plain PNG: its chunks walked with their CRCs
// checked, nothing allocated beyond what the header's size allows.
struct PlainImage {
    std::uint32_t width = 0, height = 0;
    bool alpha = false;
    std::vector<std::uint8_t> deflated;
};

bool readChunks(std::FILE* file, std::int64_t maximumPixels, PlainImage& image) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::uint8_t signature[8];
    if (!readExactly(file, signature, 8) || std::memcmp(signature, kSignature, 8) != 0)
        return false;
    std::vector<std::uint8_t> chunk;
    bool first = true, inImage = false, imageEnded = false;
    for (;;) {
        std::uint8_t head[8];
        if (!readExactly(file, head, 8))
            return false;
        const std::uint32_t length = bigEndian(head);
        if (!isChunkType(head + 4))
            return false;
        const bool isData = std::memcmp(head + 4, "IDAT", 4) == 0;
        // Image data can be no larger than its inflated size, stored
        // uncompressed, would make it.
        const std::uint64_t inflated = std::uint64_t(image.height) * (1 + std::uint64_t(image.width) * 4);
        const std::uint64_t dataBound = inflated + inflated / 64 + 65536;
        if (isData ? image.deflated.size() + length > dataBound : length > kLargestChunk)
            return false;
        std::uint8_t* data;
        if (isData) {
            const std::size_t at = image.deflated.size();
            image.deflated.resize(at + length);
            data = image.deflated.data() + at;
        } else {
            chunk.resize(length);
            data = chunk.data();
        }
        std::uint8_t crc[4];
        if (!readExactly(file, data, length) || !readExactly(file, crc, 4))
            return false;
        std::uint32_t computed = libdeflate_crc32(0, head + 4, 4);
        computed = libdeflate_crc32(computed, data, length);
        if (computed != bigEndian(crc) && !kFuzzing)
            return false;
        const bool isHeader = std::memcmp(head + 4, "IHDR", 4) == 0;
        if (first != isHeader)
            return false;
        first = false;
        if (isHeader) {
            if (length != 13)
                return false;
            image.width = bigEndian(data);
            image.height = bigEndian(data + 4);
            const int depth = data[8], type = data[9];
            // 8-bit RGB or RGBA, deflate, the one filter method, not interlaced.
            if (image.width == 0 || image.height == 0 || image.width > kLargestSide ||
                image.height > kLargestSide || depth != 8 || (type != 2 && type != 6) || data[10] != 0 ||
                data[11] != 0 || data[12] != 0 ||
                std::int64_t(image.width) * std::int64_t(image.height) > maximumPixels)
                return false;
            image.alpha = type == 6;
            continue;
        }
        if (isData) {
            if (imageEnded)
                return false; // the image's chunks must follow one another
            inImage = true;
            continue;
        }
        imageEnded = inImage;
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            return inImage;
        // A transparent colour, an orientation, or an unknown chunk the file
        // says a reader must understand, is beyond a plain read.
        if (std::memcmp(head + 4, "tRNS", 4) == 0 || std::memcmp(head + 4, "eXIf", 4) == 0 ||
            (!(head[4] & 0x20) && std::memcmp(head + 4, "PLTE", 4) != 0))
            return false;
    }
}

inline std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes a row's filter in place; `prior` is the row above, unfiltered (zeros
// for the first). Each byte depends on the pixel before it, so only the
// channels of a pixel run side by side.
template <int Bpp>
bool unfilter(std::uint8_t filter, std::uint8_t* __restrict row, const std::uint8_t* __restrict prior,
              std::size_t size) {
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (std::size_t i = Bpp; i < size; ++i)
            row[i] = std::uint8_t(row[i] + row[i - Bpp]);
        return true;
    case 2:
        for (std::size_t i = 0; i < size; ++i)
            row[i] = std::uint8_t(row[i] + prior[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < Bpp; ++i)
            row[i] = std::uint8_t(row[i] + (prior[i] >> 1));
        for (std::size_t i = Bpp; i < size; ++i)
            row[i] = std::uint8_t(row[i] + ((row[i - Bpp] + prior[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = 0; i < Bpp; ++i)
            row[i] = std::uint8_t(row[i] + prior[i]);
        for (std::size_t i = Bpp; i < size; ++i)
            row[i] = std::uint8_t(row[i] + paeth(row[i - Bpp], prior[i], prior[i - Bpp]));
        return true;
    default:
        return false;
    }
}

std::uint32_t loadBigEndian(const std::uint8_t* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    return __builtin_bswap32(word);
}

// One row into Qt's 32-bit pixels, each a word of A, R, G, B: a pixel's
// bytes read as one word and turned, rather than one at a time.
template <int Bpp>
void pack(const std::uint8_t* __restrict from, std::uint32_t* __restrict to, std::size_t width) {
    if constexpr (Bpp == 4) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t rgba = loadBigEndian(from + x * 4);
            to[x] = rgba >> 8 | rgba << 24;
        }
    } else {
        // The last pixel's word would reach past the row.
        for (std::size_t x = 0; x + 1 < width; ++x)
            to[x] = 0xff000000u | loadBigEndian(from + x * 3) >> 8;
        const std::uint8_t* last = from + (width - 1) * 3;
        to[width - 1] = 0xff000000u | std::uint32_t(last[0]) << 16 | std::uint32_t(last[1]) << 8 | last[2];
    }
}

template <int Bpp> bool unfilterInto(std::uint8_t* raw, const PlainImage& plain, QImage& image) {
    const std::size_t rowBytes = std::size_t(plain.width) * Bpp;
    const std::vector<std::uint8_t> zeros(rowBytes, 0);
    const std::uint8_t* prior = zeros.data();
    for (std::uint32_t y = 0; y < plain.height; ++y) {
        std::uint8_t* row = raw + y * (rowBytes + 1);
        if (!unfilter<Bpp>(row[0], row + 1, prior, rowBytes))
            return false;
        pack<Bpp>(row + 1, reinterpret_cast<std::uint32_t*>(image.scanLine(int(y))), plain.width);
        prior = row + 1;
    }
    return true;
}

} // namespace

bool readPlainPng(const std::string& path, std::int64_t maximumPixels, QImage& pixels) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    return file && readPlainPng(file.get(), maximumPixels, pixels);
}

bool readPlainPng(std::FILE* file, std::int64_t maximumPixels, QImage& pixels) {
    PlainImage plain;
    if (!readChunks(file, maximumPixels, plain))
        return false;
    const int bpp = plain.alpha ? 4 : 3;
    const std::size_t inflatedSize = std::size_t(plain.height) * (1 + std::size_t(plain.width) * bpp);
    // Every byte is written by the inflate, so none is cleared first.
    const std::unique_ptr<std::uint8_t[]> raw(new (std::nothrow) std::uint8_t[inflatedSize]);
    if (!raw)
        return false;
    static thread_local std::unique_ptr<libdeflate_decompressor, Decompressor> decompressor(
        libdeflate_alloc_decompressor());
    // The stream must fill the rows exactly; its checksum is checked too.
    const auto inflated =
        !decompressor ? LIBDEFLATE_BAD_DATA
        : kFuzzing && plain.deflated.size() >= 6
            ? libdeflate_deflate_decompress(decompressor.get(), plain.deflated.data() + 2,
                                            plain.deflated.size() - 6, raw.get(), inflatedSize, nullptr)
            : libdeflate_zlib_decompress(decompressor.get(), plain.deflated.data(), plain.deflated.size(),
                                         raw.get(), inflatedSize, nullptr);
    if (inflated != LIBDEFLATE_SUCCESS)
        return false;
    plain.deflated = {};
    QImage image(int(plain.width), int(plain.height),
                 plain.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const bool read =
        plain.alpha ? unfilterInto<4>(raw.get(), plain, image) : unfilterInto<3>(raw.get(), plain, image);
    if (read)
        pixels = std::move(image);
    return read;
}

} // namespace platform
