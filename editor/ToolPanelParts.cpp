#include "editor/ToolPanelParts.h"

#include "editor/CategoryImage.h"
#include "model/ResizableImage.h"
#include "platform/foundation/NotFound.h"

#include <algorithm>

namespace scribora::tool_panel {

using namespace platform;

namespace {
constexpr double kMoveDuration = 0.2;
constexpr double kUpsideDown = 3.1415927;
} // namespace

std::shared_ptr<ImageView> makeBackground(const Rect& bounds) {
    auto background = View::create<ImageView>(bounds);
    background->setImage(
        resizableImageWithInsets(imageNamed("drop_panel_bg.png"), EdgeInsets{12, 14, 16, 14}));
    background->setAutoresizingMask(AutoresizingFlexibleSize);
    return background;
}

std::shared_ptr<ImageView> makeSeparator(const Rect& frame, int tag) {
    auto separator = View::create<ImageView>(frame);
    separator->setImage(resizableImageWithInsets(imageNamed("panel_separator.png"), EdgeInsets{1, 0, 1, 0}));
    separator->setTag(tag);
    turnUpsideDown(*separator);
    return separator;
}

void turnUpsideDown(View& view) {
    view.setTransform(AffineTransform::rotation(kUpsideDown));
}

void clearRow(Row& items, std::weak_ptr<CategoryImage>& lowered) {
    lowered.reset();
    for (const auto& item : items) {
        item->removeFromSuperview();
    }
    items.clear();
}

void enableItems(const std::vector<std::shared_ptr<CategoryImage>>& items, bool enabled) {
    for (const auto& item : items) {
        item->setUserInteractionEnabled(enabled);
    }
}

int lowerItem(const Row& items, std::weak_ptr<CategoryImage>& lowered, CategoryImage& item, double distance) {
    auto former = lowered.lock();
    auto found = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.get() == &item; });
    if (former.get() == &item || found == items.end()) {
        return kNotFound;
    }
    auto chosen = *found;
    enableItems(items, false);
    std::vector<std::weak_ptr<CategoryImage>> row(items.begin(), items.end());
    View::animate(
        kMoveDuration,
        [&] {
            if (former) {
                former->setCenter(Point{former->center().x, former->center().y - distance});
            }
            chosen->setCenter(Point{chosen->center().x, chosen->center().y + distance});
        },
        [row](bool) {
            for (const auto& weak : row) {
                if (auto i = weak.lock()) {
                    i->setUserInteractionEnabled(true);
                }
            }
        });
    lowered = chosen;
    return static_cast<int>(found - items.begin());
}

} // namespace scribora::tool_panel
