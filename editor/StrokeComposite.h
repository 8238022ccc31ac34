#pragma once
// A stroke bitmap laid over the page on the CPU, with the arithmetic of the
// drawable's own blend (premultiplied source over, ONE and
// ONE_MINUS_SRC_ALPHA on 8-bit channels, rounded as Mesa rounds them): each
// channel becomes min(255, stroke + page × (255 − stroke alpha) / 255). Handing a
// stroke over this way leaves only the changed rectangle to upload, instead
// of a textured quad over the whole drawable and a read-back of all of it.
//
// Data is raw premultiplied RGBA with no row padding, bottom row first.

#include <cstddef>
#include <cstdint>

namespace scribora {

// Pixel columns and rows of bottom-up data; right and top are exclusive.
struct PixelArea {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;

    bool isEmpty() const { return right <= left || top <= bottom; }
    int width() const { return right - left; }
    int height() const { return top - bottom; }
};

// The smallest area holding every pixel with any byte set (premultiplied:
// transparent is all four bytes 0); empty when there is none.
PixelArea inkedArea(const std::uint8_t* data, int width, int height);

// Writes the page with the stroke laid over it into `out` (all three of
// width × height pixels; `out` may not overlap the others) and returns the
// stroke's inked area: outside it `out` is the page unchanged.
PixelArea layStrokeOverPage(const std::uint8_t* stroke, const std::uint8_t* page, std::uint8_t* out,
                            int width, int height);
// The same for rows [firstRow, firstRow + rowCount) of whole pictures of
// that width: bands of one page can be laid over on several threads. The
// area is in the whole picture's rows.
PixelArea layStrokeOverRows(const std::uint8_t* stroke, const std::uint8_t* page, std::uint8_t* out,
                            int width, int firstRow, int rowCount);
// The smallest area holding both (an empty one adds nothing).
PixelArea unite(const PixelArea& a, const PixelArea& b);

} // namespace scribora
