#pragma once
// A grid cell that shows a paper sheet with the page image on it (the
// library's and the page grid's cells), and where that page image lies: in
// the cell, and in the grid's container for the flights to and from a page.

#include "platform/graphics/Geometry.h"

namespace platform {
class ScrollView;
class View;
} // namespace platform

namespace scribora {

class PageImageCell {
public:
    virtual ~PageImageCell() = default;
    // The sheet's frame in the cell's own coordinates.
    virtual platform::Rect getPaperFrame() const = 0;
    virtual const platform::View& cellView() const = 0;

    // Page image in a grid cell: 192 × 240, 9 right of and 2 below the paper's origin.
    static constexpr double kPageImageWidth = 192;
    static constexpr double kPageImageHeight = 240;
    static platform::Rect pageImageFrameForPaperFrame(const platform::Rect& paperFrame);
    // The page image of a cell in its own coordinates.
    static platform::Rect getActualFrameForPageImageView(const PageImageCell& cell);
    // The page image of a cell placed in the grid, in the coordinates of the
    // grid's container (the grid's origin less its scroll offset).
    static platform::Rect getActualFrameForCell(const PageImageCell& cell,
                                                const platform::ScrollView& inTableView);
};

} // namespace scribora
