#pragma once
// The notebook panel's paper strip: one item per paper of the chosen
// category. A touch chooses a paper and reports its position; while the
// category's pack is not installed the strip chooses nothing and a touch
// starts the pack's download instead. Items well outside the strip's
// visible part are hidden, so a frame draws only the few in view.
#include "platform/foundation/TargetAction.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

namespace scribora {

class InAppObject;
class PaperItem;

class PapersScrollView : public platform::View, public platform::ScrollViewDelegate {
public:
    struct Entry {
        std::string title;
        platform::Image image; // null when the thumbnail could not be read
    };

    explicit PapersScrollView(const platform::Rect& frame = platform::Rect());

    // Clears the selection, copies the entries and rebuilds the items.
    void setDataProvider(std::vector<Entry> entries);
    const std::vector<Entry>& dataProvider() const { return dataProvider_; }

    // Acts as a touch on item i when the strip takes selections; an index
    // outside the items is ignored.
    void setIndex(int index);
    void scrollToCurrentItem();
    void selectAllItems(bool selected);
    void didTouchItem(PaperItem& item);

    bool canSelect() const { return canSelect_; }
    void setCanSelect(bool canSelect) { canSelect_ = canSelect; }
    void setInAppObject(const std::shared_ptr<InAppObject>& item) { inAppObject_ = item; }

    const std::vector<std::shared_ptr<PaperItem>>& items() const { return items_; }
    std::shared_ptr<PaperItem> selectedItem() const { return selectedItem_.lock(); }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
    void setItemSelected(platform::TargetAction<int> action) { itemSelected_ = std::move(action); }

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void layoutSubviews() override;

protected:
    void didCreate() override;

private:
    void fillData();
    // Shows the items within one step of the visible part, hides the rest.
    void showItemsInView();

    std::shared_ptr<platform::ScrollView> scrollView_;
    std::vector<std::shared_ptr<PaperItem>> items_;
    std::weak_ptr<PaperItem> selectedItem_;
    std::vector<Entry> dataProvider_;
    bool canSelect_ = true;
    std::weak_ptr<InAppObject> inAppObject_;
    platform::TargetAction<int> itemSelected_;
};

} // namespace scribora
