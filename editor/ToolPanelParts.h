#pragma once
// What the brush and eraser panels share: their background, separators and
// the move that raises one item of a row and lowers another.

#include "platform/ui/ImageView.h"

#include <functional>
#include <memory>
#include <vector>

namespace scribora {

class CategoryImage;

namespace tool_panel {

// The dark panel hanging from the bar, stretching with the panel.
std::shared_ptr<platform::ImageView> makeBackground(const platform::Rect& bounds);
// A vertical groove, with a tag, turned upside down as the panels show it.
std::shared_ptr<platform::ImageView> makeSeparator(const platform::Rect& frame, int tag);
void turnUpsideDown(platform::View& view);

using Row = std::vector<std::shared_ptr<CategoryImage>>;

// Removes the row's items and forgets the lowered one.
void clearRow(Row& items, std::weak_ptr<CategoryImage>& lowered);
// Lowers `item` by `distance` and raises the lowered one in 0.2 s (the row
// takes no touches meanwhile); `item` becomes the lowered one. Answers the
// item's position, or kNotFound when it is already lowered or not in the row.
int lowerItem(const Row& items, std::weak_ptr<CategoryImage>& lowered, CategoryImage& item, double distance);
void enableItems(const std::vector<std::shared_ptr<CategoryImage>>& items, bool enabled);

} // namespace tool_panel
} // namespace scribora
