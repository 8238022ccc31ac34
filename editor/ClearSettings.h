#pragma once
// The eraser panel that drops from the editor bar: three eraser sizes (the
// chosen one lowered) and a Clear button that wipes the page ("ClearPage").
// A touch that ends on its background goes on to the editor bar, which
// raises the panel.
//
// Subviews by tag: 1 the items' scroll view, 2 the separator (turned upside
// down), 3 the Clear button. Main thread only.

#include "editor/ToolsSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ScrollView;
} // namespace platform

namespace scribora {

class CategoryImage;

class ClearSettings : public ToolsSettings {
public:
    static constexpr double kItemDrop = 25;
    static constexpr platform::Size kSize{360, 118};

    ClearSettings();

    // The eraser items (whatever the type), the current size lowered.
    void setToolType(int toolType) override;
    void setDataProvider(std::optional<std::vector<std::string>> names);
    const std::vector<std::string>& dataProvider() const { return dataProvider_; }
    // An item was touched: it is lowered and its eraser size chosen.
    void didTouchItem(CategoryImage& item);
    void enableItems(bool enabled);
    // Posts "ClearPage".
    void clearButtonTouchSelector();

    int selectedIndex() const { return selectedIndex_; }
    std::shared_ptr<CategoryImage> selectedItem() const { return selectedItem_.lock(); }
    const std::vector<std::shared_ptr<CategoryImage>>& items() const { return items_; }
    const std::shared_ptr<platform::Button>& clearButton() const { return clearButton_; }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void didCreate() override;

private:
    void buildLayout();
    void fillData();

    std::shared_ptr<platform::ScrollView> scrollView_;
    std::shared_ptr<platform::Button> clearButton_;
    std::weak_ptr<CategoryImage> selectedItem_;
    std::vector<std::shared_ptr<CategoryImage>> items_;
    std::vector<std::string> dataProvider_;
    int selectedIndex_ = 0;
};

} // namespace scribora
