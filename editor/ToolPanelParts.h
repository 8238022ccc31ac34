#pragma once
// Pieces of the brush and eraser panels' look.

#include "platform/ui/ImageView.h"

#include <memory>

namespace scribora::tool_panel {

// The dark panel hanging from the bar, stretching with the panel.
std::shared_ptr<platform::ImageView> makeBackground(const platform::Rect& bounds);
// A vertical groove, with a tag, turned upside down as the panels show it.
std::shared_ptr<platform::ImageView> makeSeparator(const platform::Rect& frame, int tag);
void turnUpsideDown(platform::View& view);

} // namespace scribora::tool_panel
