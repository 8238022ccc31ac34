#include "editor/StrokeComposite.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace scribora {

namespace {

// 16 bytes (four pixels) at a time, in 16-bit lanes where they are
// multiplied; GCC and Clang turn these vector types into whatever SIMD the
// target has.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Lanes16 = std::uint16_t __attribute__((vector_size(32)));

// Whether any byte of the row is set: a plain OR, since most rows of a
// stroke bitmap are empty.
bool rowHasInk(const std::uint8_t* row, std::size_t bytes) {
    Bytes16 any{};
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        Bytes16 part;
        std::memcpy(&part, row + i, 16);
        any |= part;
    }
    std::uint8_t rest = 0;
    for (; i < bytes; ++i) {
        rest |= row[i];
    }
    std::uint64_t halves[2];
    std::memcpy(halves, &any, 16);
    return (halves[0] | halves[1] | rest) != 0;
}

// The first and one past the last inked pixel of a row that has ink.
void widenToRow(const std::uint8_t* row, std::size_t bytes, PixelArea& area) {
    const auto isSet = [](std::uint8_t b) { return b != 0; };
    const std::uint8_t* end = row + bytes;
    const std::uint8_t* first = std::find_if(row, end, isSet);
    const std::uint8_t* last =
        std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), isSet).base();
    area.left = std::min(area.left, int((first - row) / 4));
    area.right = std::max(area.right, int((last - row + 3) / 4));
}

// page × (255 − alpha) / 255 + stroke, at most 255, for one channel. The
// division is the one Mesa's 8-bit blend does, (v + v / 256 + 128) / 256: it
// differs from exact rounding for a few products, and the pixels must come
// out as a draw gives them.
inline unsigned overChannel(unsigned stroke, unsigned page, unsigned alpha) {
    const unsigned v = page * (255 - alpha);
    return std::min(stroke + ((v + (v >> 8) + 128) >> 8), 255u);
}

inline Bytes16 overFourPixels(Bytes16 strokeBytes, Bytes16 pageBytes) {
    const Lanes16 stroke = __builtin_convertvector(strokeBytes, Lanes16);
    const Lanes16 page = __builtin_convertvector(pageBytes, Lanes16);
    const Lanes16 alpha =
        __builtin_shufflevector(stroke, stroke, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const Lanes16 v = page * (255 - alpha); // at most 65025: no lane overflows below
    Lanes16 sum = stroke + ((v + (v >> 8) + 128) >> 8);
    // Saturated: the sum is at most 510, so bit 8 tells an overflow, and
    // all-ones lanes where it is set (shifts, not compares, which SSE2 lacks
    // for unsigned lanes).
    sum = (sum | (0 - (sum >> 8))) & 255;
    return __builtin_convertvector(sum, Bytes16);
}

void layRowOver(const std::uint8_t* stroke, const std::uint8_t* page, std::uint8_t* out, std::size_t bytes) {
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        Bytes16 s, p;
        std::memcpy(&s, stroke + i, 16);
        std::memcpy(&p, page + i, 16);
        std::uint64_t halves[2];
        std::memcpy(halves, &s, 16);
        // Most of a stroke's box is bare: the page as it is.
        const Bytes16 o = (halves[0] | halves[1]) ? overFourPixels(s, p) : p;
        std::memcpy(out + i, &o, 16);
    }
    for (; i + 4 <= bytes; i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            out[i + c] = std::uint8_t(overChannel(stroke[i + c], page[i + c], stroke[i + 3]));
        }
    }
}

} // namespace

PixelArea inkedArea(const std::uint8_t* data, int width, int height) {
    PixelArea area{width, height, 0, 0};
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* begin = data + std::size_t(row) * rowBytes;
        if (rowHasInk(begin, rowBytes)) {
            widenToRow(begin, rowBytes, area);
            area.bottom = std::min(area.bottom, row);
            area.top = row + 1;
        }
    }
    return area;
}

PixelArea layStrokeOverPage(const std::uint8_t* stroke, const std::uint8_t* page, std::uint8_t* out,
                            int width, int height) {
    PixelArea area{width, height, 0, 0};
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        const std::size_t offset = std::size_t(row) * rowBytes;
        if (!rowHasInk(stroke + offset, rowBytes)) {
            std::memcpy(out + offset, page + offset, rowBytes);
            continue;
        }
        // Transparent stroke pixels give the page's exactly, so the whole row goes through.
        layRowOver(stroke + offset, page + offset, out + offset, rowBytes);
        widenToRow(stroke + offset, rowBytes, area);
        area.bottom = std::min(area.bottom, row);
        area.top = row + 1;
    }
    return area;
}

PixelArea layStrokeOverRows(const std::uint8_t* stroke, const std::uint8_t* page, std::uint8_t* out,
                            int width, int firstRow, int rowCount) {
    const std::size_t offset = std::size_t(firstRow) * std::size_t(width) * 4;
    PixelArea area = layStrokeOverPage(stroke + offset, page + offset, out + offset, width, rowCount);
    area.bottom += firstRow;
    area.top += firstRow;
    return area;
}

PixelArea unite(const PixelArea& a, const PixelArea& b) {
    if (a.isEmpty()) {
        return b;
    }
    if (b.isEmpty()) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
            std::max(a.top, b.top)};
}

} // namespace scribora
