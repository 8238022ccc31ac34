#pragma once
// The eraser panel that drops from the editor bar: three eraser sizes (the
// chosen one lowered) and a Clear button that wipes the page ("ClearPage").
// A touch that ends on its background goes on to the editor bar, which
// raises the panel.
//
// Subviews by tag: 1 the items' scroll view, 2 the separator (turned upside
// down), 3 the Clear button. Main thread only.

#include "editor/ToolRowPanel.h"

#include <memory>

namespace platform {
class Button;
}

namespace scribora {

class ClearSettings : public ToolRowPanel {
public:
    static constexpr double kItemDrop = 25;
    static constexpr platform::Size kSize{360, 118};

    ClearSettings();

    // The eraser items (whatever the type), the current size lowered.
    void setToolType(int toolType) override;
    // Posts "ClearPage".
    void clearButtonTouchSelector();

    const std::shared_ptr<platform::Button>& clearButton() const { return clearButton_; }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void buildControls() override;
    void fillData() override;
    // The item's eraser size becomes the eraser's.
    void itemChosen(int index) override;

private:
    std::shared_ptr<platform::Button> clearButton_;
};

} // namespace scribora
