#pragma once
// What the brush and eraser panels have in common: a dark background and a
// scroll view (tag 1) holding a row of tappable items hanging from the top,
// the chosen one lowered. Choosing an item moves the two items in 0.2 s, the
// row taking no touches meanwhile, and tells the panel at once.

#include "editor/ToolsSettings.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ScrollView;
}

namespace scribora {

class CategoryImage;

class ToolRowPanel : public ToolsSettings {
public:
    // With a list: keeps a copy and rebuilds the row; with none, only forgets.
    void setDataProvider(std::optional<std::vector<std::string>> names);
    const std::vector<std::string>& dataProvider() const { return dataProvider_; }
    // An item was touched: unless it is the lowered one, it is lowered and chosen.
    void didTouchItem(CategoryImage& item);
    void enableItems(bool enabled);

    int selectedIndex() const { return selectedIndex_; }
    std::shared_ptr<CategoryImage> selectedItem() const { return selectedItem_.lock(); }
    const std::vector<std::shared_ptr<CategoryImage>>& items() const { return items_; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }

protected:
    ToolRowPanel(platform::Size size, const platform::Rect& scrollFrame, double itemDrop);
    void didCreate() override;

    // The panel's own controls, added over the background and the row.
    virtual void buildControls() = 0;
    // Builds the row from the data provider (clearRow, then addItem).
    virtual void fillData() = 0;
    // The item at `index` became the lowered one.
    virtual void itemChosen(int index) = 0;

    void clearRow();
    void addItem(const platform::Rect& frame, const platform::Image& image);

private:
    platform::Rect scrollFrame_;
    double itemDrop_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::vector<std::shared_ptr<CategoryImage>> items_;
    std::weak_ptr<CategoryImage> selectedItem_;
    std::vector<std::string> dataProvider_;
    int selectedIndex_ = 0;
};

} // namespace scribora
