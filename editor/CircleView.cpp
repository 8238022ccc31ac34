/*
 * Draws the brush preview as a disc in ToolsManager's current tool colour, sized by the view's
 * bounds rounded down; it takes no touches and has a clear background.
 */
#include "editor/CircleView.h"

#include "editor/ToolsManager.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>

namespace scribora {

CircleView::CircleView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void CircleView::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    auto color = ToolsManager::sharedToolsManager().getToolColor();
    // With no tool colour nothing is drawn, and the view stays transparent.
    if (!color) {
        return;
    }
    const auto& b = bounds();
    context.fillEllipse(platform::Rect(b.minX(), b.minY(), std::floor(b.width()), std::floor(b.height())),
                        *color);
}

} // namespace scribora
