#pragma once
// The notebook panel's category carousel: three slots across with the chosen
// category in the middle. A drag or a touch on a side label settles on a slot
// and reports the category in the middle to the target.
#include "platform/foundation/TargetAction.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

namespace scribora {

class CategoryLabel;

class HorizontalScrollView : public platform::View, public platform::ScrollViewDelegate {
public:
    explicit HorizontalScrollView(const platform::Rect& frame = platform::Rect());

    // Copies the titles and rebuilds the labels.
    void setDataProvider(std::vector<std::string> titles);
    const std::vector<std::string>& dataProvider() const { return dataProvider_; }

    // Brings category i to the middle and reports it, at once when it is
    // already there. An index outside the titles is ignored.
    void setIndex(int index);
    // The labels, the blank one at each end included.
    const std::vector<std::shared_ptr<CategoryLabel>>& getItems() const { return items_; }
    // Colours every category for its pack's state now.
    void showInstallStates();
    void didTouchLabel(CategoryLabel& label);

    void setItemSelected(platform::TargetAction<int> action) { itemSelected_ = std::move(action); }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
    double slotWidth() const;

    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView) override;

protected:
    void didCreate() override;

private:
    void fillData();
    double nearestSlotOffset(double x) const;
    void snap();
    void reportSlotAt(double x);

    std::shared_ptr<platform::ScrollView> scrollView_;
    std::vector<std::shared_ptr<CategoryLabel>> items_;
    std::vector<std::string> dataProvider_;
    platform::TargetAction<int> itemSelected_;
};

} // namespace scribora
