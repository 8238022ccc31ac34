#pragma once
// The page's text boxes, above the drawing: one TextBox per text element of
// the page. A tap outside every box ends the focus when a box has it, else
// places a new 400 × 200 box at the tap, focused and editing.

#include "editor/PageBoxLayer.h"

#include <memory>

namespace scribora {

class TextBox;

class TextLayer : public PageBoxLayer {
public:
    TextLayer(const platform::Rect& frame, std::shared_ptr<Page> page);

    void addElement(const std::shared_ptr<StoreElement>& element) override;
    // A new box at the point, focused, editing and slid inside the layer.
    std::shared_ptr<TextBox> placeTextBox(platform::Point point);

    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
};

} // namespace scribora
