/*
 * Builds the shared panel pieces from stretchable images.
 */
#include "editor/ToolPanelParts.h"

#include "editor/ResizableImage.h"

namespace scribora::tool_panel {

using namespace platform;

namespace {
// Pi radians: a half-turn rotation, which turns a view upside down.
constexpr double kUpsideDown = 3.1415927;
} // namespace

std::shared_ptr<ImageView> makeBackground(const Rect& bounds) {
    auto background = View::create<ImageView>(bounds);
    // The insets keep the image's corners and edges fixed while its middle stretches.
    background->setImage(
        resizableImageWithInsets(imageNamed("drop_panel_bg.png"), EdgeInsets{12, 14, 16, 14}));
    background->setAutoresizingMask(AutoresizingFlexibleSize);
    return background;
}

std::shared_ptr<ImageView> makeSeparator(const Rect& frame, int tag) {
    auto separator = View::create<ImageView>(frame);
    // Only 1 point at top and bottom stays fixed, so the groove stretches in height.
    separator->setImage(resizableImageWithInsets(imageNamed("panel_separator.png"), EdgeInsets{1, 0, 1, 0}));
    separator->setTag(tag);
    turnUpsideDown(*separator);
    return separator;
}

void turnUpsideDown(View& view) {
    view.setTransform(AffineTransform::rotation(kUpsideDown));
}

} // namespace scribora::tool_panel
