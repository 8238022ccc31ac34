#pragma once
// A layer of boxes over a page (text boxes, pictures): the boxes in the order
// they were loaded or made, the one that took focus last, and the handlers
// the boxes call. At most one box is focused at a time. "RemoveAllElements"
// takes every box off the screen without touching the page. Main thread only.

#include "editor/PageViewLayers.h"
#include "model/StoreElement.h"

#include <memory>
#include <vector>

namespace scribora {

class PageBox;
class Page;

class PageBoxLayer : public PageViewBoxLayer {
public:
    // A layer of the boxes of one element type.
    PageBoxLayer(const platform::Rect& frame, std::shared_ptr<Page> page, StoreElement::Type elementType);

    // Builds a box for each element of the layer's type on the page, in order.
    void findStoredElements();
    // The box of a stored element, appended unfocused.
    virtual void addElement(const std::shared_ptr<StoreElement>& element) = 0;

    // Appends the box on top, with the layer's handlers.
    void addBox(const std::shared_ptr<PageBox>& box);
    void removeFocuseFromAll() override;
    // Sets the focus of every box except `but` (none: every box).
    void setFocuseToAllFields(bool focused, const PageBox* but);
    void removeAllElements();

    const std::vector<std::shared_ptr<PageBox>>& boxes() const { return boxes_; }
    std::shared_ptr<PageBox> currentBoxInFocuse() const { return current_.lock(); }
    const std::shared_ptr<Page>& page() const { return page_; }

    // Taps on the layer itself; moves are ignored, so a drag acts where it lifts.
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override {}
    void touchesMoved(const platform::TouchSet&, const platform::Event&) override {}

protected:
    // Observes "RemoveAllElements" and builds the page's boxes.
    void didCreate() override;
    void focuseChangedSelector(PageBox& box);
    void deleteSelector(PageBox& box);
    void clearCurrentBox() { current_.reset(); }

private:
    std::shared_ptr<Page> page_;
    StoreElement::Type elementType_;
    std::vector<std::shared_ptr<PageBox>> boxes_;
    std::weak_ptr<PageBox> current_;
};

} // namespace scribora
