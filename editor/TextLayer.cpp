/*
 * Turns the page's text elements into TextBoxes, and turns taps on empty layer space into either
 * an end of focus or a new box.
 */
#include "editor/TextLayer.h"

#include "editor/TextBox.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/ui/Touch.h"

namespace scribora {

using platform::Rect;

TextLayer::TextLayer(const Rect& frame, std::shared_ptr<Page> page)
    : PageBoxLayer(frame, std::move(page), StoreElement::TextBox) {}

void TextLayer::addElement(const std::shared_ptr<StoreElement>& element) {
    addBox(TextBox::createWithElement(element, page()));
}

// Adds the box, focuses it, opens editing, slides it inside the layer, then marks the page as not
// clear; with no page only that marking is skipped.
std::shared_ptr<TextBox> TextLayer::placeTextBox(platform::Point point) {
    auto box = TextBox::create(Rect(point, TextBox::kNewSize), page());
    addBox(box);
    box->setIsFocuseEnabled(true);
    box->startEdit();
    box->checkPosition();
    if (page()) {
        page()->setClearPage(false);
    }
    return box;
}

void TextLayer::touchesEnded(const platform::TouchSet& touches, const platform::Event&) {
    if (currentBoxInFocuse()) {
        // The tap only ends the focus and any editing.
        removeFocuseFromAll();
        return;
    }
    // The tap point, in the layer's coordinates, becomes the new box's top-left corner.
    placeTextBox(touches.anyObject()->locationInView(this));
}

} // namespace scribora
