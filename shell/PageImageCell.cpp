/*
 * Computes where the page image sits: in a cell, from the sheet's frame, and in the grid's
 * container, by adding the grid's origin less its scroll offset, the cell's origin and the image's
 * offset in the cell.
 */
#include "shell/PageImageCell.h"

#include "platform/ui/ScrollView.h"

namespace scribora {

platform::Rect PageImageCell::pageImageFrameForPaperFrame(const platform::Rect& paperFrame) {
    return platform::Rect(paperFrame.origin.x + 9, paperFrame.origin.y + 2, kPageImageWidth,
                          kPageImageHeight);
}

platform::Rect PageImageCell::getActualFrameForPageImageView(const PageImageCell& cell) {
    return pageImageFrameForPaperFrame(cell.getPaperFrame());
}

platform::Rect PageImageCell::getActualFrameForCell(const PageImageCell& cell,
                                                    const platform::ScrollView& inTableView) {
    const platform::Rect cellFrame = cell.cellView().frame();
    const platform::Rect grid = inTableView.frame();
    const platform::Point offset = inTableView.contentOffset();
    const platform::Rect inCell = getActualFrameForPageImageView(cell);
    // Example: a grid at (0, 44) scrolled to (0, 300), a cell at (256, 600) and a paper at (20,
    // 10), so the image is at (29, 12) in the cell; the result is x = 0 − 0 + 256 + 29 = 285 and y
    // = 44 − 300 + 600 + 12 = 356.
    return platform::Rect(grid.origin.x - offset.x + cellFrame.origin.x + inCell.origin.x,
                          grid.origin.y - offset.y + cellFrame.origin.y + inCell.origin.y, inCell.size.width,
                          inCell.size.height);
}

} // namespace scribora
