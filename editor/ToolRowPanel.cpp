/*
 * Shows a scrolling row of category images on a panel background and lowers the tapped one as the
 * row's choice. didCreate must run before any item is added, because items go into the scroll view
 * it makes. A tap raises the former choice, drops the new one by itemDrop_, blocks taps until the
 * animation ends, then reports the index through itemChosen.
 */
#include "editor/ToolRowPanel.h"

#include "editor/CategoryImage.h"
#include "editor/ToolPanelParts.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace scribora {

using namespace platform;

namespace {
constexpr double kMoveDuration = 0.2;
}

ToolRowPanel::ToolRowPanel(Size size, const Rect& scrollFrame, double itemDrop)
    : ToolsSettings(Rect(Point{0, 0}, size)), scrollFrame_(scrollFrame), itemDrop_(itemDrop) {}

void ToolRowPanel::didCreate() {
    setBackgroundColor(Color::clear());
    setOpaque(false);
    addSubview(tool_panel::makeBackground(bounds()));
    scrollView_ = View::create<ScrollView>(scrollFrame_);
    scrollView_->setTag(1);
    scrollView_->setClipsToBounds(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    addSubview(scrollView_);
    buildControls();
}

// std::nullopt only clears the names; a present list, even an empty one, is stored and fillData
// runs.
void ToolRowPanel::setDataProvider(std::optional<std::vector<std::string>> names) {
    dataProvider_.clear();
    if (names) {
        dataProvider_ = std::move(*names);
        fillData();
    }
}

void ToolRowPanel::clearRow() {
    // With the selection cleared, the next tap has no former item to raise.
    selectedItem_.reset();
    for (const auto& item : items_) {
        item->removeFromSuperview();
    }
    items_.clear();
}

void ToolRowPanel::addItem(const Rect& frame, const Image& image) {
    auto item = View::create<CategoryImage>(frame, image);
    item->setDidTouchItem(
        {std::static_pointer_cast<ToolRowPanel>(shared_from_this()), &ToolRowPanel::didTouchItem});
    scrollView_->addSubview(item);
    items_.push_back(item);
}

void ToolRowPanel::enableItems(bool enabled) {
    for (const auto& item : items_) {
        item->setUserInteractionEnabled(enabled);
    }
}

void ToolRowPanel::didTouchItem(CategoryImage& item) {
    auto former = selectedItem_.lock();
    // Items are matched by address, so one removed by clearRow is not found and is ignored.
    auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& i) { return i.get() == &item; });
    // An item of a former row, or the lowered one, changes nothing.
    if (former.get() == &item || found == items_.end()) {
        return;
    }
    auto chosen = *found;
    selectedIndex_ = static_cast<int>(found - items_.begin());
    selectedItem_ = chosen;
    enableItems(false);
    // The completion holds weak pointers, so items removed before the animation ends are skipped
    // and are not kept alive.
    std::vector<std::weak_ptr<CategoryImage>> row(items_.begin(), items_.end());
    const double drop = itemDrop_;
    View::animate(
        kMoveDuration,
        [&] {
            if (former) {
                former->setCenter(Point{former->center().x, former->center().y - drop});
            }
            chosen->setCenter(Point{chosen->center().x, chosen->center().y + drop});
        },
        [row](bool) {
            for (const auto& weak : row) {
                if (auto i = weak.lock()) {
                    i->setUserInteractionEnabled(true);
                }
            }
        });
    itemChosen(selectedIndex_);
}

} // namespace scribora
